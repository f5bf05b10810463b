#pragma once

// Projects made from the fixtures for the tests of the form pass, the run,
// the window and the program: a scratch directory with a source directory
// and a language directory, what every file holds, the bindings a fixture
// is expected to give, and an observer that notes what is shown.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "formpass/bindings.h"
#include "test_support.h"

namespace orv::test {

// Every file and directory under Root, by its path relative to Root, with
// the bytes of a file or "<directory>": what a run that fails may not change.
using TSnapshot = std::map<std::string, std::string>;
TSnapshot Snapshot(const std::string& root);

// The bindings a form fixture gives, in order, from its .bindings.tsv file.
TBindingList ReadBindings(const std::string& path);

// The bytes of a language file in the old layout that holds these
// identifiers, each with its text, in this order.
std::string OldLangFile(const std::vector<std::pair<uint16_t, std::string>>& idents);

// A form text (CR LF): the line Head ("object Main: TMain"), a LangProps
// property holding Bindings (each item's property name and identifier),
// the lines of Body (indented as they are to stand), and the closing "end".
std::string FormText(const std::string& head, const std::vector<std::pair<std::string, int32_t>>& bindings,
                     const std::vector<std::string>& body = {});

// A project in a scratch directory: the source directory "src" and the
// language directory "lang", empty until fixtures are added.
class TProject {
 public:
  TProject();
  std::string Source() const { return FDir / "src"; }
  std::string Lang() const { return FDir / "lang"; }
  const std::string& Root() const { return FDir.Path(); }
  // A path in the project ("src/A.dfm", "backup").
  std::string operator/(const std::string& relative) const { return FDir / relative; }
  // Copies a fixture (a path under tests/data) into the source or the
  // language directory as Name.
  void AddForm(const std::string& fixture, const std::string& name) const;
  void AddLang(const std::string& fixture, const std::string& name) const;
  // Opens every file and directory to every user, as a shared project folder is.
  void OpenToEveryone() const;

 private:
  TTempDir FDir;
};

// A project of form files in text form, one in each way a text is saved:
// Form1 as its fixture text (CR LF, Latin-1), Form2 with LF alone, Form3 in
// UTF-8 with the byte-order mark; and the old language file Example.lng.
class TTextProject : public TProject {
 public:
  TTextProject();
  // Writes Bytes as the file Path of the project and notes them as its original.
  void Add(const std::string& path, const std::string& bytes);
  // Every file added, by its path, with the bytes it was given.
  const std::map<std::string, std::string>& Originals() const { return FOriginals; }

 private:
  std::map<std::string, std::string> FOriginals;
};

// A small application's project as users have them, a few faults of each
// kind that the warnings of a run find planted in it, and nothing else for
// them to find: forms in binary and saved as text, nested components, a
// frame and a form that places it, a dialog inherited from a base dialog
// of the project, a form inherited from one outside it, an old copy of a
// form in a subfolder (src/old), two language files in the old layout and
// one in the 2.00 layout. A run over it takes the source directory with its
// subdirectories.
class TPlantedProject : public TProject {
 public:
  TPlantedProject();

  // One planted warning or hint, as a run's report gives it; paths within
  // the project ("src/Main.dfm"), Line 0 for a binary form, Ident -1 and
  // empty texts where it has none.
  struct TPlanted {
    std::string Kind;
    std::string File;
    int32_t Line = 0;
    int32_t Column = 0;
    std::string Binding;
    int32_t Ident = -1;
    std::string LangFile;
  };
  // The warnings, then the hints, in the order the report gives them.
  static std::vector<TPlanted> Warnings();
  static std::vector<TPlanted> Hints();
  // The lines that report them, headings and all, with the project's paths.
  std::vector<std::string> WarningLines() const;
};

// Notes what a form pass or a run shows, in order. TObserver is the form
// pass's TFormPassObserver or the run's TRunObserver.
template <class TObserver>
class TRecorder : public TObserver {
 public:
  void FileChanged(const std::string& caption) override {
    Files.push_back(caption);
    Calls.push_back(caption);
  }
  void LineChanged(int32_t line) override {
    Lines.push_back(line);
    Calls.push_back(std::to_string(line));
  }
  std::vector<std::string> Files;  // the captions
  std::vector<int32_t> Lines;      // the line counters
  std::vector<std::string> Calls;  // both, as they came: captions and line numbers
};

}  // namespace orv::test
