#include "winlocale/code_page.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace orv {
namespace {

TEST(CodePageTest, CodePageToUtf8) {
  struct Case {
    const char* Name;
    std::string Text;
    uint32_t CodePage;
    std::string Utf8;
  };
  const Case cases[] = {
      {"ASCII and control characters", std::string("a\x01\x1A\0z", 5), 1252, std::string("a\x01\x1A\0z", 5)},
      {"Western letters and the euro", "\xE9\x80\xFF", 1252, "\xC3\xA9\xE2\x82\xAC\xC3\xBF"},
      {"Cyrillic", "\xCA\xED", 1251, "\xD0\x9A\xD0\xBD"},
      {"Japanese double-byte", "\x93\xFA", 932, "\xE6\x97\xA5"},
#ifdef _WIN32
      // Windows gives the code page's own default character (U+30FB in 932).
      {"a lead byte cut short", "a\x93", 932, "a\xE3\x83\xBB"},
#else
      {"a lead byte cut short", "a\x93", 932, "a\xEF\xBF\xBD"},
#endif
      {"unknown code page reads as 1252", "\xE9", 99999, "\xC3\xA9"},
      {"empty", "", 1252, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(CodePageToUtf8(c.Text, c.CodePage), c.Utf8);
  }
}

TEST(CodePageTest, TryUtf8ToCodePage) {
  struct Case {
    const char* Name;
    std::string Utf8;
    uint32_t CodePage;
    bool Ok;
    std::string Text;
  };
  const Case cases[] = {
      {"Western", "L\xC3\xA9gende \xE2\x82\xAC", 1252, true, "L\xE9gende \x80"},
      {"Cyrillic", "\xD0\x9A\xD0\xBD", 1251, true, "\xCA\xED"},
      {"Cyrillic in 1252", "\xD0\x9A", 1252, false, ""},
      {"no best fit", "\xC4\x80", 1252, false, ""},
      {"not UTF-8", "\xE9", 1252, false, ""},
      {"empty", "", 1252, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    std::string text;
    EXPECT_EQ(TryUtf8ToCodePage(c.Utf8, c.CodePage, text), c.Ok);
    if (c.Ok) {
      EXPECT_EQ(text, c.Text);
    }
  }
}

// On Windows the system's ANSI code page is the system's setting, not the
// environment's.
#ifndef _WIN32
TEST(CodePageTest, AnsiCodePageFollowsTheCharacterLocale) {
  struct Case {
    const char* LcAll;
    uint32_t CodePage;
  };
  const Case cases[] = {{"C.UTF-8", 1252}, {"de_DE.UTF-8", 1252}, {"ru_RU.UTF-8", 1251}, {"ja_JP.UTF-8", 932}};
  const char* old = std::getenv("LC_ALL");
  const std::string saved = old ? old : "";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.LcAll);
    ::setenv("LC_ALL", c.LcAll, 1);
    EXPECT_EQ(AnsiCodePage(), c.CodePage);
  }
  if (old)
    ::setenv("LC_ALL", saved.c_str(), 1);
  else
    ::unsetenv("LC_ALL");
}
#endif  // !_WIN32

}  // namespace
}  // namespace orv
