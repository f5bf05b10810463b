// Files on POSIX systems. The loaders' open rule (no sharing) is an
// exclusive flock, and so is a hold; replace_set_posix.cpp replaces them.

#include "os/files_posix.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/xattr.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "base/errors.h"
#include "os/disk.h"
#include "os/file_map.h"
#include "os/files.h"

namespace orv {

namespace posix {

std::string NotAFile(const struct stat& st) {
  return S_ISDIR(st.st_mode) ? "it is a directory" : "it is not a regular file";
}

TFd OpenDirectory(const std::string& path, int flags) {
  const std::string whole = path.empty() ? std::string(".") : path;
  if (whole.size() < PATH_MAX) return TFd(::open(whole.c_str(), flags | O_DIRECTORY | O_CLOEXEC));
  // Too long to be taken whole: part by part, each relative to the last.
  TFd at(::open(whole[0] == '/' ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
  size_t begin = 0;
  while (at.Valid()) {
    while (begin < whole.size() && whole[begin] == '/') ++begin;
    const size_t end = std::min(whole.find('/', begin), whole.size());
    size_t next = end;
    while (next < whole.size() && whole[next] == '/') ++next;
    const bool last = next == whole.size();
    const std::string part = begin < end ? whole.substr(begin, end - begin) : std::string(".");
    at = TFd(::openat(at.Get(), part.c_str(), (last ? flags : O_PATH) | O_DIRECTORY | O_CLOEXEC));
    if (last) break;
    begin = next;
  }
  return at;
}

TAt::TAt(const std::string& path) {
  if (path.size() < PATH_MAX) {
    FName = path.empty() ? std::string(".") : path;
    return;
  }
  FOwned = OpenDirectory(DirectoryOf(path), O_PATH);
  FDir = FOwned.Valid() ? FOwned.Get() : -1;
  FName = EntryOf(path);
}

std::string EntryOf(const std::string& path) {
  const size_t delim = path.rfind('/');
  const std::string name = delim == std::string::npos ? path : path.substr(delim + 1);
  return name.empty() ? std::string(".") : name;
}

std::string ResolveLinks(const std::string& fileName) {
  namespace fs = std::filesystem;
  fs::path path(fileName);
  for (int hops = 0; hops < 40; ++hops) {
    const TAt at(path.string());
    struct stat st;
    if (!at.Valid() || ::fstatat(at.Dir(), at.Name(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(st.st_mode))
      return path.string();
    std::string target(static_cast<size_t>(st.st_size > 0 ? st.st_size : PATH_MAX) + 1, '\0');
    const ssize_t length = ::readlinkat(at.Dir(), at.Name(), target.data(), target.size());
    if (length < 0 || static_cast<size_t>(length) >= target.size()) return path.string();
    target.resize(static_cast<size_t>(length));
    const fs::path next(target);
    path = next.is_absolute() ? next : path.parent_path() / next;
  }
  return path.string();
}

std::string DirectoryOf(const std::string& path) {
  std::filesystem::path dir = std::filesystem::path(path).parent_path();
  return dir.empty() ? std::string(".") : dir.string();
}

TFd OpenDirectoryOf(const std::string& target, std::string& problem) {
  TFd dir = OpenDirectory(DirectoryOf(target));
  if (!dir.Valid())
    problem = errno == ENOENT ? std::string("its directory does not exist")
                              : std::string("its directory: ") + std::strerror(errno);
  return dir;
}

namespace {

// The attributes of the entry Name of the directory open as Dir (Name
// empty: the directory itself) that keep a rename from replacing it, as the
// system reports them; 0 where it cannot tell.
uint64_t AttributesOf(int dir, const char* name) {
  struct statx st;
  if (::statx(dir, name, *name ? 0 : AT_EMPTY_PATH, STATX_BASIC_STATS, &st) != 0) return 0;
  return st.stx_attributes & st.stx_attributes_mask &
         (STATX_ATTR_IMMUTABLE | STATX_ATTR_APPEND | STATX_ATTR_MOUNT_ROOT);
}

// Whether the process may give a file of its own the group Gid.
bool MayTakeGroup(gid_t gid) {
  if (::geteuid() == 0 || ::getegid() == gid) return true;
  const int count = ::getgroups(0, nullptr);
  std::vector<gid_t> groups(static_cast<size_t>(std::max(count, 0)));
  if (count <= 0 || ::getgroups(count, groups.data()) < 0) return false;
  return std::find(groups.begin(), groups.end(), gid) != groups.end();
}

}  // namespace

std::optional<std::string> ReplaceProblem(int dir, const std::string& name, struct stat* existing) {
  struct stat st;
  if (::fstatat(dir, name.c_str(), &st, 0) == 0) {
    if (!S_ISREG(st.st_mode)) return NotAFile(st);
    // A rename fails on each of these only when it is made, after others
    // may have been: they are found before anything is written.
    const uint64_t attributes = AttributesOf(dir, name.c_str());
    if (attributes & STATX_ATTR_IMMUTABLE) return "it is marked immutable";
    if (attributes & STATX_ATTR_APPEND) return "it is marked append-only";
    if (attributes & STATX_ATTR_MOUNT_ROOT) return "it is a mount point";
    if (::faccessat(dir, name.c_str(), W_OK, 0) != 0) return "it is read-only";
    struct stat directory;
    const bool knownDirectory = ::fstat(dir, &directory) == 0;
    if (knownDirectory && directory.st_dev != st.st_dev) return "it is a mount point";
    // In a sticky directory (mode 1777, as /tmp) only the owner of a file,
    // or of the directory, may replace it.
    const uid_t user = ::geteuid();
    if (knownDirectory && (directory.st_mode & S_ISVTX) && user != 0 && st.st_uid != user &&
        directory.st_uid != user)
      return "it belongs to another user in a directory where only a file's owner may replace it (sticky)";
    // A new file is the user's, in the user's group; the group is kept where
    // the user may give it, and where it may not and the group has rights of
    // its own the file would lose them.
    if (st.st_uid != user && !MayTakeGroup(st.st_gid) && ((st.st_mode >> 3) & 7) != (st.st_mode & 7))
      return "its group, which has rights of its own to it, cannot be kept: the user is not a member of it";
    if (existing) *existing = st;
  } else if (errno != ENOENT) {
    return std::strerror(errno);
  }
  const uint64_t dirAttributes = AttributesOf(dir, "");
  if (dirAttributes & STATX_ATTR_IMMUTABLE) return "its directory is marked immutable";
  if (dirAttributes & STATX_ATTR_APPEND) return "its directory is marked append-only";
  if (::faccessat(dir, ".", W_OK | X_OK, 0) == 0) return std::nullopt;
  if (errno == ENOENT) return "its directory does not exist";
  return std::string("its directory: ") + std::strerror(errno);
}

std::optional<std::string> KeepAttributes(int dir, const std::string& name, const std::string& original, int fd) {
  // Read through the file itself where it can be opened: its directory may
  // have moved, or its path be too long for the system.
  const TFd source(::openat(dir, name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  const auto list = [&](char* into, size_t size) {
    return source.Valid() ? ::flistxattr(source.Get(), into, size) : ::listxattr(original.c_str(), into, size);
  };
  const auto get = [&](const char* attribute, void* into, size_t size) {
    return source.Valid() ? ::fgetxattr(source.Get(), attribute, into, size)
                          : ::getxattr(original.c_str(), attribute, into, size);
  };
  std::vector<char> names(1024);
  ssize_t length;
  while ((length = list(names.data(), names.size())) < 0 && errno == ERANGE)
    names.resize(names.size() * 4);
  if (length < 0) {
    // A file system without attributes has none to keep.
    if (errno == ENOTSUP) return std::nullopt;
    return std::string("its extended attributes cannot be read: ") + std::strerror(errno);
  }
  std::vector<char> value;
  for (ssize_t at = 0; at < length;) {
    const std::string attribute(names.data() + at);
    at += static_cast<ssize_t>(attribute.size()) + 1;
    // The security label of a new file is the system's to set.
    if (attribute.rfind("security.", 0) == 0) continue;
    ssize_t size = get(attribute.c_str(), nullptr, 0);
    if (size >= 0) {
      value.resize(static_cast<size_t>(size));
      size = get(attribute.c_str(), value.data(), value.size());
    }
    if (size < 0 || ::fsetxattr(fd, attribute.c_str(), value.data(), static_cast<size_t>(size), 0) != 0)
      return (attribute == "system.posix_acl_access" ? std::string("its access control list")
                                                      : "its extended attribute " + attribute) +
             " cannot be kept: " + std::strerror(errno);
  }
  return std::nullopt;
}

}  // namespace posix

namespace {

using posix::kInUse;
using posix::NotAFile;
using posix::ReplaceProblem;
using posix::ResolveLinks;
using posix::TFd;

// Opens with the given flags and takes a lock: exclusive (no sharing) or
// shared. An invalid descriptor, with Problem saying why, when that fails.
// The open never waits: a FIFO named like a project file would otherwise
// hold the program until some other program opened its other end; it opens
// at once and is refused as no regular file. O_NONBLOCK does nothing to a
// regular file.
TFd OpenLocked(const std::string& fileName, int flags, int lock, std::string& problem) {
  const posix::TAt at(fileName);
  TFd fd(at.Valid() ? ::openat(at.Dir(), at.Name(), flags | O_NONBLOCK | O_CLOEXEC, 0666) : -1);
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
  const std::string target = ResolveLinks(fileName);
  std::string problem;
  const TFd dir = posix::OpenDirectoryOf(target, problem);
  if (!dir.Valid()) throw EFCreateError(fileName, problem);
  if (const auto found = ReplaceProblem(dir.Get(), posix::EntryOf(target), nullptr))
    throw EFCreateError(fileName, *found);
}

namespace {

// The directories this process holds, by device and inode, each with a
// descriptor of its own that keeps the lock. A hold of a file is a hold of
// its directory: a second file of a directory held, or the same file under
// another name, joins the hold instead of waiting for itself; the lock goes
// when the last hold in the directory does. So a run keeps one descriptor
// per directory, however many files it holds.
struct THold {
  int Fd;
  int Count;
  pid_t Owner;  // a child made by fork finds its parent's holds here, not its own
};
std::mutex gHoldsMutex;
std::map<std::pair<dev_t, ino_t>, THold> gHolds;

// Lets go of one hold of the directory Key.
void LetGoOfDirectory(std::pair<dev_t, ino_t> key) {
  const std::lock_guard<std::mutex> lock(gHoldsMutex);
  const auto held = gHolds.find(key);
  if (held == gHolds.end() || held->second.Owner != ::getpid() || --held->second.Count > 0) return;
  ::close(held->second.Fd);
  gHolds.erase(held);
}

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

THeldFile::THeldFile(const std::string& fileName, THoldMode mode)
    : FFileName(fileName), FTarget(ResolveLinks(fileName)), FEntry(posix::EntryOf(FTarget)) {
  const auto giveUp = std::chrono::steady_clock::now() + CurrentDisk().HoldWait();
  const std::string dirName = posix::DirectoryOf(FTarget);
  for (;;) {
    // The file is found in its directory, open first, and so is every later
    // look at it: a directory renamed meanwhile still holds it.
    TFd dir = posix::OpenDirectory(dirName);
    struct stat dirStat;
    if (!dir.Valid() || ::fstat(dir.Get(), &dirStat) != 0) throw EFOpenError(fileName, std::strerror(errno));
    TFd fd(::openat(dir.Get(), FEntry.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat opened;
    if (!fd.Valid() || ::fstat(fd.Get(), &opened) != 0) throw EFOpenError(fileName, std::strerror(errno));
    if (!S_ISREG(opened.st_mode)) throw EFOpenError(fileName, NotAFile(opened));
    const std::pair<dev_t, ino_t> key{dirStat.st_dev, dirStat.st_ino};
    bool busy = false;
    int held = -1;  // the descriptor that keeps the hold of the directory
    {
      const std::lock_guard<std::mutex> lock(gHoldsMutex);
      auto found = gHolds.find(key);
      if (found != gHolds.end() && found->second.Owner != ::getpid()) {
        gHolds.erase(found);
        found = gHolds.end();
      }
      if (found != gHolds.end() && mode == THoldMode::Share) {
        ++found->second.Count;
        held = found->second.Fd;
      } else if (found != gHolds.end()) {
        busy = true;
      } else if (::flock(dir.Get(), LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK) {
        // Held (or on a file system without locks, as good as held).
        held = dir.Release();
        gHolds[key] = THold{held, 1, ::getpid()};
      } else {
        busy = true;
      }
    }
    if (busy) {
      if (mode == THoldMode::AtOnce || std::chrono::steady_clock::now() >= giveUp)
        throw EFileHeld(fileName, EFileHeld::THolder::Hold);
      ::usleep(20000);
      continue;
    }
    // The process that held the directory before may have replaced the
    // file meanwhile: the hold counts only on the file the name still names.
    struct stat named;
    if (::fstatat(held, FEntry.c_str(), &named, 0) != 0 || named.st_dev != opened.st_dev ||
        named.st_ino != opened.st_ino) {
      LetGoOfDirectory(key);
      continue;
    }
    // What the file is as it is held: a reading that fails part way (for
    // want of memory) leaves it noted as it was, not as changed.
    FRead = StampOf<TStamp>(opened);
    FLinks = static_cast<uint32_t>(opened.st_nlink);
    FHold = {static_cast<uint64_t>(key.first), static_cast<uint64_t>(key.second)};
    FDirectory = held;
    FHeld = true;
    FHandle = fd.Release();
    return;
  }
}

void THeldFile::Release() {
  CloseFile();
  if (FPinned != nullptr) ::munmap(FPinned, 1);
  FPinned = nullptr;
  if (!FHeld) return;
  FHeld = false;
  FDirectory = -1;
  LetGoOfDirectory({static_cast<dev_t>(FHold.first), static_cast<ino_t>(FHold.second)});
}

void THeldFile::CloseFile() {
  if (FHandle != -1) ::close(static_cast<int>(FHandle));
  FHandle = -1;
}

void THeldFile::Pin() {
  if (FPinned != nullptr || FRead.Size == 0) return;
  void* page = ::mmap(nullptr, 1, PROT_READ, MAP_PRIVATE, static_cast<int>(OpenedFile()), 0);
  if (page != MAP_FAILED) FPinned = page;
}

intptr_t THeldFile::OpenedFile() {
  if (FHandle != -1) return FHandle;
  // Closed once read: opened again, and only while it is the file read.
  TFd fd(::openat(static_cast<int>(FDirectory), FEntry.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  struct stat st;
  if (!fd.Valid() || ::fstat(fd.Get(), &st) != 0) throw EReadError::CannotRead(FFileName, std::strerror(errno));
  if (st.st_dev != FRead.Device || st.st_ino != FRead.Index) throw EFileChanged(FFileName);
  FHandle = fd.Release();
  return FHandle;
}

TBytes THeldFile::Read() {
  const int fd = static_cast<int>(OpenedFile());
  if (::lseek(fd, 0, SEEK_SET) != 0) throw EReadError::CannotRead(FFileName, std::strerror(errno));
  TBytes bytes = ReadAll(fd, FFileName);
  struct stat st;
  if (::fstat(fd, &st) != 0) throw EReadError::CannotRead(FFileName, std::strerror(errno));
  FRead = StampOf<TStamp>(st);
  // Read whole: what is left to do with the file needs no descriptor.
  CloseFile();
  return bytes;
}

namespace {

// The size from which a file is mapped rather than read.
constexpr off_t kMappedFrom = 64 * 1024;

}  // namespace

TFileBytes THeldFile::Map() {
  const int fd = static_cast<int>(OpenedFile());
  struct stat st;
  if (::fstat(fd, &st) != 0) throw EReadError::CannotRead(FFileName, std::strerror(errno));
  // A small file costs less to copy than to map and unmap.
  const std::optional<TMappedFile> mapped =
      st.st_size >= kMappedFrom ? MapFileGuarded(fd, static_cast<size_t>(st.st_size)) : std::nullopt;
  if (!mapped) return TFileBytes(Read());
  FRead = StampOf<TStamp>(st);
  // The mapping lasts without the descriptor.
  CloseFile();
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
  if (!FHeld || ::fstatat(static_cast<int>(FDirectory), FEntry.c_str(), &st, 0) != 0) return false;
  return StampOf<TStamp>(st) == FRead;
}

std::string GetCurrentDir() {
  std::error_code ec;
  std::string dir = std::filesystem::current_path(ec).string();
  return dir;
}

std::string FileIdentityOf(const std::string& fileName, uint64_t* size) {
  if (size) *size = 0;
  const posix::TAt at(fileName);
  struct stat st;
  if (!at.Valid() || ::fstatat(at.Dir(), at.Name(), &st, 0) != 0) return {};
  if (size) *size = static_cast<uint64_t>(st.st_size);
  return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
}

size_t NameMaxOf(const std::string& directory) {
  const TFd dir = posix::OpenDirectory(directory, O_PATH);
  const long nameMax = dir.Valid() ? ::fpathconf(dir.Get(), _PC_NAME_MAX) : -1;
  return nameMax > 0 ? static_cast<size_t>(nameMax) : 255;
}

bool RemoveFile(const std::string& fileName) {
  const posix::TAt at(fileName);
  return at.Valid() && ::unlinkat(at.Dir(), at.Name(), 0) == 0;
}

namespace {

// What the system says of the file FileName (links followed); false when
// there is nothing there it can tell of.
bool StatOf(const std::string& fileName, struct stat& st) {
  const posix::TAt at(fileName);
  return at.Valid() && ::fstatat(at.Dir(), at.Name(), &st, 0) == 0;
}

}  // namespace

bool FileExists(const std::string& fileName) {
  struct stat st;
  return StatOf(fileName, st) && S_ISREG(st.st_mode);
}

bool DirectoryExists(const std::string& dirName) {
  struct stat st;
  return StatOf(dirName, st) && S_ISDIR(st.st_mode);
}

namespace {

// The target of the link at At, as the link holds it.
std::string LinkText(const posix::TAt& at) {
  std::string text(PATH_MAX, '\0');
  for (;;) {
    const ssize_t length = ::readlinkat(at.Dir(), at.Name(), text.data(), text.size());
    if (length < 0) return std::string();
    if (static_cast<size_t>(length) < text.size()) {
      text.resize(static_cast<size_t>(length));
      return text;
    }
    text.resize(text.size() * 2);
  }
}

}  // namespace

std::optional<TLinkTarget> LinkTargetOf(const std::string& fileName) {
  const posix::TAt at(fileName);
  struct stat st;
  if (!at.Valid() || ::fstatat(at.Dir(), at.Name(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(st.st_mode))
    return std::nullopt;
  return TLinkTarget{RealDirectoryOf(posix::DirectoryOf(ResolveLinks(fileName))), LinkText(at)};
}

std::string RealDirectoryOf(const std::string& directory) {
  char* real = ::realpath(directory.empty() ? "." : directory.c_str(), nullptr);
  if (real == nullptr) return std::string();
  std::string result(real);
  std::free(real);
  return result;
}

void CheckPresent(const std::string& fileName) {
  const posix::TAt at(fileName);
  struct stat st;
  if (!at.Valid() || ::fstatat(at.Dir(), at.Name(), &st, AT_SYMLINK_NOFOLLOW) != 0)
    throw EFOpenError(fileName, std::strerror(errno));
  if (!S_ISLNK(st.st_mode) || ::fstatat(at.Dir(), at.Name(), &st, 0) == 0) return;
  if (errno != ENOENT) throw EFOpenError(fileName, std::strerror(errno));
  throw EFOpenError(fileName, "it is a link to " + LinkText(at) + ", which does not exist");
}

}  // namespace orv
