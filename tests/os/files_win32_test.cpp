// Files on Windows: what another program holding a file does to the open
// rules and to a replacement, and the marks a replacement keeps.

#ifdef _WIN32

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "base/errors.h"
#include "os/files.h"
#include "faulty_disk.h"
#include "os/windows_api.h"
#include "test_support.h"

namespace orv {
namespace {

using test::AsBytes;
using test::ReadBytes;
using test::TTempDir;
using test::WriteBytes;

// Another program's handle on a file, opened with the given sharing.
class THolder {
 public:
  // OPEN_EXISTING means the file must be there before the holder is made. A failed open is only
  // recorded by the EXPECT; the object then exists without a handle.
  THolder(const std::string& path, DWORD share)
      : FHandle(
            CreateFileA(path.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {
    EXPECT_NE(FHandle, INVALID_HANDLE_VALUE) << path;
  }
  ~THolder() { Release(); }
  // Resetting the handle makes a second call do nothing, so the destructor can follow an explicit
  // release without closing the handle twice.
  void Release() {
    if (FHandle != INVALID_HANDLE_VALUE) CloseHandle(FHandle);
    FHandle = INVALID_HANDLE_VALUE;
  }

 private:
  HANDLE FHandle;
};

TEST(FilesWin32Test, AFileHeldByAnotherProgramIsRefusedAndKept) {
  // Asked of SystemErrorText when the test runs, so the comparison does not hang on how the system
  // words the error.
  const std::string sharing = SystemErrorText(ERROR_SHARING_VIOLATION);
  const std::string inUse = "it is in use by another program";
  struct Case {
    const char* name;
    // With 0 every further open for reading, writing or deleting fails while the holder lives.
    // FILE_SHARE_READ still admits a plain shared read, so the second case shows that
    // ReadOrCreateFile wants more than that.
    DWORD share;  // the holder's sharing
    std::function<void(const std::string&)> operation;
    bool openError;      // EFOpenError, else EFCreateError
    std::string reason;  // what the message says after the file name
  } cases[] = {
      {"loader's open, holder shares nothing", 0, [](const std::string& p) { ReadOrCreateFile(p); }, false, sharing},
      {"loader's open, holder shares reading", FILE_SHARE_READ, [](const std::string& p) { ReadOrCreateFile(p); },
       false, sharing},
      {"form file read, holder shares nothing", 0, [](const std::string& p) { ReadFileWhole(p); }, true, sharing},
      {"replacement, holder shares nothing", 0, [](const std::string& p) { ReplaceFile(p, AsBytes("new")); }, false,
       inUse},
      {"replacement, holder shares all but deleting", FILE_SHARE_READ | FILE_SHARE_WRITE,
       [](const std::string& p) { ReplaceFile(p, AsBytes("new")); }, false, inUse},
  };
  for (const Case& c : cases) {
    TTempDir dir;
    const std::string path = dir / "held.lng";
    WriteBytes(path, "the original bytes");
    {
      // The inner block closes the holder's handle before the file is read back below; a holder
      // that shares nothing would refuse that read too.
      THolder holder(path, c.share);
      try {
        c.operation(path);
        ADD_FAILURE() << c.name << ": not refused";
      } catch (const EFOpenError& e) {
        // Which handler is reached tells the kind of error, and the flag tells whether it was the
        // expected one. An exception of another type is caught by neither and fails the test.
        EXPECT_TRUE(c.openError) << c.name;
        EXPECT_EQ(e.Message(), "Cannot open file " + path + ": " + c.reason) << c.name;
      } catch (const EFCreateError& e) {
        EXPECT_FALSE(c.openError) << c.name;
        EXPECT_EQ(e.Message(), "Cannot create file " + path + ": " + c.reason) << c.name;
      }
    }
    EXPECT_EQ(ReadBytes(path), AsBytes("the original bytes")) << c.name;
    // The exact list also shows that a refused replacement leaves no temporary file beside the
    // original.
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"held.lng"}) << c.name;
  }
}

// The reason follows the platform's text; the system's own failures are
// told in its words (the system message). A replacement names the user's
// file, never the temporary file that stands for it.
TEST(FilesWin32Test, TheMessageSaysWhy) {
  test::TFaultyDisk disk;
  struct Case {
    const char* name;
    const char* file;  // in a directory that holds ro.lng (read-only), a.lng and dir.lng/
    std::function<void(const std::string&)> operation;
    // Bytes that may be written before the disk reports itself full; -1 means no fault. The full
    // disk case allows 1, so the three bytes of "new" cannot all be written.
    int64_t failWriteAfter;
    std::string message;  // "{}" stands for the file's path
  } cases[] = {
      {"read-only file", "ro.lng", [](const std::string& p) { ReplaceFile(p, AsBytes("new")); }, -1,
       "Cannot create file {}: it is read-only"},
      {"read-only file, loaded", "ro.lng", [](const std::string& p) { ReadOrCreateFile(p); }, -1,
       "Cannot create file {}: it is read-only"},
      {"missing directory", "gone\\a.lng", [](const std::string& p) { ReplaceFile(p, AsBytes("new")); }, -1,
       "Cannot create file {}: its directory does not exist"},
      {"directory in the way", "dir.lng", [](const std::string& p) { ReplaceFile(p, AsBytes("new")); }, -1,
       "Cannot create file {}: it is a directory"},
      {"missing file, read", "none.dfm", [](const std::string& p) { ReadFileWhole(p); }, -1,
       "Cannot open file {}: " + SystemErrorText(ERROR_FILE_NOT_FOUND)},
      {"full disk", "a.lng", [](const std::string& p) { ReplaceFile(p, AsBytes("new")); }, 1,
       "Stream write error: {}: " + SystemErrorText(ERROR_DISK_FULL)},
  };
  for (const Case& c : cases) {
    TTempDir dir;
    WriteBytes(dir / "a.lng", "old");
    WriteBytes(dir / "ro.lng", "old");
    ASSERT_TRUE(SetFileAttributesA((dir / "ro.lng").c_str(), FILE_ATTRIBUTE_READONLY));
    ASSERT_TRUE(CreateDirectoryA((dir / "dir.lng").c_str(), nullptr));
    const std::string path = dir / c.file;
    std::string expected = c.message;
    // Puts the path in place of the two characters of the mark, so "Cannot create file {}: it is
    // read-only" names the ro.lng of this case's own directory. Each message must contain the
    // mark: without it find gives npos and replace throws.
    expected.replace(expected.find("{}"), 2, path);
    // Set only after the fixture files are written, since the fault is meant for the operation and
    // not for the set-up.
    disk.Faults().FailWriteAfter = c.failWriteAfter;
    try {
      c.operation(path);
      ADD_FAILURE() << c.name << ": no error";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), expected) << c.name;
    }
    // The disk object outlives the case, so the fault is taken back here before the next case
    // writes its files.
    disk.Faults() = {};
    // Windows does not delete a file marked read-only, so the mark is taken off before the
    // directory is done with.
    SetFileAttributesA((dir / "ro.lng").c_str(), FILE_ATTRIBUTE_NORMAL);
    // In the full disk case this is the file being replaced: the failed write must not have
    // reached it.
    EXPECT_EQ(ReadBytes(dir / "a.lng"), AsBytes("old")) << c.name;
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"a.lng", "dir.lng", "ro.lng"})) << c.name;
  }
}

// The file is held with no sharing for 200 ms while the main thread calls in. The first attempt to
// open or replace it can meet the holder, so the calls pass only if they keep trying until the
// release.
TEST(FilesWin32Test, ABriefHoldIsWaitedFor) {
  TTempDir dir;
  const std::string path = dir / "a.lng";
  WriteBytes(path, "old");
  {
    THolder holder(path, 0);
    // The thread refers to the holder of this block, so it must be joined before the block ends.
    // The join also puts its release ahead of the destructor's, as THolder has no lock.
    std::thread release([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      holder.Release();
    });
    // The macro catches an exception and records it, so the join below is still reached;
    // destroying a thread that was not joined would end the program.
    EXPECT_NO_THROW(ReplaceFile(path, AsBytes("new")));
    release.join();
  }
  EXPECT_EQ(ReadBytes(path), AsBytes("new"));
  {
    THolder holder(path, 0);
    std::thread release([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      holder.Release();
    });
    // Declared outside the macro so that the result can be checked after the join. If the call
    // throws, it keeps its initial value.
    TFileContent content;
    EXPECT_NO_THROW(content = ReadOrCreateFile(path));
    release.join();
    // The loader waited for the file that was there, with the bytes of the first half, and did not
    // report a new one.
    EXPECT_TRUE(content.Existed);
    EXPECT_EQ(content.Bytes, AsBytes("new"));
  }
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"a.lng"});
}

TEST(FilesWin32Test, AReplacementKeepsTheHiddenAndSystemMarks) {
  TTempDir dir;
  const std::string path = dir / "a.lng";
  WriteBytes(path, "old");
  ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
  ReplaceFile(path, AsBytes("new"));
  const DWORD attributes = GetFileAttributesA(path.c_str());
  // The mask leaves out marks the system may set by itself, such as the archive mark. Read-only is
  // in the mask but not in the expected value, so a replacement that added it would fail here.
  EXPECT_EQ(attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_READONLY),
            static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
  SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(ReadBytes(path), AsBytes("new"));

  // There is no b.lng yet, so ReplaceFile creates it and has no marks to carry over.
  ReplaceFile(dir / "b.lng", AsBytes("created"));
  // For a missing file GetFileAttributesA returns a value with all bits set, so this comparison
  // fails as well if nothing was created.
  EXPECT_EQ(GetFileAttributesA((dir / "b.lng").c_str()) & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY), 0u);
}

// Windows opens NUL like a file, so the refusal has to come from the functions themselves. Each
// reports it with the same exception type as for a held file.
TEST(FilesWin32Test, DevicesAreNoFiles) {
  EXPECT_THROW(ReadFileWhole("NUL"), EFOpenError);
  EXPECT_THROW(ReadOrCreateFile("NUL"), EFCreateError);
}

TEST(FilesWin32Test, CurrentDirectoryAndExistence) {
  TTempDir dir;
  // The current directory belongs to the whole process, so it is saved here and put back below for
  // the tests that run afterwards.
  const std::string saved = GetCurrentDir();
  ASSERT_TRUE(SetCurrentDirectoryA(dir.Path().c_str()));
  char expected[MAX_PATH + 1];
  GetCurrentDirectoryA(sizeof expected, expected);
  // Compared with the system's own answer and not with dir.Path(), which may spell the same
  // directory differently.
  EXPECT_EQ(GetCurrentDir(), expected);
  ASSERT_TRUE(SetCurrentDirectoryA("C:\\"));
  EXPECT_EQ(GetCurrentDir(), "C:\\");  // the root keeps its separator
  ASSERT_TRUE(SetCurrentDirectoryA(saved.c_str()));

  WriteBytes(dir / "a.lng", "x");
  EXPECT_TRUE(FileExists(dir / "a.lng"));
  // The two questions exclude each other: a file is no directory, and below a directory is no
  // file.
  EXPECT_FALSE(DirectoryExists(dir / "a.lng"));
  EXPECT_TRUE(DirectoryExists(dir.Path()));
  EXPECT_FALSE(FileExists(dir.Path()));
  EXPECT_FALSE(FileExists(dir / "missing.lng"));
}

}  // namespace
}  // namespace orv

#endif  // _WIN32
