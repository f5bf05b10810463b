#pragma once

// What a run did, or what its check found that it would do: the command
// line prints it, the window sums it up.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "run/backup.h"
#include "run/warnings.h"
#include "formpass/bindings.h"

namespace orv {

// The bindings of one form file, in order, held as one block of their names
// and one small entry for each: a large project's report holds hundreds of
// thousands of them, which as a TBindingList take twice the room.
class TFormBindings {
 public:
  TFormBindings() = default;
  explicit TFormBindings(const TBindingList& list);

  size_t Count() const { return FEntries.size(); }
  std::string_view Name(size_t index) const;
  int32_t Ident(size_t index) const { return FEntries[index].Ident; }

  // The same bindings in the same order: one form in several folders of a
  // project gives the same block, which the run then holds once.
  bool operator==(const TFormBindings& other) const;
  // Equal blocks hash alike.
  size_t Hash() const;

 private:
  struct TEntry {
    size_t NameEnd;  // where its name ends in FNames; it begins where the one before ends
    int32_t Ident;
    bool operator==(const TEntry&) const = default;
  };
  std::string FNames;
  std::vector<TEntry> FEntries;
};

// One form file of a run.
struct TFormFileReport {
  std::string FileName;  // the path as the run built it: directory, separator, name
  size_t Bindings = 0;   // the LangProps items it holds
  bool Changes = false;  // whether the run rewrites it (it holds a LangProps property)
  // The bindings it gives, in order (null: none). Shared with the run object,
  // which keeps them for its later runs, rather than held by both.
  std::shared_ptr<const TFormBindings> Entries{};
  // The names it has: more than 1 where it has hard links, which keep the
  // old bytes when it is replaced.
  uint32_t Links = 1;
};

// One language file of a run.
struct TLangFileReport {
  std::string FileName;
  bool LeftAlone = false;  // already in a newer layout and given nothing: not written
  std::string Reason;      // why it is left alone
  // The bindings given to a file already in the 2.00 layout, which keeps
  // everything else it holds; 0 for a file converted from the old layout.
  size_t BindingsAdded = 0;
  uint32_t Links = 1;  // as a form file's

  bool Converted() const { return !LeftAlone && BindingsAdded == 0; }
  bool GivenBindings() const { return !LeftAlone && BindingsAdded > 0; }
};

// What a run did, or what the check found that it would do.
struct TRunReport {
  std::vector<TFormFileReport> FormFiles;
  std::vector<TLangFileReport> LangFiles;
  size_t BindingsCollected = 0;  // by the form files of this run
  // Where each file that the run rewrites was copied before the first was
  // written (empty without a backup directory).
  std::vector<TBackupCopy> Backups;
  // The temporary files that a run which could not finish had left in the
  // directories of this run, removed before it began.
  std::vector<std::string> TemporariesRemoved;
  // What the run found that would make bindings not work (warnings.h).
  TRunWarnings Warnings;

  // Form files that the run rewrites: those that hold a LangProps property.
  size_t FormFilesRewritten() const;
  size_t LangFilesConverted() const;
  // Language files already in the 2.00 layout that receive bindings.
  size_t LangFilesGivenBindings() const;
  // Language files left alone (a form file without bindings is counted
  // apart, as left as it was).
  size_t FilesLeftAlone() const;
};

// The last line of a run, each count saying what it counts:
//
//   Converting complete: 3 form files read (2 rewritten, 1 left as it was),
//   12 bindings collected, 2 language files converted, 1 language file left alone
//
// and for a dry run "Dry run, nothing written: 3 form files read (2 to
// rewrite, 1 to leave as it is), ... 2 language files to convert, 1
// language file to leave alone". Language files given bindings are counted
// after the converted ones ("1 language file given bindings"; "1 language
// file to give bindings"), only when there are any, and so are the
// temporary files of an earlier run that were removed. The warnings and
// hints of the run come last, when there are any (", 3 warnings, 1 hint").
std::string SummaryLine(const TRunReport& report, bool dryRun);

// The report's line of each file, as the command line prints them and the
// window shows them: each temporary file of an unfinished run that was
// removed, each backup copy, then a line per form file and per language
// file, in the order of the run ("form file src/Main.dfm: 12 bindings",
// "language file lang/De.lng: converted", with a note of the hard links
// that keep the old bytes). Names in the run's text, their control
// characters escaped (ShownText). At most MaxLines lines of each kind (0:
// no limit), then one that says how many more there are ("and 3 more form
// files").
void ForEachFileLine(const TRunReport& report, bool dryRun, size_t maxLines,
                     const std::function<void(const std::string&)>& line);

}  // namespace orv
