#include "faulty_disk.h"

#include <algorithm>

namespace orv::test {

TSystemError TFaultyDisk::WriteTemporary(const TTempFile& file, const TPiecedBytes& bytes) {
  const int64_t room = FFaults.FailWriteAfter;
  if (room < 0 || bytes.Size() <= static_cast<uint64_t>(room)) return TDiskWrapper::WriteTemporary(file, bytes);
  // The bytes that fit, as views of the pieces they come from (a view of
  // what was read is still copied from the file); then the disk is full.
  TPiecedBytes fitting;
  size_t left = static_cast<size_t>(room);
  for (const TByteSpan piece : bytes.Pieces()) {
    const size_t taken = std::min(left, piece.size());
    if (taken == 0) break;
    fitting.AppendView(piece.first(taken));
    left -= taken;
  }
  if (const TSystemError error = TDiskWrapper::WriteTemporary(file, fitting)) return error;
  return DiskFullError();
}

TSystemError TFaultyDisk::RenameOver(const TDiskFile& from, const TDiskFile& to) {
  int64_t& after = FFaults.FailRenameAfter;
  if (after == 0) return DiskIoError();
  if (after > 0) --after;
  return TDiskWrapper::RenameOver(from, to);
}

void TFaultyDisk::BeforeReplace(const std::string& fileName) {
  if (FFaults.BeforeReplace) FFaults.BeforeReplace(fileName);
  TDiskWrapper::BeforeReplace(fileName);
}

void TFaultyDisk::AtStep(TReplaceStep step, size_t index) {
  if (FFaults.AtStep) FFaults.AtStep(step, index);
  TDiskWrapper::AtStep(step, index);
}

std::chrono::milliseconds TFaultyDisk::HoldWait() const {
  return FFaults.HoldWait ? *FFaults.HoldWait : TDiskWrapper::HoldWait();
}

}  // namespace orv::test
