// The system's disk on Windows: WriteFile for the bytes of a temporary
// file, FlushFileBuffers for the flush, MoveFileExA written through.

#include <algorithm>
#include <cstdint>

#include "os/disk.h"
#include "os/files_win32.h"
#include "os/windows_api.h"

namespace orv {

namespace {

using win32::THandle;

// The most written with one call.
constexpr size_t kWriteAtOnce = 1 << 20;

// The time a held file is waited for before a hold gives up.
constexpr std::chrono::milliseconds kHoldWait{2000};

class TSystemDisk : public TDisk {
 public:
  // The mapping and the system's copy between files are those of POSIX
  // systems: every piece is written.
  TSystemError WriteTemporary(const TTempFile& file, const TPiecedBytes& bytes) override {
    const HANDLE handle = reinterpret_cast<HANDLE>(file.Handle);
    for (const TByteSpan piece : bytes.Pieces()) {
      for (size_t done = 0; done < piece.size();) {
        const size_t want = std::min(piece.size() - done, kWriteAtOnce);
        DWORD wrote = 0;
        if (!WriteFile(handle, piece.data() + done, static_cast<DWORD>(want), &wrote, nullptr)) return GetLastError();
        if (wrote == 0) return ERROR_DISK_FULL;
        done += wrote;
      }
    }
    return 0;
  }

  // Each file is opened again to be flushed: its data are flushed whatever
  // handle they were written through.
  TSystemError FlushFiles(std::span<const TDiskFile> files, size_t& failed) override {
    for (failed = 0; failed < files.size(); ++failed) {
      THandle file(CreateFileA(files[failed].Name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
      if (!file.Valid() || !FlushFileBuffers(file.Get())) return GetLastError();
    }
    return 0;
  }

  // A move is written through (MOVEFILE_WRITE_THROUGH): its directory's
  // entry is on the disk when the move returns.
  void FlushDirectories(std::span<const intptr_t>) override {}

  // Tried again while another program holds the target for a moment.
  TSystemError RenameOver(const TDiskFile& from, const TDiskFile& to) override {
    for (int attempt = 0;; ++attempt) {
      if (MoveFileExA(from.Name.c_str(), to.Name.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return 0;
      const DWORD error = GetLastError();
      if (!win32::IsHeldError(error) || attempt == win32::kHeldRetries) return error;
      Sleep(win32::kHeldRetryMs);
    }
  }

  void BeforeReplace(const std::string&) override {}
  void AtStep(TReplaceStep, size_t) override {}
  std::chrono::milliseconds HoldWait() const override { return kHoldWait; }
};

}  // namespace

TSystemError DiskFullError() { return ERROR_DISK_FULL; }
TSystemError DiskIoError() { return ERROR_IO_DEVICE; }

TDisk& SystemDisk() {
  static TSystemDisk disk;
  return disk;
}

}  // namespace orv
