// The directory search on Windows: the attribute marks do not hide an entry,
// and the directory is taken with or without its separator, as the run and
// the user give it.

#ifdef _WIN32

#include <gtest/gtest.h>

#include "os/dir_search.h"
#include "os/windows_api.h"
#include "test_support.h"

namespace orv {
namespace {

using test::TTempDir;
using test::WriteBytes;

TEST(FindEntriesWin32Test, HiddenSystemAndReadOnlyEntriesAreFound) {
  TTempDir dir;
  const struct {
    const char* Name;
    DWORD Attributes;
  } entries[] = {
      {"Hidden.dfm", FILE_ATTRIBUTE_HIDDEN},
      {"System.dfm", FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_HIDDEN},
      {"ReadOnly.dfm", FILE_ATTRIBUTE_READONLY},
      {"Plain.dfm", FILE_ATTRIBUTE_ARCHIVE},
  };
  for (const auto& entry : entries) {
    WriteBytes(dir / entry.Name, std::string("x"));
    ASSERT_TRUE(SetFileAttributesA((dir / entry.Name).c_str(), entry.Attributes)) << entry.Name;
  }
  ASSERT_TRUE(CreateDirectoryA((dir / "Sub.dfm").c_str(), nullptr));
  SetFileAttributesA((dir / "Sub.dfm").c_str(), FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN);

  const std::vector<std::string> expected = {"Hidden.dfm", "Plain.dfm", "ReadOnly.dfm", "Sub.dfm", "System.dfm"};
  EXPECT_EQ(FindEntries(dir.Path(), "*.dfm"), expected);
  EXPECT_EQ(FindEntries(dir.Path() + "\\", "*.DFM"), expected);
  EXPECT_EQ(FindEntries(dir.Path() + "/", "*.dfm"), expected);
}

TEST(FindEntriesWin32Test, AnEmptyDirectoryIsTheCurrentOne) {
  TTempDir dir;
  WriteBytes(dir / "Form1.dfm", std::string("x"));
  char saved[MAX_PATH + 1];
  GetCurrentDirectoryA(sizeof saved, saved);
  ASSERT_TRUE(SetCurrentDirectoryA(dir.Path().c_str()));
  EXPECT_EQ(FindEntries("", "*.dfm"), std::vector<std::string>{"Form1.dfm"});
  // A drive with no directory is the current directory of that drive.
  EXPECT_EQ(FindEntries(dir.Path().substr(0, 2), "*.dfm"), std::vector<std::string>{"Form1.dfm"});
  SetCurrentDirectoryA(saved);
}

}  // namespace
}  // namespace orv

#endif  // _WIN32
