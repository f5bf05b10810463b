// What the files of every platform share: the faults tests switch on, the
// check that a file found is there, a replacement of one file as a set of
// one, and the clean-up of a set that fails. files_posix.cpp and files_win32.cpp have the rest.

#include "files.h"

#include <filesystem>
#include <system_error>

#include "errors.h"

namespace orv {

TFileFaults& FileFaults() {
  static TFileFaults faults;
  return faults;
}

bool RenameFaultDue() {
  int64_t& after = FileFaults().FailRenameAfter;
  if (after < 0) return false;
  if (after == 0) return true;
  --after;
  return false;
}

void CheckPresent(const std::string& fileName) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(fileName, ec))) throw EFOpenError(fileName, ec.message());
  const fs::file_status target = fs::status(fileName, ec);
  if (fs::exists(target)) return;
  if (ec != std::errc::no_such_file_or_directory) throw EFOpenError(fileName, ec.message());
  throw EFOpenError(fileName,
                    "it is a link to " + fs::read_symlink(fileName, ec).string() + ", which does not exist");
}

void ReplaceFile(const std::string& fileName, TByteSpan bytes) {
  TReplaceSet set;
  set.Add(fileName, bytes);
  set.Commit();
}

TReplaceSet::~TReplaceSet() { RemoveTemporaries(FDone); }

void TReplaceSet::Abandon() {
  const std::vector<std::string> left = RemoveTemporaries(FDone);
  if (left.empty()) throw;
  std::string note = left.size() == 1 ? "; the temporary file " : "; the temporary files ";
  for (size_t i = 0; i < left.size(); ++i) note += (i ? ", " : "") + left[i];
  note += " could not be removed";
  try {
    throw;
  } catch (const Exception& e) {
    throw Exception(e.Message() + note);
  }
}

}  // namespace orv
