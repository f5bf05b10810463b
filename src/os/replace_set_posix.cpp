// Replace sets on POSIX systems: each temporary file made beside its
// target, with the target's permissions and owner; the set flushed at once,
// renamed, and the directories flushed after. Every step after the first
// goes through the target's directory, open: the *at calls.

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <thread>
#include <vector>

#include "base/errors.h"
#include "os/disk.h"
#include "os/files_posix.h"
#include "os/interrupts.h"
#include "os/replace_set.h"

namespace orv {

namespace {

using posix::TFd;

std::string ErrorText(TSystemError error) { return std::strerror(static_cast<int>(error)); }

// Flushes each directory that the renames of the first Count items
// changed, once.
void FlushDirectories(TDisk& disk, const std::vector<TReplaceSet::TItem>& items, size_t count) {
  std::vector<intptr_t> dirs;
  for (size_t i = 0; i < count; ++i) {
    if (std::find(dirs.begin(), dirs.end(), items[i].Directory) == dirs.end()) dirs.push_back(items[i].Directory);
  }
  disk.FlushDirectories(dirs);
}

// The directory of Target open, one of Owned when the set opened it
// already, else opened and added to them; -1, with Problem saying why,
// when it cannot be opened.
int DirectoryFor(std::vector<intptr_t>& owned, const std::string& target, std::string& problem) {
  TFd dir = posix::OpenDirectoryOf(target, problem);
  struct stat st;
  if (!dir.Valid() || ::fstat(dir.Get(), &st) != 0) {
    if (problem.empty()) problem = std::strerror(errno);
    return -1;
  }
  for (const intptr_t open : owned) {
    struct stat known;
    if (::fstat(static_cast<int>(open), &known) == 0 && known.st_dev == st.st_dev && known.st_ino == st.st_ino)
      return static_cast<int>(open);
  }
  owned.push_back(dir.Get());
  return dir.Release();
}

// Creates a new file, empty, named Prefix and six letters and digits, in
// the directory open as Dir, and gives its name in Name; as mkostemp, which
// takes a path, does.
TFd CreateTemporary(int dir, const std::string& prefix, std::string& name) {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  thread_local std::mt19937_64 random(
      static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
      (static_cast<uint64_t>(::getpid()) << 40) ^ std::hash<std::thread::id>()(std::this_thread::get_id()));
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = prefix;
    uint64_t bits = random();
    for (int i = 0; i < 6; ++i, bits /= 62) name += kLetters[bits % 62];
    TFd fd(::openat(dir, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (fd.Valid() || errno != EEXIST) return fd;
  }
  return TFd();
}

}  // namespace

void TReplaceSet::CloseDirectories() {
  for (const intptr_t dir : FDirectories) ::close(static_cast<int>(dir));
  FDirectories.clear();
}

std::vector<std::string> TReplaceSet::RemoveTemporaries(size_t from) {
  // A temporary file gone already (ENOENT) was removed by another; any
  // other failure leaves it, and the caller says so.
  std::vector<std::string> left;
  for (size_t i = from; i < FItems.size(); ++i) {
    const TItem& item = FItems[i];
    if (::unlinkat(static_cast<int>(item.Directory), item.TempEntry.c_str(), 0) != 0 && errno != ENOENT)
      left.push_back(item.TempName);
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
    const std::string entry = held.Held() ? held.FEntry : posix::EntryOf(target);
    int dir = held.Held() ? static_cast<int>(held.FDirectory) : -1;
    if (dir < 0) {
      std::string problem;
      dir = DirectoryFor(FDirectories, target, problem);
      if (dir < 0) throw EFCreateError(fileName, problem);
    }
    struct stat original {};
    bool existed = false;
    {
      struct stat st;
      existed = ::fstatat(dir, entry.c_str(), &st, 0) == 0;
    }
    if (const auto problem = posix::ReplaceProblem(dir, entry, &original)) throw EFCreateError(fileName, *problem);

    if (held.Held()) {
      if (!held.Unchanged()) throw EFileChanged(fileName);
    } else if (existed) {
      // Another program holding the file keeps it as it is.
      TFd probe(::openat(dir, entry.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
      if (probe.Valid() && ::flock(probe.Get(), LOCK_EX | LOCK_NB) != 0) throw EFCreateError(fileName, posix::kInUse);
    }

    const long nameMax = ::fpathconf(dir, _PC_NAME_MAX);
    const std::string prefix =
        "." + TempStem(posix::EntryOf(target), nameMax > 0 ? static_cast<size_t>(nameMax) : 255) + ".orv-";
    // The new bytes that are views of what was read are copied from the
    // file itself, open for as long as this file is staged.
    const bool fromSource = held.Held() && !read.empty();
    const intptr_t source = fromSource ? held.OpenedFile() : -1;
    std::string tempEntry;
    TFd fd = CreateTemporary(dir, prefix, tempEntry);
    if (!fd.Valid()) throw EFCreateError(fileName, std::strerror(errno));
    const std::string tempName = (std::filesystem::path(target).parent_path() / tempEntry).string();
    const TTempFile temp{fd.Get(), source, fromSource ? read : TByteSpan()};
    FItems.push_back(TItem{fileName, target, tempName, std::move(held), dir, entry, tempEntry});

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
      if (const auto problem = posix::KeepAttributes(dir, entry, target, fd.Get()))
        throw EFCreateError(fileName, *problem);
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
    std::vector<TDiskFile> temporaries;
    for (size_t i = FDone; i < FItems.size(); ++i) temporaries.push_back({FItems[i].Directory, FItems[i].TempEntry});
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
    if (const TSystemError error =
            disk.RenameOver({item.Directory, item.TempEntry}, {item.Directory, item.TargetEntry})) {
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
