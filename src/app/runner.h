#pragma once

// What the window, the command line and the tests drive: one press of
// "Convert", and the check that comes before it.

#include <cstddef>
#include <string>
#include <vector>

#include "app/run_observer.h"

namespace orv {

// One form file of a run.
struct TFormFileReport {
  std::string FileName;  // the path as the run built it: directory, separator, name
  size_t Bindings = 0;   // the LangProps items it holds
  bool Changes = false;  // whether the run rewrites it (it holds a LangProps property)
};

// One language file of a run.
struct TLangFileReport {
  std::string FileName;
  bool LeftAlone = false;  // already in a newer layout: neither read as old nor written
  std::string Reason;      // why it is left alone
};

// What a run did, or what the check found that it would do.
struct TRunReport {
  std::vector<TFormFileReport> FormFiles;
  std::vector<TLangFileReport> LangFiles;
  size_t BindingsCollected = 0;  // by the form files of this run

  size_t LangFilesConverted() const {
    size_t n = 0;
    for (const TLangFileReport& file : LangFiles) n += file.LeftAlone ? 0 : 1;
    return n;
  }
  size_t FilesLeftAlone() const { return LangFiles.size() - LangFilesConverted(); }
};

class TRunner {
 public:
  virtual ~TRunner() = default;
  // Reads and decodes every file that a run over the two directories would
  // touch and raises what the run would raise, before it wrote anything.
  // Writes nothing itself.
  virtual TRunReport Check(const std::string& sourceDir, const std::string& langDir) = 0;
  // One whole run: the check, then the form pass and the language pass.
  // Observer may be null.
  virtual TRunReport Run(const std::string& sourceDir, const std::string& langDir, TRunObserver* observer) = 0;
};

}  // namespace orv
