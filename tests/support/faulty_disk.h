#pragma once

// A disk that fails as a test asks: it wraps the disk in place (disk.h) and
// puts itself in its place while it lives, so that whatever the code under
// test replaces meets a full disk, a failing rename, or a file that another
// program changes just before it is looked at.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "os/disk.h"
#include "os/replace_set.h"

namespace orv::test {

// What goes wrong, and when. Nothing, as it is made.
struct TDiskFaults {
  // Writing fails with "no space left" once this many bytes of one
  // temporary file are written; -1 for never.
  int64_t FailWriteAfter = -1;
  // A rename fails (an input/output error) once this many renames have
  // succeeded; -1 for never, 0 fails the first.
  int64_t FailRenameAfter = -1;
  // Called with the file name before a replacement looks at its file: a
  // test changes the file there, as another program might.
  std::function<void(const std::string&)> BeforeReplace = nullptr;
  // Called as a set of replacements reaches each step of its work (Index:
  // the file at hand): a test interrupts or ends the process there.
  std::function<void(TReplaceStep step, size_t index)> AtStep = nullptr;
  // How long a file that another holds is waited for; the wrapped disk's
  // time when not set.
  std::optional<std::chrono::milliseconds> HoldWait = std::nullopt;
};

class TFaultyDisk : public TDiskWrapper {
 public:
  explicit TFaultyDisk(TDiskFaults faults = {}) : FFaults(std::move(faults)) {}

  // The faults, to change while the disk is in place; "= {}" ends them.
  TDiskFaults& Faults() { return FFaults; }

  TSystemError WriteTemporary(const TTempFile& file, const TPiecedBytes& bytes) override;
  TSystemError RenameOver(const TDiskFile& from, const TDiskFile& to) override;
  void BeforeReplace(const std::string& fileName) override;
  void AtStep(TReplaceStep step, size_t index) override;
  std::chrono::milliseconds HoldWait() const override;

 private:
  TDiskFaults FFaults;
  TDiskScope FScope{*this};
};

}  // namespace orv::test
