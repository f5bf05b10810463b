// Files on POSIX systems. The loaders' open rule (no sharing) is an
// exclusive flock; a replacement is a temporary file beside the target,
// flushed to disk and renamed over the target.

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>

#include "errors.h"
#include "files.h"

namespace orv {

namespace {

// A file descriptor that closes itself.
class TFd {
 public:
  explicit TFd(int fd = -1) : FFd(fd) {}
  TFd(TFd&& other) noexcept : FFd(other.FFd) { other.FFd = -1; }
  TFd& operator=(TFd&& other) noexcept {
    if (this != &other) {
      Close();
      FFd = other.FFd;
      other.FFd = -1;
    }
    return *this;
  }
  ~TFd() { Close(); }
  int Get() const { return FFd; }
  bool Valid() const { return FFd >= 0; }
  int Close() {
    int result = 0;
    if (FFd >= 0) result = ::close(FFd);
    FFd = -1;
    return result;
  }

 private:
  int FFd;
};

// Opens with the given flags and takes an exclusive lock: no sharing.
TFd OpenExclusive(const std::string& fileName, int flags, mode_t mode = 0666) {
  TFd fd(::open(fileName.c_str(), flags | O_CLOEXEC, mode));
  if (!fd.Valid()) return fd;
  struct stat st;
  if (::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode) || ::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0) return TFd();
  return fd;
}

// Reads up to N bytes; 0 at the end of the file. Retries an interrupted
// read; raises EReadError for any other failure.
size_t ReadSome(int fd, uint8_t* into, size_t n, const std::string& fileName) {
  for (;;) {
    const ssize_t got = ::read(fd, into, n);
    if (got >= 0) return static_cast<size_t>(got);
    if (errno != EINTR) throw EReadError("Cannot read file " + fileName + ": " + std::strerror(errno));
  }
}

TBytes ReadAll(int fd, const std::string& fileName) {
  // Read straight into the result, sized as the file is; a file that grows
  // meanwhile is read to its end all the same.
  TBytes bytes;
  struct stat st;
  const size_t size = ::fstat(fd, &st) == 0 && st.st_size > 0 ? static_cast<size_t>(st.st_size) : 0;
  bytes.resize(size + 1);
  size_t done = 0;
  for (;;) {
    if (done == bytes.size()) bytes.resize(bytes.size() + std::max<size_t>(bytes.size(), 1 << 16));
    const size_t n = ReadSome(fd, bytes.data() + done, bytes.size() - done, fileName);
    if (n == 0) break;
    done += n;
  }
  bytes.resize(done);
  return bytes;
}

// Whether the rest of the file holds exactly Expected, read piece by piece.
bool HoldsExactly(int fd, TByteSpan expected, const std::string& fileName) {
  uint8_t chunk[1 << 16];
  size_t done = 0;
  for (;;) {
    const size_t count = ReadSome(fd, chunk, sizeof chunk, fileName);
    if (count == 0) return done == expected.size();
    if (count > expected.size() - done || std::memcmp(chunk, expected.data() + done, count) != 0) return false;
    done += count;
  }
}

// Follows a chain of symbolic links to the file that finally stands behind
// FileName, which need not exist yet.
std::string ResolveLinks(const std::string& fileName) {
  namespace fs = std::filesystem;
  fs::path path(fileName);
  for (int hops = 0; hops < 40; ++hops) {
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(path, ec))) return path.string();
    fs::path target = fs::read_symlink(path, ec);
    if (ec) return path.string();
    path = target.is_absolute() ? target : path.parent_path() / target;
  }
  return path.string();
}

std::string DirectoryOf(const std::string& path) {
  std::filesystem::path dir = std::filesystem::path(path).parent_path();
  return dir.empty() ? std::string(".") : dir.string();
}

bool WriteAll(int fd, TByteSpan bytes) {
  const int64_t failAfter = FileFaults().FailWriteAfter;
  size_t done = 0;
  while (done < bytes.size()) {
    size_t want = bytes.size() - done;
    if (failAfter >= 0) {
      if (done >= static_cast<uint64_t>(failAfter)) {
        errno = ENOSPC;
        return false;
      }
      want = std::min<size_t>(want, static_cast<size_t>(failAfter) - done);
    }
    ssize_t n = ::write(fd, bytes.data() + done, want);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

// What is wrong with replacing Target, or nothing.
std::optional<std::string> ReplaceProblem(const std::string& target, struct stat* existing) {
  struct stat st;
  if (::stat(target.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) return "it is not a regular file";
    if (::access(target.c_str(), W_OK) != 0) return "it is read-only";
    if (existing) *existing = st;
  } else if (errno != ENOENT) {
    return std::strerror(errno);
  }
  const std::string dir = DirectoryOf(target);
  if (::access(dir.c_str(), W_OK | X_OK) != 0) return std::string("its directory: ") + std::strerror(errno);
  return std::nullopt;
}

}  // namespace

TFileContent ReadOrCreateFile(const std::string& fileName) {
  TFileContent content;
  TFd fd = OpenExclusive(fileName, O_RDWR);
  if (fd.Valid()) {
    content.Existed = true;
  } else {
    // Created without truncation: an existing file that could not be opened
    // is never emptied here.
    fd = OpenExclusive(fileName, O_RDWR | O_CREAT);
    if (!fd.Valid()) throw EFCreateError(fileName);
  }
  content.Bytes = ReadAll(fd.Get(), fileName);
  return content;
}

TBytes ReadFileWhole(const std::string& fileName) {
  TFd fd(::open(fileName.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat st;
  if (!fd.Valid() || ::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) throw EFOpenError(fileName);
  if (::flock(fd.Get(), LOCK_SH | LOCK_NB) != 0) throw EFOpenError(fileName);
  return ReadAll(fd.Get(), fileName);
}

void CheckReplaceable(const std::string& fileName) {
  if (ReplaceProblem(ResolveLinks(fileName), nullptr)) throw EFCreateError(fileName);
}

namespace {

// From this many files on, a set is flushed with one syncfs per file system
// rather than one fsync per file: syncfs also writes what other programs
// left unwritten on that file system, which costs more than a few fsyncs.
constexpr size_t kSyncWholeFileSystemFrom = 8;

// Flushes the temporary files of Items to disk. False when the system
// reports that it could not.
bool FlushTemporaries(const std::vector<TReplaceSet::TItem>& items, size_t from) {
#ifdef __linux__
  if (items.size() - from >= kSyncWholeFileSystemFrom) {
    std::vector<dev_t> synced;
    for (size_t i = from; i < items.size(); ++i) {
      struct stat st;
      if (::stat(items[i].TempName.c_str(), &st) != 0) return false;
      if (std::find(synced.begin(), synced.end(), st.st_dev) != synced.end()) continue;
      TFd fd(::open(items[i].TempName.c_str(), O_RDONLY | O_CLOEXEC));
      if (!fd.Valid() || ::syncfs(fd.Get()) != 0) return false;
      synced.push_back(st.st_dev);
    }
    return true;
  }
#endif
  for (size_t i = from; i < items.size(); ++i) {
    TFd fd(::open(items[i].TempName.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.Valid() || ::fsync(fd.Get()) != 0) return false;
  }
  return true;
}

// Flushes each directory that a rename of Items changed, once.
void FlushDirectories(const std::vector<TReplaceSet::TItem>& items, size_t count) {
  std::vector<std::string> flushed;
  for (size_t i = 0; i < count; ++i) {
    const std::string dir = DirectoryOf(items[i].Target);
    if (std::find(flushed.begin(), flushed.end(), dir) != flushed.end()) continue;
    TFd fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.Valid()) ::fsync(fd.Get());
    flushed.push_back(dir);
  }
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

void TReplaceSet::Add(const std::string& fileName, TByteSpan bytes, const TBytes* expected) {
  try {
    if (FileFaults().BeforeReplace) FileFaults().BeforeReplace(fileName);
    const std::string target = ResolveLinks(fileName);
    struct stat original {};
    bool existed = false;
    {
      struct stat st;
      existed = ::stat(target.c_str(), &st) == 0;
    }
    if (ReplaceProblem(target, &original)) throw EFCreateError(fileName);

    // Another program holding the file keeps it as it is; the lock taken
    // here keeps others out while the file is compared with what was read.
    TFd held;
    if (existed) {
      held = TFd(::open(target.c_str(), O_RDONLY | O_CLOEXEC));
      if (held.Valid() && ::flock(held.Get(), LOCK_EX | LOCK_NB) != 0) throw EFCreateError(fileName);
    }
    if (expected) {
      if (!existed) throw EFileChanged(fileName);
      if (!held.Valid()) throw EFCreateError(fileName);
      if (!HoldsExactly(held.Get(), *expected, fileName)) throw EFileChanged(fileName);
    }

    const std::filesystem::path targetPath(target);
    std::string tempName = (targetPath.parent_path() / ("." + targetPath.filename().string() + ".orv-XXXXXX")).string();
    TFd fd(::mkostemp(tempName.data(), O_CLOEXEC));
    if (!fd.Valid()) throw EFCreateError(fileName);
    FItems.push_back(TItem{fileName, target, tempName});

    if (existed) {
      ::fchmod(fd.Get(), original.st_mode & 07777);
      if (::fchown(fd.Get(), original.st_uid, original.st_gid) != 0) {
        // Not permitted for a user who does not own the file: it then belongs
        // to the user who replaced it, as a newly written file would.
      }
    } else {
      mode_t mask = ::umask(0);
      ::umask(mask);
      ::fchmod(fd.Get(), 0666 & ~mask);
    }
    if (!WriteAll(fd.Get(), bytes) || fd.Close() != 0) throw EWriteError();
  } catch (...) {
    Abandon();
  }
}

void TReplaceSet::Commit() {
  if (FDone == FItems.size()) return;
  try {
    if (!FileFaults().SkipSync && !FlushTemporaries(FItems, FDone)) throw EWriteError();
  } catch (...) {
    Abandon();
  }
  const size_t first = FDone;
  for (; FDone < FItems.size(); ++FDone) {
    const TItem& item = FItems[FDone];
    if (RenameFaultDue() || ::rename(item.TempName.c_str(), item.Target.c_str()) != 0) {
      if (!FileFaults().SkipSync) FlushDirectories(FItems, FDone);
      try {
        throw EFCreateError(item.FileName);
      } catch (...) {
        Abandon();
      }
    }
  }
  if (!FileFaults().SkipSync && FDone > first) FlushDirectories(FItems, FDone);
}

void IgnoreFileSizeSignal() { ::signal(SIGXFSZ, SIG_IGN); }

std::string GetCurrentDir() {
  std::error_code ec;
  std::string dir = std::filesystem::current_path(ec).string();
  return dir;
}

bool FileExists(const std::string& fileName) {
  std::error_code ec;
  return std::filesystem::is_regular_file(fileName, ec);
}

bool DirectoryExists(const std::string& dirName) {
  std::error_code ec;
  return std::filesystem::is_directory(dirName, ec);
}

}  // namespace orv
