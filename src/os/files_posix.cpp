// Files on POSIX systems. The loaders' open rule (no sharing) is an
// exclusive flock; a replacement is a temporary file beside the target,
// flushed to disk and renamed over the target.

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <utility>

#include "base/errors.h"
#include "os/file_map.h"
#include "os/files.h"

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
  int Release() { return std::exchange(FFd, -1); }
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

// The reasons a file cannot be used that are this layer's own words; a
// failure of the system is told in the system's (strerror).
constexpr const char* kInUse = "it is in use by another program";
constexpr const char* kHeldByAnotherRun = "another run of the convertor holds it";

// Why a file of this kind is no file to read or replace.
std::string NotAFile(const struct stat& st) {
  return S_ISDIR(st.st_mode) ? "it is a directory" : "it is not a regular file";
}

// Opens with the given flags and takes a lock: exclusive (no sharing) or
// shared. An invalid descriptor, with Problem saying why, when that fails.
// The open never waits: a FIFO named like a project file would otherwise
// hold the program until some other program opened its other end; it opens
// at once and is refused as no regular file. O_NONBLOCK does nothing to a
// regular file.
TFd OpenLocked(const std::string& fileName, int flags, int lock, std::string& problem) {
  TFd fd(::open(fileName.c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0666));
  struct stat st;
  if (!fd.Valid() || ::fstat(fd.Get(), &st) != 0) {
    problem = std::strerror(errno);
  } else if (!S_ISREG(st.st_mode)) {
    problem = NotAFile(st);
  } else if (::flock(fd.Get(), lock | LOCK_NB) != 0) {
    problem = kInUse;
  } else {
    return fd;
  }
  return TFd();
}

// Reads up to N bytes; 0 at the end of the file. Retries an interrupted
// read; raises EReadError for any other failure.
size_t ReadSome(int fd, uint8_t* into, size_t n, const std::string& fileName) {
  for (;;) {
    const ssize_t got = ::read(fd, into, n);
    if (got >= 0) return static_cast<size_t>(got);
    if (errno != EINTR) throw EReadError::CannotRead(fileName, std::strerror(errno));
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

// The pieces written with one call.
constexpr size_t kPiecesAtOnce = 64;

// Writes Pieces (no more than kPiecesAtOnce) in order; Written
// counts the bytes of the file written so far.
bool WritePieces(int fd, std::span<const TByteSpan> pieces, uint64_t& written) {
  size_t piece = 0;   // the first piece not written whole
  size_t offset = 0;  // the bytes of it written
  while (piece < pieces.size()) {
    size_t allowed = WritableBeforeFault(written, SIZE_MAX);
    if (allowed == 0) {
      errno = ENOSPC;
      return false;
    }
    struct iovec io[kPiecesAtOnce];
    int count = 0;
    for (size_t i = piece, skip = offset; i < pieces.size() && allowed > 0; ++i, skip = 0) {
      const size_t length = std::min(pieces[i].size() - skip, allowed);
      io[count++] = iovec{const_cast<uint8_t*>(pieces[i].data() + skip), length};
      allowed -= length;
    }
    const ssize_t n = ::writev(fd, io, count);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    written += static_cast<uint64_t>(n);
    for (size_t left = static_cast<size_t>(n); left > 0;) {
      const size_t rest = pieces[piece].size() - offset;
      if (left < rest) {
        offset += left;
        break;
      }
      left -= rest;
      ++piece;
      offset = 0;
    }
  }
  return true;
}

// The file whose bytes, as read, new bytes are in part views of.
struct TSourceFile {
  int Fd = -1;
  TByteSpan Read;  // a mapping of it, or a copy

  // Where Piece lies in the file, when it is a view of what was read.
  std::optional<off_t> OffsetOf(TByteSpan piece) const {
    const std::optional<size_t> offset = OffsetIn(Read, piece);
    if (!offset) return std::nullopt;
    return static_cast<off_t>(*offset);
  }
};

// Copies the bytes of Piece from the file Source to the file at Fd by the
// system, page cache to page cache, as cp does; where the system cannot,
// they are written from the mapping. A file cut short meanwhile ends the
// copy early: that fails with EFAULT, as a write from its mapping would.
bool CopyPiece(const TSourceFile& source, off_t offset, TByteSpan piece, int fd, uint64_t& written) {
  size_t done = 0;
  while (done < piece.size()) {
    const size_t want = WritableBeforeFault(written, piece.size() - done);
    if (want == 0) {
      errno = ENOSPC;
      return false;
    }
    off_t at = offset + static_cast<off_t>(done);
    const ssize_t n = ::copy_file_range(source.Fd, &at, fd, nullptr, want, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EOPNOTSUPP || errno == EINVAL)) {
      const TByteSpan rest[] = {piece.subspan(done)};
      return WritePieces(fd, rest, written);
    }
    if (n < 0) return false;
    if (n == 0) {
      errno = EFAULT;
      return false;
    }
    done += static_cast<size_t>(n);
    written += static_cast<uint64_t>(n);
  }
  return true;
}

// Writes the pieces of Bytes in order: those of Source's mapping copied by
// the system, the rest as many at a time as one call takes.
bool WriteAll(int fd, const TPiecedBytes& bytes, const TSourceFile& source) {
  const std::vector<TByteSpan> pieces = bytes.Pieces();
  uint64_t written = 0;
  for (size_t i = 0; i < pieces.size();) {
    if (const std::optional<off_t> offset = source.OffsetOf(pieces[i])) {
      if (!CopyPiece(source, *offset, pieces[i], fd, written)) return false;
      ++i;
      continue;
    }
    size_t end = i + 1;
    while (end < pieces.size() && end - i < kPiecesAtOnce && !source.OffsetOf(pieces[end])) ++end;
    if (!WritePieces(fd, std::span(pieces).subspan(i, end - i), written)) return false;
    i = end;
  }
  return true;
}

// What is wrong with replacing Target, or nothing.
std::optional<std::string> ReplaceProblem(const std::string& target, struct stat* existing) {
  struct stat st;
  if (::stat(target.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) return NotAFile(st);
    if (::access(target.c_str(), W_OK) != 0) return "it is read-only";
    if (existing) *existing = st;
  } else if (errno != ENOENT) {
    return std::strerror(errno);
  }
  const std::string dir = DirectoryOf(target);
  if (::access(dir.c_str(), W_OK | X_OK) == 0) return std::nullopt;
  if (errno == ENOENT) return "its directory does not exist";
  return std::string("its directory: ") + std::strerror(errno);
}

// Renames the item's temporary file over its target; false, with errno
// set, when the system refuses or a test's fault says it is to fail (as a
// failing disk would).
bool RenameOver(const TReplaceSet::TItem& item) {
  if (RenameFaultDue()) {
    errno = EIO;
    return false;
  }
  return ::rename(item.TempName.c_str(), item.Target.c_str()) == 0;
}

}  // namespace

TFileContent ReadOrCreateFile(const std::string& fileName) {
  TFileContent content;
  std::string problem;
  TFd fd = OpenLocked(fileName, O_RDWR, LOCK_EX, problem);
  if (fd.Valid()) {
    content.Existed = true;
  } else {
    // Created without truncation: an existing file that could not be opened
    // is never emptied here.
    fd = OpenLocked(fileName, O_RDWR | O_CREAT, LOCK_EX, problem);
    if (!fd.Valid()) throw EFCreateError(fileName, problem);
  }
  content.Bytes = ReadAll(fd.Get(), fileName);
  return content;
}

TBytes ReadFileWhole(const std::string& fileName) {
  std::string problem;
  const TFd fd = OpenLocked(fileName, O_RDONLY, LOCK_SH, problem);
  if (!fd.Valid()) throw EFOpenError(fileName, problem);
  return ReadAll(fd.Get(), fileName);
}

void CheckReplaceable(const std::string& fileName) {
  if (const auto problem = ReplaceProblem(ResolveLinks(fileName), nullptr)) throw EFCreateError(fileName, *problem);
}

namespace {

// The files this process holds, by device and inode, each with a
// descriptor of its own that keeps the lock. A file held again, under
// another name (a link to it in the same directory, a second hard link),
// joins the hold instead of waiting for itself; the lock goes when the
// last hold of the file does.
struct THold {
  int Fd;
  int Count;
  pid_t Owner;  // a child made by fork finds its parent's holds here, not its own
};
std::mutex gHoldsMutex;
std::map<std::pair<dev_t, ino_t>, THold> gHolds;

}  // namespace

THeldFile::THeldFile(const std::string& fileName, THoldMode mode)
    : FFileName(fileName), FTarget(ResolveLinks(fileName)) {
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(FileFaults().HoldWaitMs);
  for (;;) {
    TFd fd(::open(FTarget.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat opened;
    if (!fd.Valid() || ::fstat(fd.Get(), &opened) != 0) throw EFOpenError(fileName, std::strerror(errno));
    if (!S_ISREG(opened.st_mode)) throw EFOpenError(fileName, NotAFile(opened));
    bool busy = false;
    {
      const std::lock_guard<std::mutex> lock(gHoldsMutex);
      auto held = gHolds.find({opened.st_dev, opened.st_ino});
      if (held != gHolds.end() && held->second.Owner != ::getpid()) {
        gHolds.erase(held);
        held = gHolds.end();
      }
      if (held != gHolds.end() && mode == THoldMode::Share) {
        ++held->second.Count;
      } else if (held != gHolds.end()) {
        busy = true;
      } else if (::flock(fd.Get(), LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK) {
        // Held (or on a file system without locks, as good as held). The
        // run that held it before may have replaced it in the meantime: the
        // lock counts only on the file that the name still names.
        struct stat named;
        if (::stat(FTarget.c_str(), &named) != 0 || named.st_dev != opened.st_dev || named.st_ino != opened.st_ino)
          continue;
        gHolds[{opened.st_dev, opened.st_ino}] = THold{::fcntl(fd.Get(), F_DUPFD_CLOEXEC, 0), 1, ::getpid()};
      } else {
        busy = true;
      }
    }
    if (busy) {
      if (mode == THoldMode::AtOnce || std::chrono::steady_clock::now() >= giveUp)
        throw EFOpenError(fileName, kHeldByAnotherRun);
      ::usleep(20000);
      continue;
    }
    FRead.Device = opened.st_dev;
    FRead.Index = opened.st_ino;
    FHandle = fd.Release();
    return;
  }
}

void THeldFile::Release() {
  if (FHandle == -1) return;
  ::close(static_cast<int>(FHandle));
  FHandle = -1;
  const std::lock_guard<std::mutex> lock(gHoldsMutex);
  const auto held = gHolds.find({static_cast<dev_t>(FRead.Device), static_cast<ino_t>(FRead.Index)});
  if (held == gHolds.end() || held->second.Owner != ::getpid() || --held->second.Count > 0) return;
  ::close(held->second.Fd);
  gHolds.erase(held);
}

namespace {

int64_t Nanoseconds(const struct timespec& time) { return int64_t{time.tv_sec} * 1000000000 + time.tv_nsec; }

// What a held file notes of a state of its file (THeldFile::TStamp, which
// only its members name): which file of which disk, its size, the times of
// its last write and of its last change.
template <typename TStamp>
TStamp StampOf(const struct stat& st) {
  return TStamp{st.st_dev, st.st_ino, static_cast<uint64_t>(st.st_size), Nanoseconds(st.st_mtim),
                Nanoseconds(st.st_ctim)};
}

}  // namespace

TBytes THeldFile::Read() {
  const int fd = static_cast<int>(FHandle);
  if (::lseek(fd, 0, SEEK_SET) != 0) throw EReadError::CannotRead(FFileName, std::strerror(errno));
  TBytes bytes = ReadAll(fd, FFileName);
  struct stat st;
  if (::fstat(fd, &st) != 0) throw EReadError::CannotRead(FFileName, std::strerror(errno));
  FRead = StampOf<TStamp>(st);
  return bytes;
}

namespace {

// The size from which a file is mapped rather than read.
constexpr off_t kMappedFrom = 64 * 1024;

}  // namespace

TFileBytes THeldFile::Map() {
  const int fd = static_cast<int>(FHandle);
  struct stat st;
  if (::fstat(fd, &st) != 0) throw EReadError::CannotRead(FFileName, std::strerror(errno));
  // A small file costs less to copy than to map and unmap.
  const std::optional<TMappedFile> mapped =
      st.st_size >= kMappedFrom ? MapFileGuarded(fd, static_cast<size_t>(st.st_size)) : std::nullopt;
  if (!mapped) return TFileBytes(Read());
  FRead = StampOf<TStamp>(st);
  TFileBytes bytes;
  bytes.FBytes = mapped->Bytes;
  bytes.FMapping = mapped->Slot;
  return bytes;
}

void TFileBytes::Release() {
  if (FMapping >= 0) UnmapFileGuarded(FMapping);
  FMapping = -1;
  FBytes = TByteSpan();
}

bool TFileBytes::Torn() const { return FMapping >= 0 && MappedFileTorn(FMapping); }

bool THeldFile::Unchanged() const {
  struct stat st;
  if (::stat(FTarget.c_str(), &st) != 0) return false;
  return StampOf<TStamp>(st) == FRead;
}

namespace {

// From this many files on, a set is flushed with one syncfs per file system
// rather than one fsync per file: syncfs also writes what other programs
// left unwritten on that file system, which costs more than a few fsyncs.
constexpr size_t kSyncWholeFileSystemFrom = 8;

// Flushes the temporary files of Items to disk. Raises EWriteError, naming
// the file a temporary file stands for, when the system reports that it
// could not.
void FlushTemporaries(const std::vector<TReplaceSet::TItem>& items, size_t from) {
  auto failure = [](const TReplaceSet::TItem& item) { return EWriteError(item.FileName, std::strerror(errno)); };
#ifdef __linux__
  if (items.size() - from >= kSyncWholeFileSystemFrom) {
    std::vector<dev_t> synced;
    for (size_t i = from; i < items.size(); ++i) {
      struct stat st;
      if (::stat(items[i].TempName.c_str(), &st) != 0) throw failure(items[i]);
      if (std::find(synced.begin(), synced.end(), st.st_dev) != synced.end()) continue;
      TFd fd(::open(items[i].TempName.c_str(), O_RDONLY | O_CLOEXEC));
      if (!fd.Valid() || ::syncfs(fd.Get()) != 0) throw failure(items[i]);
      synced.push_back(st.st_dev);
    }
    return;
  }
#endif
  for (size_t i = from; i < items.size(); ++i) {
    TFd fd(::open(items[i].TempName.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.Valid() || ::fsync(fd.Get()) != 0) throw failure(items[i]);
  }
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

void TReplaceSet::Stage(const std::string& fileName, const std::string& heldTarget, const TPiecedBytes& bytes,
                        THeldFile&& held, TByteSpan read) {
  try {
    CheckInterrupt();
    if (FileFaults().AtStep) FileFaults().AtStep(TReplaceStep::Stage, FItems.size());
    if (FileFaults().BeforeReplace) FileFaults().BeforeReplace(fileName);
    const std::string target = held.Held() ? heldTarget : ResolveLinks(fileName);
    struct stat original {};
    bool existed = false;
    {
      struct stat st;
      existed = ::stat(target.c_str(), &st) == 0;
    }
    if (const auto problem = ReplaceProblem(target, &original)) throw EFCreateError(fileName, *problem);

    if (held.Held()) {
      if (!held.Unchanged()) throw EFileChanged(fileName);
    } else if (existed) {
      // Another program holding the file keeps it as it is.
      TFd probe(::open(target.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
      if (probe.Valid() && ::flock(probe.Get(), LOCK_EX | LOCK_NB) != 0) throw EFCreateError(fileName, kInUse);
    }

    const std::filesystem::path targetPath(target);
    const std::string dir = DirectoryOf(target);
    std::string tempName =
        (targetPath.parent_path() / ("." + TempStem(targetPath.filename().string(), NameMaxOf(dir)) + ".orv-XXXXXX"))
            .string();
    TFd fd(::mkostemp(tempName.data(), O_CLOEXEC));
    if (!fd.Valid()) throw EFCreateError(fileName, std::strerror(errno));
    const TSourceFile source{static_cast<int>(held.FHandle), held.Held() ? read : TByteSpan()};
    FItems.push_back(TItem{fileName, target, tempName, std::move(held)});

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
    if (!WriteAll(fd.Get(), bytes, source) || fd.Close() != 0) {
      // New bytes that are views of a mapped file which another program
      // cut short meanwhile cannot be read.
      if (errno == EFAULT) throw EFileChanged(fileName);
      throw EWriteError(fileName, std::strerror(errno));
    }
  } catch (...) {
    Abandon();
  }
}

void TReplaceSet::Commit() {
  if (FDone == FItems.size()) return;
  try {
    if (FileFaults().AtStep) FileFaults().AtStep(TReplaceStep::Flush, FDone);
    if (!FileFaults().SkipSync) FlushTemporaries(FItems, FDone);
    // The last moment at which the run can still stop with every file as it
    // was: from here on the renames, once begun, finish.
    CheckUnchanged(FDone);
    CheckInterrupt();
  } catch (...) {
    Abandon();
  }
  const size_t first = FDone;
  for (; FDone < FItems.size(); ++FDone) {
    const TItem& item = FItems[FDone];
    if (FileFaults().AtStep) FileFaults().AtStep(TReplaceStep::Rename, FDone);
    if (!RenameOver(item)) {
      const std::string problem = std::strerror(errno);
      if (!FileFaults().SkipSync) FlushDirectories(FItems, FDone);
      try {
        throw EFCreateError(item.FileName, problem);
      } catch (...) {
        Abandon();
      }
    }
  }
  if (!FileFaults().SkipSync && FDone > first) FlushDirectories(FItems, FDone);
  LetGoReplaced(first);
  if (FileFaults().AtStep) FileFaults().AtStep(TReplaceStep::Done, FDone);
}

std::string GetCurrentDir() {
  std::error_code ec;
  std::string dir = std::filesystem::current_path(ec).string();
  return dir;
}

size_t NameMaxOf(const std::string& directory) {
  const long nameMax = ::pathconf(directory.empty() ? "." : directory.c_str(), _PC_NAME_MAX);
  return nameMax > 0 ? static_cast<size_t>(nameMax) : 255;
}

bool RemoveFile(const std::string& fileName) { return ::unlink(fileName.c_str()) == 0; }

bool FileExists(const std::string& fileName) {
  std::error_code ec;
  return std::filesystem::is_regular_file(fileName, ec);
}

bool DirectoryExists(const std::string& dirName) {
  std::error_code ec;
  return std::filesystem::is_directory(dirName, ec);
}

}  // namespace orv
