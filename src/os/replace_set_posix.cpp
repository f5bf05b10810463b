// Replace sets on POSIX systems: each temporary file made with mkostemp
// beside its target, with the target's permissions and owner; the set
// flushed at once, renamed, and the directories flushed after.

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "base/errors.h"
#include "os/disk.h"
#include "os/files_posix.h"
#include "os/interrupts.h"
#include "os/replace_set.h"

namespace orv {

namespace {

using posix::DirectoryOf;
using posix::TFd;

std::string ErrorText(TSystemError error) { return std::strerror(static_cast<int>(error)); }

// Flushes each directory that the renames of the first Count items
// changed, once.
void FlushDirectories(TDisk& disk, const std::vector<TReplaceSet::TItem>& items, size_t count) {
  std::vector<std::string> dirs;
  for (size_t i = 0; i < count; ++i) {
    const std::string dir = DirectoryOf(items[i].Target);
    if (std::find(dirs.begin(), dirs.end(), dir) == dirs.end()) dirs.push_back(dir);
  }
  disk.FlushDirectories(dirs);
}

}  // namespace

std::vector<std::string> TReplaceSet::RemoveTemporaries(size_t from) {
  std::vector<std::string> left;
  for (size_t i = from; i < FItems.size(); ++i) {
    if (::unlink(FItems[i].TempName.c_str()) != 0 && errno != ENOENT) left.push_back(FItems[i].TempName);
  }
  FItems.resize(from);
  return left;
}

void TReplaceSet::Stage(const std::string& fileName, const std::string& heldTarget, const TPiecedBytes& bytes,
                        THeldFile&& held, TByteSpan read) {
  TDisk& disk = CurrentDisk();
  try {
    CheckInterrupt();
    disk.AtStep(TReplaceStep::Stage, FItems.size());
    disk.BeforeReplace(fileName);
    const std::string target = held.Held() ? heldTarget : posix::ResolveLinks(fileName);
    struct stat original {};
    bool existed = false;
    {
      struct stat st;
      existed = ::stat(target.c_str(), &st) == 0;
    }
    if (const auto problem = posix::ReplaceProblem(target, &original)) throw EFCreateError(fileName, *problem);

    if (held.Held()) {
      if (!held.Unchanged()) throw EFileChanged(fileName);
    } else if (existed) {
      // Another program holding the file keeps it as it is.
      TFd probe(::open(target.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
      if (probe.Valid() && ::flock(probe.Get(), LOCK_EX | LOCK_NB) != 0) throw EFCreateError(fileName, posix::kInUse);
    }

    const std::filesystem::path targetPath(target);
    const std::string dir = DirectoryOf(target);
    std::string tempName =
        (targetPath.parent_path() / ("." + TempStem(targetPath.filename().string(), NameMaxOf(dir)) + ".orv-XXXXXX"))
            .string();
    // The new bytes that are views of what was read are copied from the
    // file itself, open for as long as this file is staged.
    const bool fromSource = held.Held() && !read.empty();
    const intptr_t source = fromSource ? held.OpenedFile() : -1;
    TFd fd(::mkostemp(tempName.data(), O_CLOEXEC));
    if (!fd.Valid()) throw EFCreateError(fileName, std::strerror(errno));
    const TTempFile temp{fd.Get(), source, fromSource ? read : TByteSpan()};
    FItems.push_back(TItem{fileName, target, tempName, std::move(held)});

    if (existed) {
      // Owner and group first, since a change of owner may clear the mode's
      // set-user bits, then the attributes (the access control list sets
      // the group bits of the mode), then the mode itself.
      if (::fchown(fd.Get(), original.st_uid, original.st_gid) != 0 &&
          ::fchown(fd.Get(), static_cast<uid_t>(-1), original.st_gid) != 0) {
        // Neither owner nor group may be given: the file then belongs to the
        // user who replaced it, in the user's group, as a newly written file
        // would (ReplaceProblem refused it where the group had rights of its
        // own).
      }
      if (const auto problem = posix::KeepAttributes(target, fd.Get())) throw EFCreateError(fileName, *problem);
      ::fchmod(fd.Get(), original.st_mode & 07777);
    } else {
      mode_t mask = ::umask(0);
      ::umask(mask);
      ::fchmod(fd.Get(), 0666 & ~mask);
    }
    TSystemError error = disk.WriteTemporary(temp, bytes);
    if (FItems.back().Held.Held()) {
      FItems.back().Held.Pin();
      FItems.back().Held.CloseFile();
    }
    if (error == 0 && fd.Close() != 0) error = static_cast<TSystemError>(errno);
    if (error != 0) {
      // New bytes that are views of a mapped file which another program
      // cut short meanwhile cannot be read.
      if (error == EFAULT) throw EFileChanged(fileName);
      throw EWriteError(fileName, ErrorText(error));
    }
  } catch (...) {
    Abandon();
  }
}

void TReplaceSet::Commit() {
  if (FDone == FItems.size()) return;
  TDisk& disk = CurrentDisk();
  try {
    disk.AtStep(TReplaceStep::Flush, FDone);
    std::vector<std::string> temporaries;
    for (size_t i = FDone; i < FItems.size(); ++i) temporaries.push_back(FItems[i].TempName);
    size_t failed = 0;
    if (const TSystemError error = disk.FlushFiles(temporaries, failed))
      throw EWriteError(FItems[FDone + failed].FileName, ErrorText(error));
    // The last moment at which the set can still stop with every file as
    // it was: from here on the renames, once begun, finish.
    CheckUnchanged(FDone);
    CheckInterrupt();
  } catch (...) {
    Abandon();
  }
  const size_t first = FDone;
  for (; FDone < FItems.size(); ++FDone) {
    const TItem& item = FItems[FDone];
    disk.AtStep(TReplaceStep::Rename, FDone);
    if (const TSystemError error = disk.RenameOver(item.TempName, item.Target)) {
      FlushDirectories(disk, FItems, FDone);
      try {
        throw EFCreateError(item.FileName, ErrorText(error));
      } catch (...) {
        Abandon();
      }
    }
  }
  if (FDone > first) FlushDirectories(disk, FItems, FDone);
  LetGoReplaced(first);
  disk.AtStep(TReplaceStep::Done, FDone);
}

}  // namespace orv
