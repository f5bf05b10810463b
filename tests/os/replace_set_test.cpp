#include "os/replace_set.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/errors.h"
#include "faulty_disk.h"
#include "os/files.h"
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

// Three files replaced as one set, and what each fault leaves of them.
TEST(ReplaceSetTest, AllOrNothingUpToTheRenames) {
  TFaultyDisk disk;
  const std::vector<std::string> names = {"a.lng", "b.dfm", "c.dfm"};
  struct Case {
    const char* name;
    TDiskFaults faults;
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
      disk.Faults() = c.faults;
      set.Add(dir / "a.lng", AsBytes("new a"));
      set.Add(dir / "b.dfm", AsBytes("the new bytes of b"));
      set.Add(dir / "c.dfm", AsBytes("new c"));
      set.Commit();
    } catch (const Exception& e) {
      message = e.Message();
    }
    disk.Faults() = {};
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

// New bytes in pieces, some of them views of what was read from the file:
// those are copied from the file itself, the rest written; a full disk
// anywhere among them leaves the file as it was.
TEST(ReplaceSetTest, WritesPiecesAndCopiesTheViewsFromTheFile) {
  TFaultyDisk disk;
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

    disk.Faults().FailWriteAfter = c.failAfter;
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

  auto held = std::make_unique<THeldFile>(dir / "De.lng");
  std::vector<std::string> removed = RemoveLeftTemporaries(dir.Path() + "/");
  std::sort(removed.begin(), removed.end());
  std::vector<std::string> expected = leftBehind;
  std::sort(expected.begin(), expected.end());
#ifndef _WIN32
  // A hold is one of the whole directory: a run is at work in it, and
  // nothing is removed until it is over.
  EXPECT_EQ(removed, std::vector<std::string>{});
  held.reset();
  removed = RemoveLeftTemporaries(dir.Path() + "/");
  std::sort(removed.begin(), removed.end());
  expected.insert(expected.begin(), ".De.lng.orv-Zz9Yy8");
  std::sort(expected.begin(), expected.end());
#endif
  EXPECT_EQ(removed, expected);
  for (const std::string& name : others) {
    if (!held && name == ".De.lng.orv-Zz9Yy8") continue;
    EXPECT_TRUE(std::filesystem::exists(dir / name)) << name;
  }
  for (const std::string& name : files) EXPECT_EQ(ReadBytes(dir / name), AsBytes("kept")) << name;
}

}  // namespace
}  // namespace orv
