#pragma once

// Files as the system uses them: read whole into memory, and replaced whole.
//
// Reading follows the open rules of the language file loaders: a file is
// opened for reading and writing with no sharing; when that fails it is
// created empty instead. Writing never truncates a user's file in place: the
// new bytes go to a fresh temporary file beside it, are flushed to disk, and
// the temporary file is renamed over the original, so that any failure leaves
// the original byte for byte as it was and no temporary file behind.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "base/bytes.h"
#include "base/errors.h"

namespace orv {

struct TFileContent {
  TBytes Bytes;
  bool Existed = false;  // false when the file had to be created
};

// The errors below say why after the platform's text, in this layer's words
// where it found the fault itself ("it is read-only", "it is a directory",
// "its directory does not exist", "it is in use by another program") and in
// the system's where the system refused (strerror, or the Windows system
// message): "Cannot create file L/En.lng: it is read-only". They name the
// file as the caller did, never a temporary file that stands for it.

// Opens FileName for reading and writing with no sharing and reads it whole.
// When it cannot be opened, for whatever reason, it is created empty; when
// that fails too, EFCreateError ("Cannot create file %s: <why>") is raised.
TFileContent ReadOrCreateFile(const std::string& fileName);

// Opens an existing file for reading with no sharing and reads it whole.
// Raises EFOpenError ("Cannot open file %s: <why>") when it cannot be opened.
TBytes ReadFileWhole(const std::string& fileName);

// Replaces the file FileName with Bytes, or creates it, atomically. A symbolic
// link is followed and stays a link; the original's permissions are kept.
// Raises EFCreateError when the target cannot be written (read-only, a
// directory, a missing directory, held by another program) and EWriteError
// ("Stream write error: %s: <why>") when writing the new bytes fails; either
// way the original is untouched.
void ReplaceFile(const std::string& fileName, TByteSpan bytes);
void ReplaceFile(const std::string& fileName, const TPiecedBytes& bytes);

// A file that is not the one a caller read and means to replace: another
// program changed it (or removed or replaced it) in between. FileName is
// the file as the caller named it; the message says no more than that
// ("L/En.lng is no longer the file that was read"), for a caller to tell
// the user in its own words what it left undone.
class EFileChanged : public Exception {
 public:
  explicit EFileChanged(const std::string& fileName)
      : EFileChanged(fileName, fileName + " is no longer the file that was read") {}
  EFileChanged(std::string fileName, std::string message)
      : Exception(std::move(message)), FFileName(std::move(fileName)) {}
  const std::string& FileName() const { return FFileName; }

 private:
  std::string FFileName;
};

// A file that a hold (THeldFile) found held by another, still after the
// wait: "Cannot open file L/En.lng: another process holds it". Holder says
// who may hold it, as far as the system tells; a caller that knows who
// holds files this way tells the user in its own words.
class EFileHeld : public EFOpenError {
 public:
  enum class THolder {
    // Another hold (POSIX systems: a lock, which holds alone take).
    Hold,
    // Another hold, or any program that has the file open without sharing
    // it (Windows, which does not tell them apart).
    AnyProgram,
  };
  EFileHeld(const std::string& fileName, THolder holder);
  const std::string& FileName() const { return FFileName; }
  THolder Holder() const { return FHolder; }

 private:
  std::string FFileName;
  THolder FHolder;
};

// The bytes of a held file as read (THeldFile::Map). On POSIX systems the
// file is mapped into memory rather than copied: what is only passed on
// (a form's pictures) then goes from the file to its new file without a
// copy of the process's own. Should another program cut the file short
// while it is mapped, what lay past its new end reads as zeros instead of
// ending the process, and Torn says so. Elsewhere the file is read into a
// buffer.
class TFileBytes {
 public:
  TFileBytes() = default;
  explicit TFileBytes(TBytes bytes) : FBuffer(std::move(bytes)), FBytes(FBuffer) {}
  TFileBytes(TFileBytes&& other) noexcept;
  TFileBytes& operator=(TFileBytes&& other) noexcept;
  TFileBytes(const TFileBytes&) = delete;
  TFileBytes& operator=(const TFileBytes&) = delete;
  ~TFileBytes();

  TByteSpan Bytes() const { return FBytes; }
  // Whether the file was cut short under the mapping.
  bool Torn() const;

 private:
  friend class THeldFile;
  void Release();

  TBytes FBuffer;
  TByteSpan FBytes;
  int FMapping = -1;  // which mapping, when the bytes are one (files_posix.cpp)
};

// A file that is read and is to be replaced, held from its reading until
// the set that replaces it is done with it (replace_set.h). A process that
// holds the files it reads this way keeps every other that does the same
// from reading or replacing them meanwhile: a second hold of a file waits
// a moment for it and then gives up. Other programs are not kept out; what
// they do is found by Unchanged.
//
// On POSIX systems a hold is an exclusive flock of the file's directory,
// taken once for all the files a process holds there, and the file's own
// descriptor is closed once it is read: the descriptors a run keeps do not
// grow with its files (a project of 20,000 forms converts under a limit of
// 256), and what is left to check is which file the name names, its size
// and its times (Unchanged). So a second process is kept out of the whole
// directory, not of the one file. On Windows a hold is a handle to the file
// that shares reading only, kept until the hold ends; handles are no limit
// there.
class THeldFile {
 public:
  // How a hold meets one that is there already. Share: another process's
  // is waited for a moment, and one of this process (the same file under
  // another name, or on POSIX systems another file of its directory) is
  // joined. AtOnce: any hold there already is another's, and none is
  // waited for.
  enum class THoldMode { Share, AtOnce };

  THeldFile() = default;
  // Opens the file behind FileName (links followed) and holds it. Raises
  // EFOpenError when it cannot be opened or is no regular file, and
  // EFileHeld when another holds it, still after waiting as long as the
  // disk in place says (disk.h). Opens and creates nothing else, and never
  // blocks on a FIFO.
  explicit THeldFile(const std::string& fileName, THoldMode mode = THoldMode::Share);
  THeldFile(THeldFile&& other) noexcept;
  THeldFile& operator=(THeldFile&& other) noexcept;
  THeldFile(const THeldFile&) = delete;
  THeldFile& operator=(const THeldFile&) = delete;
  ~THeldFile();

  // Reads the file whole and notes what it was then: which file of which
  // disk, its size and the time it was last written.
  TBytes Read();
  // The same, mapped where the platform allows (TFileBytes).
  TFileBytes Map();
  // Whether FileName still names the file that Read read, with the same
  // size and the same time of its last change.
  bool Unchanged() const;

  bool Held() const;
  // The names the file has, as it was held: more than one where it has hard
  // links, which keep the old bytes once it is replaced.
  uint32_t Links() const { return FLinks; }
  const std::string& FileName() const { return FFileName; }  // as the caller named it
  const std::string& Target() const { return FTarget; }      // the file behind the links

 private:
  // What tells one state of a file from another.
  struct TStamp {
    uint64_t Device = 0;
    uint64_t Index = 0;
    uint64_t Size = 0;
    int64_t Written = 0;
    int64_t Changed = 0;
    bool operator==(const TStamp&) const = default;
  };

  void Release();
  // POSIX systems: the descriptor of the file, opened again where it was
  // closed once read (EFileChanged when the name names another file now),
  // and closing it.
  intptr_t OpenedFile();
  void CloseFile();
  // POSIX systems: keeps the file's bytes on the disk, without a
  // descriptor, until the hold ends: a page of it stays mapped. A rename
  // over a file nothing keeps frees its old bytes there and then, each
  // waiting on the disk; these are freed once the renames are done, on
  // several threads (TReplaceSet). Nothing where it cannot be mapped.
  void Pin();
  friend class TReplaceSet;  // copies from the file itself

  std::string FFileName;
  std::string FTarget;
  std::string FEntry;     // POSIX systems: the name of Target in its directory
  intptr_t FHandle = -1;  // the platform's descriptor or handle
  TStamp FRead;
  uint32_t FLinks = 1;
  bool FHeld = false;
  void* FPinned = nullptr;  // POSIX systems: the page that Pin mapped
  std::pair<uint64_t, uint64_t> FHold;  // POSIX systems: the directory held, by device and inode
  // POSIX systems: the held directory, open for as long as the hold lasts
  // (the hold's own descriptor), and the file's name in it (FEntry): every
  // look at the file after its hold goes through them.
  intptr_t FDirectory = -1;
};

// Raises EFOpenError when FileName, found by a directory search, has nothing
// behind it to read: it is gone ("Cannot open file X: No such file or
// directory"), or it is a symbolic link whose target does not exist ("Cannot
// open file L/Ghost.lng: it is a link to ../Old/Ghost.lng, which does not
// exist", the target as the link holds it). Opens and creates nothing: a
// loader that creates a missing file would create the link's target.
void CheckPresent(const std::string& fileName);

// Where FileName leads when it is a symbolic link (a chain of them
// followed): the directory of the file behind it, absolute and free of
// links, and the target as the link itself holds it, to name it to the
// user. Nothing when FileName is no link; Directory is empty when the
// system cannot tell where the link leads.
struct TLinkTarget {
  std::string Directory;
  std::string Text;
};
std::optional<TLinkTarget> LinkTargetOf(const std::string& fileName);

// Directory made absolute and free of links (the system's realpath); empty
// when it cannot be.
std::string RealDirectoryOf(const std::string& directory);

// Raises EFCreateError when ReplaceFile would refuse FileName now because of
// the target itself (read-only, a directory, a directory that cannot be
// written). Writes nothing.
void CheckReplaceable(const std::string& fileName);

// Which file of which disk FileName names (links followed), as a text
// that is the same for every name of one file (a second hard link, the
// same folder reached through a bind mount) and differs between files;
// empty when the system cannot tell. Size, when given, receives the
// file's size in bytes then (0 when it cannot be told).
std::string FileIdentityOf(const std::string& fileName, uint64_t* size = nullptr);

// The longest name, in bytes, that the file system of Directory allows.
size_t NameMaxOf(const std::string& directory);

// Removes the file FileName; false when it cannot be removed (or is gone).
bool RemoveFile(const std::string& fileName);

// The current directory of the process, without a trailing separator (but
// for the root).
std::string GetCurrentDir();

bool FileExists(const std::string& fileName);
bool DirectoryExists(const std::string& dirName);

}  // namespace orv
