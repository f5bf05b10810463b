// What the files of every platform share: the faults tests switch on, a
// replacement of one file as a set of one, and the clean-up of a set that
// fails. files_posix.cpp and files_win32.cpp have the rest.

#include "files.h"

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
