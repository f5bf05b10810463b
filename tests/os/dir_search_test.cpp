/*
 * Checks the two parts of the directory search: MatchesWildcard, which compares one name with one
 * pattern, and FindEntries, which gives back the matching names of a directory in order. The
 * pattern cases sit in one table and need no disk. The listing cases each build a fresh temporary
 * directory and compare the whole result, so a missing name, an extra one or a wrong order fails
 * alike.
 */
#include "os/dir_search.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "test_support.h"

namespace orv {
namespace {

using test::TTempDir;
using test::WriteBytes;

TEST(MatchesWildcardTest, Cases) {
  struct Case {
    const char* name;
    const char* pattern;
    bool matches;
  } cases[] = {
      {"Form1.dfm", "*.dfm", true},
      {"FORM1.DFM", "*.dfm", true},
      {"form1.Dfm", "*.DFM", true},
      {"Main.Form.lng", "*.lng", true},
      {".dfm", "*.dfm", true},
      {"Form1.dfm~", "*.dfm", false},
      {"Form1.dfmx", "*.dfm", false},
      {"Form1.txt", "*.dfm", false},
      {"dfm", "*.dfm", false},
      {"Form1.dfm", "Form?.dfm", true},
      {"Form12.dfm", "Form?.dfm", false},
      {"a.b.c", "*.*", true},
      {"abc", "*", true},
      {"", "*", true},
      {"", "?", false},
      {"aXbXc", "a*b*c", true},
      {"aXbX", "a*b*c", false},
      {"\xc4.LNG", "*.lng", true},
  };
  // The name and pattern go into the failure text, as the two booleans alone would not tell which
  // case failed.
  for (const Case& c : cases)
    EXPECT_EQ(MatchesWildcard(c.name, c.pattern), c.matches) << c.name << " against " << c.pattern;
}

TEST(FindEntriesTest, FindsEveryKindOfEntryWithoutRegardToCase) {
  TTempDir dir;
  for (const char* name : {"b.dfm", "A.DFM", "c.Dfm", ".hidden.dfm", "d.txt", "e.dfm.bak", "ro.dfm"})
    WriteBytes(dir / name, std::string("x"));
  ::chmod((dir / "ro.dfm").c_str(), 0444);
  std::filesystem::create_directory(dir / "Sub.dfm");
  std::filesystem::create_directory(dir / "other");

  // The order disregards case as the match does: by plain byte order "A.DFM" and "Sub.dfm" would
  // both come before "b.dfm".
  EXPECT_EQ(FindEntries(dir.Path(), "*.dfm"),
            (std::vector<std::string>{".hidden.dfm", "A.DFM", "b.dfm", "c.Dfm", "ro.dfm", "Sub.dfm"}));
  // A separator at the end of the directory is taken as it stands.
  EXPECT_EQ(FindEntries(dir.Path() + "/", "*.txt"), (std::vector<std::string>{"d.txt"}));
}

TEST(FindEntriesTest, OrdersNamesDifferingOnlyInCaseAlike) {
#ifdef _WIN32
  GTEST_SKIP() << "names differing only in case are one file on Windows";
#endif
  TTempDir dir;
  for (const char* name : {"b.lng", "B.lng", "a.lng"}) WriteBytes(dir / name, std::string("x"));
  // Names equal but for case fall back to byte order, so "B" (0x42) precedes "b" (0x62) although
  // "b.lng" was written first.
  EXPECT_EQ(FindEntries(dir.Path(), "*.LNG"), (std::vector<std::string>{"a.lng", "B.lng", "b.lng"}));
}

TEST(FindEntriesTest, MissingOrEmptyDirectoryYieldsNothing) {
  TTempDir dir;
  EXPECT_TRUE(FindEntries(dir / "missing", "*.dfm").empty());
  EXPECT_TRUE(FindEntries(dir.Path(), "*.dfm").empty());
  WriteBytes(dir / "file.dfm", std::string("x"));
  // A file is no directory to search.
  EXPECT_TRUE(FindEntries(dir / "file.dfm", "*").empty());
}

}  // namespace
}  // namespace orv
