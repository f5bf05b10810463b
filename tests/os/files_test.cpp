/*
 * Checks how files are read, created, replaced and held, looking both at the error raised and at
 * what is left on the disk afterwards. Each test works in its own temporary directory. Write and
 * rename failures come from TFaultyDisk, whose faults are set just before the operation and
 * cleared before the files are read back. Cases that depend on permissions run through
 * RunUnprivileged, whose callback answers with a number, zero for success. The tests of THeldFile
 * keep a file open while it is cut short, or while it is asked for under another name or by
 * another process.
 */
#include "os/files.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cstdio>
#endif

#include "base/errors.h"
#include "faulty_disk.h"
#include "test_support.h"

namespace orv {
namespace {

using test::AsBytes;
using test::AsString;
using test::ReadBytes;
using test::TDiskFaults;
using test::TFaultyDisk;
using test::TTempDir;
using test::WriteBytes;
using testing::StartsWith;

TEST(ReadOrCreateFileTest, ReadsAnExistingFileWhole) {
  TTempDir dir;
  // The length is given because a string built from the bare literal would stop at the zero byte:
  // 6 characters, the zero and the "x" make 8. Reading must not stop there either.
  WriteBytes(dir / "a.lng", std::string("LF2.00\0x", 8));
  TFileContent content = ReadOrCreateFile(dir / "a.lng");
  EXPECT_TRUE(content.Existed);
  EXPECT_EQ(content.Bytes, AsBytes(std::string("LF2.00\0x", 8)));
}

TEST(ReadOrCreateFileTest, CreatesAMissingFileEmpty) {
  TTempDir dir;
  TFileContent content = ReadOrCreateFile(dir / "new.lng");
  EXPECT_FALSE(content.Existed);
  EXPECT_TRUE(content.Bytes.empty());
  EXPECT_TRUE(FileExists(dir / "new.lng"));
}

TEST(ReadOrCreateFileTest, RefusesWhatCanNeitherBeOpenedNorCreated) {
  TTempDir dir;
  std::filesystem::create_directory(dir / "Old.lng");
  try {
    ReadOrCreateFile(dir / "Old.lng");
    // FAIL() records the failure and returns from the test; it throws nothing that the catch below
    // could mistake for the expected error.
    FAIL();
  } catch (const EFCreateError& e) {
    // Only the start is compared, since the reason after the last colon is worded by the platform.
    EXPECT_THAT(e.Message(), StartsWith("Cannot create file " + (dir / "Old.lng") + ": "));
  }
  // A missing file is created, but a missing directory above it is not: the same call then raises
  // the creation error.
  EXPECT_THROW(ReadOrCreateFile(dir / "missing/x.lng"), EFCreateError);
}

TEST(ReadOrCreateFileTest, ReadOnlyFileIsRefusedAndNotEmptied) {
  TTempDir dir;
  const std::string path = dir / "ro.lng";
  WriteBytes(path, "old bytes");
  ::chmod(path.c_str(), 0444);
  // Mode 0444 does not stop root, so the attempt is made without privileges; otherwise the file
  // would open when the tests run as root. The callback gives 1 when no error came and 0 when the
  // expected one did.
  int result = test::RunUnprivileged([&] {
    try {
      ReadOrCreateFile(path);
      return 1;
    } catch (const EFCreateError&) {
      return 0;
    }
  });
  EXPECT_EQ(result, 0);
  // Creating a file commonly truncates it, so a failed open that falls back to creation could lose
  // the content. The bytes are read again to show that the refusal came first.
  EXPECT_EQ(ReadBytes(path), AsBytes("old bytes"));
}

TEST(ReadFileWholeTest, MissingFileCannotBeOpened) {
  TTempDir dir;
  try {
    ReadFileWhole(dir / "Main.dfm");
    FAIL();
  } catch (const EFOpenError& e) {
    EXPECT_THAT(e.Message(), StartsWith("Cannot open file " + (dir / "Main.dfm") + ": "));
  }
  // On POSIX a directory can be opened for reading without an error, so a successful open alone
  // does not show that there is a file to read.
  std::filesystem::create_directory(dir / "Sub.dfm");
  EXPECT_THROW(ReadFileWhole(dir / "Sub.dfm"), EFOpenError);
}

TEST(CheckPresentTest, RefusesWhatHasNothingBehindIt) {
#ifdef _WIN32
  GTEST_SKIP() << "symbolic links need a privilege on Windows";
#endif
  TTempDir dir;
  WriteBytes(dir / "a.lng", "old");
  std::filesystem::create_symlink("a.lng", dir / "link.lng");
  // The target is never made, so the link has an entry in the directory but no file behind it. The
  // message is expected to quote the target as the link stores it, relative, not as a full path.
  std::filesystem::create_symlink("gone/b.lng", dir / "ghost.lng");
  struct Case {
    const char* name;
    const char* file;
    std::string message;  // empty: present
  } cases[] = {
      {"file", "a.lng", ""},
      {"link to a file", "link.lng", ""},
      {"missing", "none.lng", "Cannot open file " + (dir / "none.lng") + ": No such file or directory"},
      {"dangling link", "ghost.lng",
       "Cannot open file " + (dir / "ghost.lng") + ": it is a link to gone/b.lng, which does not exist"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string message;
    try {
      CheckPresent(dir / c.file);
    } catch (const EFOpenError& e) {
      message = e.Message();
    }
    EXPECT_EQ(message, c.message);
  }
  // A check for presence must not create what it looks for: "none.lng" does not appear in the
  // listing.
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"a.lng", "ghost.lng", "link.lng"}));
}

TEST(ReplaceFileTest, ReplacesAndCreates) {
  TTempDir dir;
  WriteBytes(dir / "a.dfm", "old");
  ReplaceFile(dir / "a.dfm", AsBytes("new content"));
  EXPECT_EQ(ReadBytes(dir / "a.dfm"), AsBytes("new content"));
  // Empty content is a valid replacement and still makes the file, here with zero bytes.
  ReplaceFile(dir / "b.dfm", AsBytes(""));
  EXPECT_TRUE(ReadBytes(dir / "b.dfm").empty());
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"a.dfm", "b.dfm"}));
}

TEST(ReplaceFileTest, KeepsPermissionsAndFollowsLinks) {
#ifdef _WIN32
  GTEST_SKIP() << "POSIX permissions and symbolic links (files_win32_test.cpp has the Windows side)";
#endif
  TTempDir dir;
  WriteBytes(dir / "real.lng", "old");
  ::chmod((dir / "real.lng").c_str(), 0640);
  std::filesystem::create_symlink("real.lng", dir / "link.lng");
  ReplaceFile(dir / "link.lng", AsBytes("new"));
  // Renaming a new file onto the link's own path would turn the link into a plain file and leave
  // the old bytes in "real.lng". The link has to be followed first, so that the rename lands on
  // its target.
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.lng"));
  EXPECT_EQ(ReadBytes(dir / "real.lng"), AsBytes("new"));
  struct stat st;
  ASSERT_EQ(::stat((dir / "real.lng").c_str(), &st), 0);
  // The mask drops the file type bits of st_mode and keeps the permission bits. The replacement is
  // a new file, so it has 0640 only if the mode was carried over from the old one.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"link.lng", "real.lng"}));
}

TEST(ReplaceFileTest, FailuresLeaveTheOriginalAndNoTemporaryFile) {
  TFaultyDisk disk;
  struct Case {
    const char* name;
    TDiskFaults faults;
    bool createError;  // EFCreateError, else EWriteError
  } cases[] = {
      {"write fails at once", {.FailWriteAfter = 0}, false},
      {"write fails part way", {.FailWriteAfter = 5}, false},
      {"rename fails", {.FailRenameAfter = 0}, true},
  };
  for (const auto& c : cases) {
    TTempDir dir;
    WriteBytes(dir / "a.lng", "the original bytes");
    // The whole struct is assigned, so a fault that a row does not name goes back to its default
    // and none carries over from the row before.
    disk.Faults() = c.faults;
    if (c.createError) {
      EXPECT_THROW(ReplaceFile(dir / "a.lng", AsBytes("a much longer new content")), EFCreateError) << c.name;
    } else {
      EXPECT_THROW(ReplaceFile(dir / "a.lng", AsBytes("a much longer new content")), EWriteError) << c.name;
    }
    disk.Faults() = {};
    // The new text has 25 bytes and the old one 18, and they differ early on, so a partial write
    // made in place would show here.
    EXPECT_EQ(ReadBytes(dir / "a.lng"), AsBytes("the original bytes")) << c.name;
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"a.lng"}) << c.name;
  }
}

TEST(ReplaceFileTest, RefusesWhatCannotBeWritten) {
  TTempDir dir;
  std::filesystem::create_directory(dir / "Old.lng");
  EXPECT_THROW(ReplaceFile(dir / "Old.lng", AsBytes("x")), EFCreateError);
  // CheckReplaceable has to agree with ReplaceFile, so that a caller can learn of the refusal
  // before there is anything to write.
  EXPECT_THROW(CheckReplaceable(dir / "Old.lng"), EFCreateError);
  EXPECT_THROW(ReplaceFile(dir / "missing/a.lng", AsBytes("x")), EFCreateError);

  WriteBytes(dir / "ro.lng", "kept");
  ::chmod((dir / "ro.lng").c_str(), 0444);
  std::vector<std::string> refused = {dir / "ro.lng"};
#ifndef _WIN32
  // Windows has no directory that refuses new files by its mode.
  std::filesystem::create_directory(dir / "rodir");
  // Written before the directory loses its write permission. Replacing it needs a new file beside
  // the old one, which mode 0555 denies to an ordinary user, whatever the mode of the file itself.
  WriteBytes(dir / "rodir/a.lng", "kept too");
  ::chmod((dir / "rodir").c_str(), 0555);
  refused.push_back(dir / "rodir/a.lng");
#endif
  int result = test::RunUnprivileged([&] {
    int failures = 0;
    // Each path can add two failures: one if CheckReplaceable lets it pass, one if ReplaceFile
    // succeeds or its message does not name the path. With two paths the count runs from 0 to 4.
    for (const std::string& path : refused) {
      try {
        CheckReplaceable(path);
        ++failures;
      } catch (const EFCreateError&) {
      }
      try {
        ReplaceFile(path, AsBytes("x"));
        ++failures;
      } catch (const EFCreateError& e) {
        if (!e.Message().starts_with("Cannot create file " + path + ": ")) ++failures;
      }
    }
    return failures;
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(ReadBytes(dir / "ro.lng"), AsBytes("kept"));
#ifndef _WIN32
  EXPECT_EQ(ReadBytes(dir / "rodir/a.lng"), AsBytes("kept too"));
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"Old.lng", "ro.lng", "rodir"}));
#else
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"Old.lng", "ro.lng"}));
#endif
}

#ifndef _WIN32

// What a test does to a file to see why it fails (files_win32_test.cpp has
// the Windows side).
enum class TFileOperation { Replace, CheckReplaceable, ReadOrCreate, ReadWhole };

// The message of the error the operation raises, "no error" when it does not.
std::string MessageOf(TFileOperation operation, const std::string& path) {
  // Catching the common base lets one table hold the messages of open, create and write errors
  // together.
  try {
    switch (operation) {
      case TFileOperation::Replace:
        ReplaceFile(path, AsBytes("new bytes"));
        break;
      case TFileOperation::CheckReplaceable:
        CheckReplaceable(path);
        break;
      case TFileOperation::ReadOrCreate:
        ReadOrCreateFile(path);
        break;
      case TFileOperation::ReadWhole:
        ReadFileWhole(path);
        break;
    }
  } catch (const Exception& e) {
    return e.Message();
  }
  return "no error";
}

// The reason follows the platform's text; the system's own failures are
// told in its words (strerror). A replacement names the user's file, never
// the temporary file that stands for it.
TEST(FileErrorsTest, TheMessageSaysWhy) {
  TFaultyDisk disk;
  using enum TFileOperation;
  struct Case {
    const char* Name;
    TFileOperation Operation;
    const char* File;  // in a directory that holds ro.lng (read-only), a.lng, rodir/ (read-only), dir.lng/
                       // and the FIFO fifo.lng
    TDiskFaults Faults;
    bool Held;            // another program holds a lock on the file
    std::string Message;  // "{}" stands for the file's path
  } cases[] = {
      {"read-only file", Replace, "ro.lng", {}, false, "Cannot create file {}: it is read-only"},
      {"read-only file, checked", CheckReplaceable, "ro.lng", {}, false, "Cannot create file {}: it is read-only"},
      {"read-only file, loaded", ReadOrCreate, "ro.lng", {}, false, "Cannot create file {}: Permission denied"},
      {"read-only directory",
       Replace,
       "rodir/a.lng",
       {},
       false,
       "Cannot create file {}: its directory: Permission denied"},
      {"missing directory", Replace, "gone/a.lng", {}, false, "Cannot create file {}: its directory does not exist"},
      {"missing directory, loaded",
       ReadOrCreate,
       "gone/a.lng",
       {},
       false,
       "Cannot create file {}: No such file or directory"},
      {"missing file, read", ReadWhole, "none.dfm", {}, false, "Cannot open file {}: No such file or directory"},
      {"directory in the way", Replace, "dir.lng", {}, false, "Cannot create file {}: it is a directory"},
      {"directory in the way, read", ReadWhole, "dir.lng", {}, false, "Cannot open file {}: it is a directory"},
      // A FIFO with no writer would hold an open that waits for one forever.
      {"FIFO, read", ReadWhole, "fifo.lng", {}, false, "Cannot open file {}: it is not a regular file"},
      {"FIFO, loaded", ReadOrCreate, "fifo.lng", {}, false, "Cannot create file {}: it is not a regular file"},
      {"FIFO, replaced", Replace, "fifo.lng", {}, false, "Cannot create file {}: it is not a regular file"},
      {"file in use", Replace, "a.lng", {}, true, "Cannot create file {}: it is in use by another program"},
      {"file in use, read", ReadWhole, "a.lng", {}, true, "Cannot open file {}: it is in use by another program"},
      {"full disk", Replace, "a.lng", {.FailWriteAfter = 3}, false, "Stream write error: {}: No space left on device"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Each row gets a fresh set of files, so whatever one operation did cannot change the outcome
    // of the next.
    TTempDir dir;
    WriteBytes(dir / "a.lng", "old");
    ::chmod((dir / "a.lng").c_str(), 0666);  // writable by the unprivileged user too
    WriteBytes(dir / "ro.lng", "old");
    ::chmod((dir / "ro.lng").c_str(), 0444);
    // The directory stays empty: the row for "rodir/a.lng" asks for a new file there, and the
    // directory's mode is what refuses it.
    std::filesystem::create_directory(dir / "rodir");
    ::chmod((dir / "rodir").c_str(), 0555);
    std::filesystem::create_directory(dir / "dir.lng");
    ASSERT_EQ(::mkfifo((dir / "fifo.lng").c_str(), 0666), 0);
    ::chmod((dir / "fifo.lng").c_str(), 0666);
    const std::string path = dir / c.File;
    // A lock by flock needs no right to write, so opening for reading is enough. The value -1
    // marks the rows in which nothing holds the file.
    const int holder = c.Held ? ::open(path.c_str(), O_RDONLY | O_CLOEXEC) : -1;
    if (c.Held) {
      // The lock belongs to this opening of the file, so a separate open in the child conflicts
      // with it even though the child comes from this process. LOCK_NB makes a lock that cannot be
      // had fail at once instead of waiting.
      ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
    }
    std::string expected = c.Message;
    // The 2 is the length of "{}". Each message in the table must contain it: without it find
    // gives npos, and replace throws out_of_range.
    expected.replace(expected.find("{}"), 2, path);

    disk.Faults() = c.Faults;
    const int result = test::RunUnprivileged([&] {
      ::alarm(10);  // a hang ends the child, and the case fails
      // The messages are compared inside the callback because only a number comes back from it; a
      // wrong text is printed there, or it would be lost.
      const std::string message = MessageOf(c.Operation, path);
      if (message == expected) return 0;
      std::fprintf(stderr, "%s: the message is \"%s\"\n", c.Name, message.c_str());
      return 1;
    });
    disk.Faults() = {};
    if (holder >= 0) ::close(holder);
    EXPECT_EQ(result, 0) << "expected \"" << expected << '"';
    // No row may change "a.lng", not even the full disk one, whose write breaks off part way. The
    // listing below also shows that no temporary file stayed behind.
    EXPECT_EQ(ReadBytes(dir / "a.lng"), AsBytes("old"));
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"a.lng", "dir.lng", "fifo.lng", "ro.lng", "rodir"}));
  }
}

#endif  // !_WIN32

#ifndef _WIN32
// A mapped file that another program cuts short: what lay past its new end
// reads as zeros, and the reader is told, instead of the process ending.
TEST(HeldFileTest, AMappedFileCutShortReadsAsZerosAndIsTorn) {
  TTempDir dir;
  // That is 262154 bytes; the extra 10 make the file end inside a page instead of on a page
  // boundary.
  const std::string old(64 * 4096 + 10, 'x');  // large enough to be mapped
  WriteBytes(dir / "a.dfm", old);
  THeldFile held(dir / "a.dfm");
  const TFileBytes read = held.Map();
  EXPECT_EQ(AsString(read.Bytes()), old);
  EXPECT_FALSE(read.Torn());

  // With pages of 4096 bytes only the first one still has file behind it. The system itself gives
  // zeros for bytes 100 to 4095, but touching any later page raises a fault, which has to be
  // turned into zeros for the next line to finish.
  std::filesystem::resize_file(dir / "a.dfm", 100);
  const std::string seen = AsString(read.Bytes());
  EXPECT_EQ(seen.size(), old.size());
  EXPECT_EQ(seen.substr(0, 100), old.substr(0, 100));
  EXPECT_EQ(seen.find_first_not_of('\0', 100), std::string::npos);
  // Asked only after the bytes past the new end have been touched; before the cut the same call
  // answered false.
  EXPECT_TRUE(read.Torn());
  EXPECT_FALSE(held.Unchanged());
}

// A fault in any other mapping still ends the process as before.
TEST(HeldFileTest, AFaultOutsideTheMappedFilesStillEndsTheProcess) {
  TTempDir dir;
  WriteBytes(dir / "a.dfm", std::string(64 * 4096, 'a'));
  WriteBytes(dir / "other", std::string(3 * 4096, 'o'));
  // The fault is meant to end a process, so it is raised in a child and the parent judges by its
  // exit status.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const struct rlimit noCore {};
    ::setrlimit(RLIMIT_CORE, &noCore);  // the fault is meant: no core file
    // A held file is mapped first, so that the handling of faults in such files is in place when
    // the fault strikes a mapping that is not one of them.
    THeldFile held(dir / "a.dfm");
    const TFileBytes read = held.Map();
    const int fd = ::open((dir / "other").c_str(), O_RDONLY);
    // Volatile keeps the compiler from dropping the read below, whose value has no effect on the
    // exit code.
    auto* other = static_cast<volatile const char*>(::mmap(nullptr, 3 * 4096, PROT_READ, MAP_PRIVATE, fd, 0));
    // Cut to 10 bytes, the file backs only its first page, so offset 8192, in the third, faults.
    // Code 43 means that the cut itself failed and the test proved nothing.
    if (::ftruncate(::open((dir / "other").c_str(), O_WRONLY), 10) != 0) ::_exit(43);
    const char c = other[2 * 4096];
    ::_exit(42 + (c & 0));  // read on past the fault
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 43);
  // A child ended by a signal has not exited, so WIFEXITED is false; code 42 could only come from
  // running on past the read.
  EXPECT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 42) << "the child read on past the fault";
}
#endif

#ifndef _WIN32  // links need a privilege on Windows
// One file under two names in one run (a link to it beside it, a second
// hard link) is held once, not waited for by the run itself; the hold lasts
// until both are let go.
TEST(HeldFileTest, TwoNamesOfOneFileShareTheHold) {
  TFaultyDisk disk;
  // Bounds the wait for a file held elsewhere, so the refusal expected at the end comes after
  // about 50 milliseconds.
  disk.Faults().HoldWait = std::chrono::milliseconds(50);
  TTempDir dir;
  const std::string file = dir / "En.lng";
  WriteBytes(file, "bytes");
  std::filesystem::create_symlink("En.lng", dir / "Default.lng");
  std::filesystem::create_hard_link(file, dir / "Copy.lng");
  // Held through a pointer, like the hard link below, so that each can be let go in the middle of
  // the test while the others stay.
  auto first = std::make_unique<THeldFile>(file);
  THeldFile byLink(dir / "Default.lng");
  // Following links makes "Default.lng" lead to "En.lng", but a hard link is a full name of its
  // own. Only the identity of the file, not its path, shows that the two are one.
  auto byHardLink = std::make_unique<THeldFile>(dir / "Copy.lng");
  EXPECT_EQ(byLink.Read(), AsBytes("bytes"));
  EXPECT_EQ(byHardLink->Read(), AsBytes("bytes"));
  first.reset();
  byHardLink.reset();
  // Two of the three holders are gone, the first one among them, yet "byLink" still lives, so
  // another process must still be refused. A hold tied to the first opener would already have
  // ended.
  EXPECT_THAT(test::MessageInAnotherProcess([&] { THeldFile other(file); }), ::testing::HasSubstr("holds it"));
}
#endif

}  // namespace
}  // namespace orv
