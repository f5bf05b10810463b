#pragma once

// What the window, the command line and the tests drive: one press of
// "Convert", and the check that comes before it.

#include <string>
#include <utility>

#include "app/run_observer.h"
#include "app/run_report.h"

namespace orv {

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

  // The directory that Run copies every file it will rewrite into, after
  // the check and before the first file is written (backup.h); empty for
  // no backups. A backup that cannot be made stops the run with nothing
  // changed.
  void SetBackupDir(std::string dir) { FBackupDir = std::move(dir); }
  const std::string& BackupDir() const { return FBackupDir; }

 protected:
  std::string FBackupDir;
};

}  // namespace orv
