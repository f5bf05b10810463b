#pragma once

// Several files replaced together, as one step as far as a file system
// allows, and the temporary files that stand for them meanwhile.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "os/files.h"

namespace orv {

// The steps of a set of replacements: before the file Index is staged,
// before the flush, before the file Index is renamed, after the last rename.
// The disk is told of each (disk.h).
enum class TReplaceStep { Stage, Flush, Rename, Done };

// Add writes the new bytes of each file to a temporary file beside it;
// Commit flushes them all to disk at once, checks that every held file is
// still the one that was read, and then renames each over its file, in the
// order they were added, and flushes the directories. Until Commit renames,
// every file is untouched; the temporary files of a set that fails, or that
// is destroyed before Commit, are removed, and only then are its files let
// go. Every write, flush and rename goes through the disk in place
// (disk.h).
//
// One flush for the whole set, not one per file, is what makes rewriting
// hundreds of files quick: each flush waits for the disk.
// Once renamed, the files are let go on several threads: letting go of a
// replaced file is what finally frees its old bytes, and the system does that
// file by file, each waiting on the disk's journal.
//
// A stop asked for while a TInterruptScope lives (interrupts.h) is taken
// before each file is staged and once more before the first rename, as
// EInterrupted with every file as it was; the renames, once begun, finish.
class TReplaceSet {
 public:
  TReplaceSet() = default;
  TReplaceSet(const TReplaceSet&) = delete;
  TReplaceSet& operator=(const TReplaceSet&) = delete;
  ~TReplaceSet();

  // Writes Bytes to a temporary file beside FileName, with ReplaceFile's
  // checks and errors. A failure removes every temporary file of the set;
  // one that cannot be removed (its directory turned read-only meanwhile) is
  // named in the message of the error, then an Exception.
  void Add(const std::string& fileName, const TPiecedBytes& bytes);
  void Add(const std::string& fileName, TByteSpan bytes) { Add(fileName, TPiecedBytes::ViewOf(bytes)); }
  // The same for a held file, which the set keeps until it is done with it;
  // EFileChanged when the file is no longer the one that was read. Read is
  // what was read from it, when Bytes are in part views of that: those
  // parts are copied from the file itself, by the system where it can (on
  // POSIX systems, page cache to page cache, as cp does).
  void Add(THeldFile&& held, const TPiecedBytes& bytes, TByteSpan read = {});
  void Add(THeldFile&& held, TByteSpan bytes) { Add(std::move(held), TPiecedBytes::ViewOf(bytes)); }
  // Moves the files added from the item From on before those added earlier
  // and not yet renamed: Commit renames them first.
  void RenameFirst(size_t from);
  // Flushes, checks and renames as said above. A held file that changed
  // since it was read raises EFileChanged before any rename. A rename that
  // fails raises EFCreateError for its file: the files before it are
  // replaced, those from it on are untouched (Done tells how many were
  // replaced).
  void Commit();

  size_t Count() const { return FItems.size(); }
  size_t Done() const { return FDone; }

  struct TItem {
    std::string FileName;  // as the caller named it
    std::string Target;    // the file that is replaced (links followed)
    std::string TempName;
    THeldFile Held;  // not held for a file added by name
    // POSIX systems: the directory of Target, open (the hold's, or one the
    // set opened), and the names of Target and of its temporary file there.
    // Every later step goes through them: a directory renamed meanwhile
    // is still written and cleaned, and a path of any length serves.
    intptr_t Directory = -1;
    std::string TargetEntry;
    std::string TempEntry;
  };

 private:
  // Stages the new bytes of Target as Add says (replace_set_posix.cpp,
  // replace_set_win32.cpp).
  void Stage(const std::string& fileName, const std::string& target, const TPiecedBytes& bytes, THeldFile&& held,
             TByteSpan read);
  // Raises EFileChanged for the first held file from the item From on that
  // is no longer the one that was read.
  void CheckUnchanged(size_t from) const;
  // Removes the temporary files from the item From on and forgets them;
  // gives the names of those that could not be removed.
  std::vector<std::string> RemoveTemporaries(size_t from);
  // Lets go of the held files of the items From up to Done, which have been
  // replaced, on several threads (see replace_set.cpp).
  void LetGoReplaced(size_t from);
  // Closes the directories the set opened itself (FDirectories).
  void CloseDirectories();
  // Called while an exception is handled: removes the temporary files not
  // yet renamed and raises the exception again, with a word on any that
  // could not be removed.
  [[noreturn]] void Abandon();

  std::vector<TItem> FItems;
  size_t FDone = 0;
  // POSIX systems: the directories of the files added by name, open, one
  // for each directory; those of held files are their holds'.
  std::vector<intptr_t> FDirectories;
};

// The temporary file of a replacement is named ".<name>.orv-<suffix>" beside
// its file, the name shortened where that would pass the file system's limit
// on the length of a name (NameMax bytes).
std::string TempStem(const std::string& name, size_t nameMax);

// The stem of the temporary file named Entry, when Entry is the name of one.
std::optional<std::string> TempStemOf(const std::string& entry);

// Removes from the directory Prefix (a directory name with its separator)
// the temporary files that a replacement which could not finish (its
// process killed, or a power cut) left there: names of the pattern above
// that stand for a file of the directory that nobody holds now (THeldFile).
// Gives the names removed. Nothing else is touched.
std::vector<std::string> RemoveLeftTemporaries(const std::string& prefix);

}  // namespace orv
