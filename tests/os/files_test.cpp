#include "os/files.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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
#include "test_support.h"

namespace orv {
namespace {

using test::AsBytes;
using test::AsString;
using test::ReadBytes;
using test::TTempDir;
using test::WriteBytes;
using testing::StartsWith;

class FileFaultsGuard {
 public:
  ~FileFaultsGuard() { FileFaults() = TFileFaults(); }
};

TEST(ReadOrCreateFileTest, ReadsAnExistingFileWhole) {
  TTempDir dir;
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
    FAIL();
  } catch (const EFCreateError& e) {
    EXPECT_THAT(e.Message(), StartsWith("Cannot create file " + (dir / "Old.lng") + ": "));
  }
  EXPECT_THROW(ReadOrCreateFile(dir / "missing/x.lng"), EFCreateError);
}

TEST(ReadOrCreateFileTest, ReadOnlyFileIsRefusedAndNotEmptied) {
  TTempDir dir;
  const std::string path = dir / "ro.lng";
  WriteBytes(path, "old bytes");
  ::chmod(path.c_str(), 0444);
  int result = test::RunUnprivileged([&] {
    try {
      ReadOrCreateFile(path);
      return 1;
    } catch (const EFCreateError&) {
      return 0;
    }
  });
  EXPECT_EQ(result, 0);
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
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"a.lng", "ghost.lng", "link.lng"}));
}

TEST(ReplaceFileTest, ReplacesAndCreates) {
  TTempDir dir;
  WriteBytes(dir / "a.dfm", "old");
  ReplaceFile(dir / "a.dfm", AsBytes("new content"));
  EXPECT_EQ(ReadBytes(dir / "a.dfm"), AsBytes("new content"));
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
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.lng"));
  EXPECT_EQ(ReadBytes(dir / "real.lng"), AsBytes("new"));
  struct stat st;
  ASSERT_EQ(::stat((dir / "real.lng").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"link.lng", "real.lng"}));
}

TEST(ReplaceFileTest, FailuresLeaveTheOriginalAndNoTemporaryFile) {
  FileFaultsGuard guard;
  struct Case {
    const char* name;
    TFileFaults faults;
    bool createError;  // EFCreateError, else EWriteError
  } cases[] = {
      {"write fails at once", {.FailWriteAfter = 0}, false},
      {"write fails part way", {.FailWriteAfter = 5}, false},
      {"rename fails", {.FailRenameAfter = 0}, true},
  };
  for (const auto& c : cases) {
    TTempDir dir;
    WriteBytes(dir / "a.lng", "the original bytes");
    FileFaults() = c.faults;
    if (c.createError) {
      EXPECT_THROW(ReplaceFile(dir / "a.lng", AsBytes("a much longer new content")), EFCreateError) << c.name;
    } else {
      EXPECT_THROW(ReplaceFile(dir / "a.lng", AsBytes("a much longer new content")), EWriteError) << c.name;
    }
    FileFaults() = TFileFaults();
    EXPECT_EQ(ReadBytes(dir / "a.lng"), AsBytes("the original bytes")) << c.name;
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"a.lng"}) << c.name;
  }
}

TEST(ReplaceFileTest, RefusesWhatCannotBeWritten) {
  TTempDir dir;
  std::filesystem::create_directory(dir / "Old.lng");
  EXPECT_THROW(ReplaceFile(dir / "Old.lng", AsBytes("x")), EFCreateError);
  EXPECT_THROW(CheckReplaceable(dir / "Old.lng"), EFCreateError);
  EXPECT_THROW(ReplaceFile(dir / "missing/a.lng", AsBytes("x")), EFCreateError);

  WriteBytes(dir / "ro.lng", "kept");
  ::chmod((dir / "ro.lng").c_str(), 0444);
  std::vector<std::string> refused = {dir / "ro.lng"};
#ifndef _WIN32
  // Windows has no directory that refuses new files by its mode.
  std::filesystem::create_directory(dir / "rodir");
  WriteBytes(dir / "rodir/a.lng", "kept too");
  ::chmod((dir / "rodir").c_str(), 0555);
  refused.push_back(dir / "rodir/a.lng");
#endif
  int result = test::RunUnprivileged([&] {
    int failures = 0;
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
  FileFaultsGuard guard;
  using enum TFileOperation;
  struct Case {
    const char* Name;
    TFileOperation Operation;
    const char* File;  // in a directory that holds ro.lng (read-only), a.lng, rodir/ (read-only), dir.lng/
                       // and the FIFO fifo.lng
    TFileFaults Faults;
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
    TTempDir dir;
    WriteBytes(dir / "a.lng", "old");
    ::chmod((dir / "a.lng").c_str(), 0666);  // writable by the unprivileged user too
    WriteBytes(dir / "ro.lng", "old");
    ::chmod((dir / "ro.lng").c_str(), 0444);
    std::filesystem::create_directory(dir / "rodir");
    ::chmod((dir / "rodir").c_str(), 0555);
    std::filesystem::create_directory(dir / "dir.lng");
    ASSERT_EQ(::mkfifo((dir / "fifo.lng").c_str(), 0666), 0);
    ::chmod((dir / "fifo.lng").c_str(), 0666);
    const std::string path = dir / c.File;
    const int holder = c.Held ? ::open(path.c_str(), O_RDONLY | O_CLOEXEC) : -1;
    if (c.Held) {
      ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
    }
    std::string expected = c.Message;
    expected.replace(expected.find("{}"), 2, path);

    FileFaults() = c.Faults;
    const int result = test::RunUnprivileged([&] {
      ::alarm(10);  // a hang ends the child, and the case fails
      const std::string message = MessageOf(c.Operation, path);
      if (message == expected) return 0;
      std::fprintf(stderr, "%s: the message is \"%s\"\n", c.Name, message.c_str());
      return 1;
    });
    FileFaults() = TFileFaults();
    if (holder >= 0) ::close(holder);
    EXPECT_EQ(result, 0) << "expected \"" << expected << '"';
    EXPECT_EQ(ReadBytes(dir / "a.lng"), AsBytes("old"));
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"a.lng", "dir.lng", "fifo.lng", "ro.lng", "rodir"}));
  }
}

#endif  // !_WIN32

// Three files replaced as one set, and what each fault leaves of them.
TEST(ReplaceSetTest, AllOrNothingUpToTheRenames) {
  FileFaultsGuard guard;
  const std::vector<std::string> names = {"a.lng", "b.dfm", "c.dfm"};
  struct Case {
    const char* name;
    TFileFaults faults;
    const char* error;  // the beginning of the message, "" for none
    size_t done;        // files replaced afterwards
  } cases[] = {
      {"no fault", {}, "", 3},
      {"the disk fills while the second file is written", {.FailWriteAfter = 12}, "Stream write error: {b.dfm}: ", 0},
      {"the second rename fails", {.FailRenameAfter = 1}, "Cannot create file {b.dfm}: ", 1},
      {"the first rename fails", {.FailRenameAfter = 0}, "Cannot create file {a.lng}: ", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TTempDir dir;
    for (const std::string& name : names) WriteBytes(dir / name, "old " + name);
    std::string message;
    TReplaceSet set;
    try {
      // The second file's new bytes are longer than the first's.
      FileFaults() = c.faults;
      set.Add(dir / "a.lng", AsBytes("new a"));
      set.Add(dir / "b.dfm", AsBytes("the new bytes of b"));
      set.Add(dir / "c.dfm", AsBytes("new c"));
      set.Commit();
    } catch (const Exception& e) {
      message = e.Message();
    }
    FileFaults() = TFileFaults();
    std::string expected = c.error;
    for (const std::string& name : names) {
      const std::string braced = "{" + name + "}";
      if (const size_t at = expected.find(braced); at != std::string::npos)
        expected.replace(at, braced.size(), dir / name);
    }
    if (expected.empty()) {
      EXPECT_EQ(message, "");
    } else {
      EXPECT_THAT(message, StartsWith(expected));
    }
    const std::vector<std::string> newBytes = {"new a", "the new bytes of b", "new c"};
    for (size_t i = 0; i < names.size(); ++i) {
      EXPECT_EQ(ReadBytes(dir / names[i]), AsBytes(i < c.done ? newBytes[i] : "old " + names[i])) << names[i];
    }
    EXPECT_EQ(dir.Entries(), names) << "a temporary file is left";
  }
}

TEST(ReplaceSetTest, NothingIsReplacedWithoutCommit) {
  TTempDir dir;
  WriteBytes(dir / "a.lng", "old");
  {
    TReplaceSet set;
    set.Add(dir / "a.lng", AsBytes("new"));
    EXPECT_EQ(set.Count(), 1u);
  }
  EXPECT_EQ(ReadBytes(dir / "a.lng"), AsBytes("old"));
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"a.lng"});
}

// A file that another program changes or removes after it was read is not
// replaced, and neither is any other file of the set.
// Holds FileName and reads it, as a run does.
THeldFile HoldAndRead(const std::string& fileName) {
  THeldFile held(fileName);
  held.Read();
  return held;
}

TEST(ReplaceSetTest, RefusesAFileThatChangedSinceItWasRead) {
  FileFaultsGuard guard;
  struct Case {
    const char* name;
    std::function<void(const std::string&)> change;  // applied to b.dfm
  } cases[] = {
      {"moved away", [](const std::string& f) { std::filesystem::rename(f, f + ".moved"); }},
#ifndef _WIN32
      // Windows lets no other program write a held file, nor replace it; one
      // that removes it there only marks it, and Wine hides even the mark.
      {"removed", [](const std::string& f) { std::filesystem::remove(f); }},
      {"rewritten", [](const std::string& f) { WriteBytes(f, "other bytes"); }},
      {"rewritten, same size", [](const std::string& f) { WriteBytes(f, "old c"); }},
      {"grown by a byte", [](const std::string& f) { WriteBytes(f, "old b."); }},
      {"emptied", [](const std::string& f) { WriteBytes(f, ""); }},
      // An editor that saves to a new file and renames it over the old one.
      {"replaced by a copy of itself",
       [](const std::string& f) {
         WriteBytes(f + ".new", "old b");
         std::filesystem::rename(f + ".new", f);
       }},
#endif
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TTempDir dir;
    WriteBytes(dir / "a.lng", "old a");
    WriteBytes(dir / "b.dfm", "old b");
    FileFaults().BeforeReplace = [&](const std::string& fileName) {
      if (fileName == dir / "b.dfm") c.change(fileName);
    };
    TReplaceSet set;
    set.Add(HoldAndRead(dir / "a.lng"), AsBytes("new a"));
    try {
      set.Add(HoldAndRead(dir / "b.dfm"), AsBytes("new b"));
      ADD_FAILURE() << "no error";
    } catch (const EFileChanged& e) {
      EXPECT_EQ(e.Message(), dir / "b.dfm" + " has changed since it was read; nothing was written");
    }
    FileFaults() = TFileFaults();
    set.Commit();
    EXPECT_EQ(ReadBytes(dir / "a.lng"), AsBytes("old a"));
    EXPECT_EQ(set.Done(), 0u);
  }
  // Unchanged, the file is replaced.
  TTempDir dir;
  WriteBytes(dir / "b.dfm", "old b");
  TReplaceSet set;
  set.Add(HoldAndRead(dir / "b.dfm"), AsBytes("new b"));
  set.Commit();
  EXPECT_EQ(ReadBytes(dir / "b.dfm"), AsBytes("new b"));
}

// New bytes in pieces, some of them views of what was read from the file:
// those are copied from the file itself, the rest written; a full disk
// anywhere among them leaves the file as it was.
TEST(ReplaceSetTest, WritesPiecesAndCopiesTheViewsFromTheFile) {
  FileFaultsGuard guard;
  std::string old(300000, '\0');
  for (size_t i = 0; i < old.size(); ++i) old[i] = static_cast<char>(i * 7 + i / 251);
  const std::string expected = "NEW" + old.substr(1000, 199000) + "mid" + old.substr(250000) + "end";
  struct Case {
    const char* name;
    int64_t failAfter;  // -1: no fault
  } cases[] = {
      {"no fault", -1},
      {"full at once", 0},
      {"full in the first own bytes", 2},
      {"full in the first view", 100000},
      {"full between the pieces", 199003},
      {"full in the second own bytes", 199004},
      {"full in the last view", 220000},
      {"full at the last byte", static_cast<int64_t>(expected.size()) - 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TTempDir dir;
    WriteBytes(dir / "a.dfm", old);
    THeldFile held(dir / "a.dfm");
    const TFileBytes read = held.Map();
    ASSERT_EQ(AsString(read.Bytes()), old);
    TPiecedBytes bytes(AsBytes("NEW"));
    bytes.AppendView(read.Bytes().subspan(1000, 199000));
    AppendBytes(bytes.Own(), "mid", 3);
    bytes.AppendView(read.Bytes().subspan(250000));
    AppendBytes(bytes.Own(), "end", 3);

    FileFaults().FailWriteAfter = c.failAfter;
    TReplaceSet set;
    if (c.failAfter >= 0) {
      EXPECT_THROW(set.Add(std::move(held), bytes, read.Bytes()), EWriteError);
      EXPECT_EQ(dir.Entries(), std::vector<std::string>{"a.dfm"});
      EXPECT_EQ(AsString(ReadBytes(dir / "a.dfm")), old);
      continue;
    }
    set.Add(std::move(held), bytes, read.Bytes());
    set.Commit();
    EXPECT_EQ(AsString(ReadBytes(dir / "a.dfm")), expected);
  }
}

#ifndef _WIN32
// A mapped file that another program cuts short: what lay past its new end
// reads as zeros, and the reader is told, instead of the process ending.
TEST(HeldFileTest, AMappedFileCutShortReadsAsZerosAndIsTorn) {
  TTempDir dir;
  const std::string old(64 * 4096 + 10, 'x');  // large enough to be mapped
  WriteBytes(dir / "a.dfm", old);
  THeldFile held(dir / "a.dfm");
  const TFileBytes read = held.Map();
  EXPECT_EQ(AsString(read.Bytes()), old);
  EXPECT_FALSE(read.Torn());

  std::filesystem::resize_file(dir / "a.dfm", 100);
  const std::string seen = AsString(read.Bytes());
  EXPECT_EQ(seen.size(), old.size());
  EXPECT_EQ(seen.substr(0, 100), old.substr(0, 100));
  EXPECT_EQ(seen.find_first_not_of('\0', 100), std::string::npos);
  EXPECT_TRUE(read.Torn());
  EXPECT_FALSE(held.Unchanged());
}

// A fault in any other mapping still ends the process as before.
TEST(HeldFileTest, AFaultOutsideTheMappedFilesStillEndsTheProcess) {
  TTempDir dir;
  WriteBytes(dir / "a.dfm", std::string(64 * 4096, 'a'));
  WriteBytes(dir / "other", std::string(3 * 4096, 'o'));
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const struct rlimit noCore {};
    ::setrlimit(RLIMIT_CORE, &noCore);  // the fault is meant: no core file
    THeldFile held(dir / "a.dfm");
    const TFileBytes read = held.Map();
    const int fd = ::open((dir / "other").c_str(), O_RDONLY);
    auto* other = static_cast<volatile const char*>(::mmap(nullptr, 3 * 4096, PROT_READ, MAP_PRIVATE, fd, 0));
    if (::ftruncate(::open((dir / "other").c_str(), O_WRONLY), 10) != 0) ::_exit(43);
    const char c = other[2 * 4096];
    ::_exit(42 + (c & 0));  // read on past the fault
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 43);
  EXPECT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 42) << "the child read on past the fault";
}
#endif

// Just before the renames every held file is checked once more: a change
// made after its new bytes were staged stops the set before any rename.
TEST(ReplaceSetTest, ChecksEveryFileOnceMoreBeforeTheRenames) {
  FileFaultsGuard guard;
  TTempDir dir;
  WriteBytes(dir / "a.lng", "old a");
  WriteBytes(dir / "b.dfm", "old b");
  TReplaceSet set;
  set.Add(HoldAndRead(dir / "a.lng"), AsBytes("new a"));
  set.Add(HoldAndRead(dir / "b.dfm"), AsBytes("new b"));
  FileFaults().AtStep = [&](TReplaceStep step, size_t) {
    if (step == TReplaceStep::Flush) std::filesystem::rename(dir / "b.dfm", dir / "b.dfm.moved");
  };
  try {
    set.Commit();
    ADD_FAILURE() << "no error";
  } catch (const EFileChanged& e) {
    EXPECT_EQ(e.Message(), dir / "b.dfm" + " has changed since it was read; nothing was written");
  }
  EXPECT_EQ(set.Done(), 0u);
  EXPECT_EQ(ReadBytes(dir / "a.lng"), AsBytes("old a"));
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"a.lng", "b.dfm.moved"})) << "a temporary file was left behind";
}

// What another run of the program meets when it would hold FileName now:
// "" when it holds it, else the message of its failure. Another run is
// another process (within one process a file held twice is held once).
std::string HoldInAnotherRun(const std::string& fileName) {
#ifdef _WIN32
  // Windows shares no hold within a process: this process stands in.
  try {
    THeldFile other(fileName);
    return "";
  } catch (const EFOpenError& e) {
    return e.Message();
  }
#else
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0) return "no pipe";
  const pid_t child = ::fork();
  if (child == 0) {
    std::string message;
    try {
      THeldFile other(fileName);
    } catch (const EFOpenError& e) {
      message = e.Message();
    }
    const ssize_t written = ::write(pipeEnds[1], message.data(), message.size());
    ::_exit(written == static_cast<ssize_t>(message.size()) ? 0 : 1);
  }
  ::close(pipeEnds[1]);
  std::string message;
  char chunk[256];
  for (ssize_t n; (n = ::read(pipeEnds[0], chunk, sizeof chunk)) > 0;) message.append(chunk, static_cast<size_t>(n));
  ::close(pipeEnds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  return message;
#endif
}

// A held file is another run's to replace: a second run waits a moment and
// then gives up with a message that says so. Once the first has replaced
// it, the file can be held again, and it is then the new file that is held.
TEST(HeldFileTest, KeepsASecondRunOut) {
  FileFaultsGuard guard;
  FileFaults().HoldWaitMs = 50;
  TTempDir dir;
  const std::string file = dir / "En.lng";
  WriteBytes(file, "old");
  {
    THeldFile first(file);
    first.Read();
    const std::string refused = HoldInAnotherRun(file);
    EXPECT_THAT(refused, ::testing::StartsWith("Cannot open file " + file + ": another run of the convertor"));
    EXPECT_THAT(refused, ::testing::HasSubstr("holds it"));
    TReplaceSet set;
    set.Add(std::move(first), AsBytes("new"));
    set.Commit();
  }
  EXPECT_EQ(HoldInAnotherRun(file), "");
  THeldFile again(file);
  EXPECT_EQ(again.Read(), AsBytes("new"));
}

#ifndef _WIN32  // links need a privilege on Windows
// One file under two names in one run (a link to it beside it, a second
// hard link) is held once, not waited for by the run itself; the hold lasts
// until both are let go.
TEST(HeldFileTest, TwoNamesOfOneFileShareTheHold) {
  FileFaultsGuard guard;
  FileFaults().HoldWaitMs = 50;
  TTempDir dir;
  const std::string file = dir / "En.lng";
  WriteBytes(file, "bytes");
  std::filesystem::create_symlink("En.lng", dir / "Default.lng");
  std::filesystem::create_hard_link(file, dir / "Copy.lng");
  auto first = std::make_unique<THeldFile>(file);
  THeldFile byLink(dir / "Default.lng");
  auto byHardLink = std::make_unique<THeldFile>(dir / "Copy.lng");
  EXPECT_EQ(byLink.Read(), AsBytes("bytes"));
  EXPECT_EQ(byHardLink->Read(), AsBytes("bytes"));
  first.reset();
  byHardLink.reset();
  EXPECT_THAT(HoldInAnotherRun(file), ::testing::HasSubstr("holds it"));
}
#endif

// A temporary name stays within the file system's limit however long the
// name of its file is; a name in UTF-8 is cut between two characters.
TEST(TempStemTest, KeepsTheTemporaryNameWithinTheLimit) {
  struct Case {
    const char* name;
    std::string fileName;
    std::string stem;
  } cases[] = {
      {"short", "En.lng", "En.lng"},
      {"255 bytes", std::string(251, 'x') + ".lng", std::string(241, 'x')},
      {"UTF-8, cut before a character", std::string(250, 'a') + "\xC3\xA9.lng", std::string(241, 'a')},
      {"UTF-8, a character not split",
       "a" +
           [] {
             std::string e;
             for (int i = 0; i < 125; ++i) e += "\xC3\xA9";
             return e;
           }() +
           ".lng",
       "a" +
           [] {
             std::string e;
             for (int i = 0; i < 120; ++i) e += "\xC3\xA9";
             return e;
           }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TempStem(c.fileName, 255), c.stem);
    EXPECT_LE(1 + c.stem.size() + std::string(".orv-12345678").size(), 255u);
  }
}

// What a run that could not finish left behind is removed by the next: the
// temporary files of the files of the directory, unless another run holds
// their file (and so is still writing them). Nothing else is touched.
TEST(LeftTemporariesTest, RemovesOnlyTheTemporaryFilesOfARunThatIsOver) {
  TTempDir dir;
  std::vector<std::string> files = {"En.lng", "De.lng", "notes.txt"};
  std::vector<std::string> leftBehind = {".En.lng.orv-a1B2c3", ".notes.txt.orv-000000"};
#ifndef _WIN32  // the ANSI file functions of Windows take no path this long
  const std::string longName = std::string(251, 'x') + ".lng";
  files.push_back(longName);
  leftBehind.push_back("." + TempStem(longName, NameMaxOf(dir.Path())) + ".orv-a1B2c3");
#endif
  for (const std::string& name : files) WriteBytes(dir / name, "kept");
  const std::vector<std::string> others = {
      ".De.lng.orv-Zz9Yy8",      // De.lng is held: its run is still at work
      ".Gone.lng.orv-a1B2c3",    // stands for no file here
      ".En.lng.orv-abc",         // not the pattern: too short a suffix
      ".En.lng.orv-a1B2c3.bak",  // nor this
      "En.lng.orv-a1B2c3",       // nor this: no leading dot
  };
  for (const std::string& name : leftBehind) WriteBytes(dir / name, "left");
  for (const std::string& name : others) WriteBytes(dir / name, "other");

  const THeldFile held(dir / "De.lng");
  std::vector<std::string> removed = RemoveLeftTemporaries(dir.Path() + "/");
  std::sort(removed.begin(), removed.end());
  std::vector<std::string> expected = leftBehind;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(removed, expected);
  for (const std::string& name : others) EXPECT_TRUE(std::filesystem::exists(dir / name)) << name;
  for (const std::string& name : files) EXPECT_EQ(ReadBytes(dir / name), AsBytes("kept")) << name;
}

}  // namespace
}  // namespace orv
