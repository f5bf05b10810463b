#include "os/paths.h"

#include <gtest/gtest.h>

#include <string>

namespace orv {
namespace {

TEST(PathsTest, FileNamePart) {
  const struct {
    const char* FileName;
    const char* Expected;
  } cases[] = {
      {"/my.project/forms/Form1.dfm", "Form1.dfm"},
      {"Form1.dfm", "Form1.dfm"},
      {"/forms/", ""},
      {"", ""},
#ifdef _WIN32
      {"C:\\Lang\\English.lng", "English.lng"},
      {"C:English.lng", "English.lng"},
      {"C:\\Lang/forms\\Form1.dfm", "Form1.dfm"},
#else
      {"sub\\Form1.dfm", "sub\\Form1.dfm"},  // a backslash is a character here
      {"d:Form1.dfm", "d:Form1.dfm"},
#endif
  };
  for (const auto& c : cases) EXPECT_EQ(ExtractFileName(c.FileName), c.Expected) << c.FileName;
}

// On Windows names that differ only in case are one file and are folded to
// lower case; elsewhere case tells them apart and they stay as they are.
TEST(PathsTest, DirectoryPartAndCaseOfAFileName) {
  const struct {
    const char* Name;
    bool HasDirectory;
    const char* Folded;
  } cases[] = {
      {"", false, ""},
#ifdef _WIN32
      {"English.lng", false, "english.lng"},
      {"C:\\Lang\\English.LNG", true, "c:\\lang\\english.lng"},
      {"d:French", true, "d:french"},
      {"sub/German", false, "sub/german"},  // a slash is no directory part here
#else
      {"English.lng", false, "English.lng"},
      {"/Lang/English.LNG", true, "/Lang/English.LNG"},
      {"d:French", false, "d:French"},
      {"sub\\German", false, "sub\\German"},
#endif
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HasDirectoryPart(c.Name), c.HasDirectory) << c.Name;
    EXPECT_EQ(FoldFileNameCase(c.Name), c.Folded) << c.Name;
  }
}

// A directory's text is the prefix of its entries' paths, with one
// separator between directory and name however many it ends in.
TEST(PathsTest, JoiningADirectoryAndAName) {
  const std::string sep(1, kPathDelim);
  const struct {
    std::string Dir;
    std::string Prefix;  // DirPrefix(Dir) + "a.lng"
    std::string Joined;  // JoinPath(Dir, "a.lng")
  } cases[] = {
      {"lang", "lang" + sep + "a.lng", "lang" + sep + "a.lng"},
      {"lang" + sep, "lang" + sep + "a.lng", "lang" + sep + "a.lng"},
      {"lang/", "lang/a.lng", "lang/a.lng"},
      {"lang//", "lang/a.lng", "lang/a.lng"},
      {"lang" + sep + "/" + sep, "lang" + sep + "a.lng", "lang" + sep + "a.lng"},
      {"", sep + "a.lng", "a.lng"},
      {sep, sep + "a.lng", sep + "a.lng"},
      {"//", "/a.lng", "/a.lng"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DirPrefix(c.Dir) + "a.lng", c.Prefix) << c.Dir;
    EXPECT_EQ(JoinPath(c.Dir, "a.lng"), c.Joined) << c.Dir;
  }
}

TEST(StripExtTest, CutsBeforeTheFirstDot) {
  const struct {
    const char* Name;
    const char* Expected;
  } cases[] = {
      {"Form1.dfm", "Form1"},           {"Form1.old.dfm", "Form1"}, {"Form1", "Form1"}, {".dfm", ""}, {"", ""},
      {"/my.project/Form1.dfm", "/my"},
  };
  for (const auto& c : cases) EXPECT_EQ(StripExt(c.Name), c.Expected) << c.Name;
}

}  // namespace
}  // namespace orv
