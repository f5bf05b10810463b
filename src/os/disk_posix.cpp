// The system's disk on POSIX systems: writev and copy_file_range for the
// bytes of a temporary file, fsync or syncfs for the flush, renameat; files
// are reached through their directories, open.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "os/disk.h"
#include "os/files_posix.h"

namespace orv {

namespace {

using posix::TFd;

// The pieces written with one call.
constexpr size_t kPiecesAtOnce = 64;

// Views of what was read from this size on are copied by the system from
// the file; smaller ones are written from memory with the pieces around
// them, one call for many rather than one for each.
constexpr size_t kCopiedFrom = 256 * 1024;

// From this many files on, a flush is one syncfs per file system rather
// than one fsync per file: syncfs also writes what other programs left
// unwritten on that file system, which costs more than a few fsyncs.
constexpr size_t kSyncWholeFileSystemFrom = 8;

// The time a held file is waited for before a hold gives up.
constexpr std::chrono::milliseconds kHoldWait{2000};

TSystemError LastError() { return static_cast<TSystemError>(errno); }

// Writes Pieces (no more than kPiecesAtOnce) in order; false, with errno
// set, when the system refuses.
bool WritePieces(int fd, std::span<const TByteSpan> pieces) {
  size_t piece = 0;   // the first piece not written whole
  size_t offset = 0;  // the bytes of it written
  while (piece < pieces.size()) {
    struct iovec io[kPiecesAtOnce];
    int count = 0;
    for (size_t i = piece, skip = offset; i < pieces.size(); ++i, skip = 0)
      io[count++] = iovec{const_cast<uint8_t*>(pieces[i].data() + skip), pieces[i].size() - skip};
    const ssize_t n = ::writev(fd, io, count);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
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

// Copies Piece, which lies at Offset in the file Source, to the file at Fd
// by the system, page cache to page cache; where the system cannot, it is
// written from the mapping. A file cut short meanwhile ends the copy early:
// that fails with EFAULT, as a write from its mapping would.
bool CopyPiece(int source, off_t offset, TByteSpan piece, int fd) {
  size_t done = 0;
  while (done < piece.size()) {
    off_t at = offset + static_cast<off_t>(done);
    const ssize_t n = ::copy_file_range(source, &at, fd, nullptr, piece.size() - done, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EOPNOTSUPP || errno == EINVAL)) {
      const TByteSpan rest[] = {piece.subspan(done)};
      return WritePieces(fd, rest);
    }
    if (n < 0) return false;
    if (n == 0) {
      errno = EFAULT;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

class TSystemDisk : public TDisk {
 public:
  TSystemError WriteTemporary(const TTempFile& file, const TPiecedBytes& bytes) override {
    const int fd = static_cast<int>(file.Handle);
    const auto offsetOf = [&](TByteSpan piece) -> std::optional<off_t> {
      if (file.Source < 0 || piece.size() < kCopiedFrom) return std::nullopt;
      const std::optional<size_t> offset = OffsetIn(file.Read, piece);
      if (!offset) return std::nullopt;
      return static_cast<off_t>(*offset);
    };
    // The large views of what was read are copied by the system; the rest
    // is written as many pieces at a time as one call takes.
    const std::vector<TByteSpan> pieces = bytes.Pieces();
    for (size_t i = 0; i < pieces.size();) {
      if (const std::optional<off_t> offset = offsetOf(pieces[i])) {
        if (!CopyPiece(static_cast<int>(file.Source), *offset, pieces[i], fd)) return LastError();
        ++i;
        continue;
      }
      size_t end = i + 1;
      while (end < pieces.size() && end - i < kPiecesAtOnce && !offsetOf(pieces[end])) ++end;
      if (!WritePieces(fd, std::span(pieces).subspan(i, end - i))) return LastError();
      i = end;
    }
#ifdef __linux__
    // The disk starts writing it now, while the run goes on with the next
    // files: the one flush of the set then finds little left to wait for.
    // Only a start: the flush is what says whether it is on the disk.
    ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
    return 0;
  }

  TSystemError FlushFiles(std::span<const TDiskFile> files, size_t& failed) override {
    const auto open = [](const TDiskFile& file) {
      return TFd(::openat(static_cast<int>(file.Directory), file.Name.c_str(), O_RDONLY | O_CLOEXEC));
    };
#ifdef __linux__
    if (files.size() >= kSyncWholeFileSystemFrom) {
      std::vector<dev_t> synced;
      for (failed = 0; failed < files.size(); ++failed) {
        struct stat st;
        const TDiskFile& file = files[failed];
        if (::fstatat(static_cast<int>(file.Directory), file.Name.c_str(), &st, 0) != 0) return LastError();
        if (std::find(synced.begin(), synced.end(), st.st_dev) != synced.end()) continue;
        const TFd fd = open(file);
        if (!fd.Valid() || ::syncfs(fd.Get()) != 0) return LastError();
        synced.push_back(st.st_dev);
      }
      return 0;
    }
#endif
    for (failed = 0; failed < files.size(); ++failed) {
      const TFd fd = open(files[failed]);
      if (!fd.Valid() || ::fsync(fd.Get()) != 0) return LastError();
    }
    return 0;
  }

  void FlushDirectories(std::span<const intptr_t> dirs) override {
    for (const intptr_t dir : dirs) ::fsync(static_cast<int>(dir));
  }

  TSystemError RenameOver(const TDiskFile& from, const TDiskFile& to) override {
    return ::renameat(static_cast<int>(from.Directory), from.Name.c_str(), static_cast<int>(to.Directory),
                      to.Name.c_str()) == 0
               ? 0
               : LastError();
  }

  void BeforeReplace(const std::string&) override {}
  void AtStep(TReplaceStep, size_t) override {}
  std::chrono::milliseconds HoldWait() const override { return kHoldWait; }
};

}  // namespace

TSystemError DiskFullError() { return ENOSPC; }
TSystemError DiskIoError() { return EIO; }

TDisk& SystemDisk() {
  static TSystemDisk disk;
  return disk;
}

}  // namespace orv
