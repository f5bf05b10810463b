// Replace sets on POSIX systems: each temporary file made with mkostemp
// beside its target, with the target's permissions and owner; the set
// flushed at once, renamed, and the directories flushed after.

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "base/errors.h"
#include "os/files_posix.h"
#include "os/interrupts.h"
#include "os/replace_set.h"

namespace orv {

namespace {

using posix::DirectoryOf;
using posix::TFd;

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

}  // namespace orv
