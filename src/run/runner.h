#pragma once

// What the window, the command line and the tests drive: one press of
// "Convert", and the check that comes before it.

#include <string>
#include <utility>
#include <vector>

#include "run/run_observer.h"
#include "run/run_report.h"

namespace orv {

class TRunner {
 public:
  virtual ~TRunner() = default;
  // Reads and decodes every file that a run over the source directories (the
  // form files of each, in the order given) and the language directory would
  // touch and raises what the run would raise, before it wrote anything:
  // ERunFaults (run_faults.h) with every fault of every file it found.
  // Writes nothing itself.
  virtual TRunReport Check(const std::vector<std::string>& sourceDirs, const std::string& langDir) = 0;
  // One whole run: the check, then the form pass and the language pass.
  // Observer may be null.
  virtual TRunReport Run(const std::vector<std::string>& sourceDirs, const std::string& langDir,
                         TRunObserver* observer) = 0;

  // The same over one source directory, as the window has it.
  TRunReport Check(const std::string& sourceDir, const std::string& langDir) {
    return Check(std::vector<std::string>{sourceDir}, langDir);
  }
  TRunReport Run(const std::string& sourceDir, const std::string& langDir, TRunObserver* observer) {
    return Run(std::vector<std::string>{sourceDir}, langDir, observer);
  }

  // The directory that Run copies every file it will rewrite into, after
  // the check and before the first file is written (backup.h); empty for
  // no backups. A backup that cannot be made stops the run with nothing
  // changed.
  void SetBackupDir(std::string dir) { FBackupDir = std::move(dir); }
  const std::string& BackupDir() const { return FBackupDir; }

  // Whether the form files of every subdirectory of a source directory take
  // part too, at any depth; a symbolic link to a directory is not followed.
  void SetRecursive(bool recursive) { FRecursive = recursive; }
  bool Recursive() const { return FRecursive; }

  // Whether warnings (warnings.h) are faults: a strict Run or Check that
  // finds any raises EWarningsFound, with its report, and Run writes
  // nothing. Hints are no faults.
  void SetStrict(bool strict) { FStrict = strict; }
  bool Strict() const { return FStrict; }

  // What a Check shows while it works, as a Run's observer is shown it (a
  // Run is given its own); null for nothing.
  void SetCheckObserver(TRunObserver* observer) { FCheckObserver = observer; }

 protected:
  std::string FBackupDir;
  bool FRecursive = false;
  bool FStrict = false;
  TRunObserver* FCheckObserver = nullptr;
};

}  // namespace orv
