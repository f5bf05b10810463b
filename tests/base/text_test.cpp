/*
 * Checks the text helpers: ASCII-only case handling with a matching hash, escaping of control
 * characters for display, counts with their noun, and UTF-8 decoding. Text may be in a single-byte
 * code page or in UTF-8, so several cases feed bytes above 0x7F that are not valid UTF-8 and
 * expect them to pass through unchanged.
 */
#include "base/text.h"

#include <gtest/gtest.h>

#include <utility>

namespace orv {
namespace {

TEST(TextTest, AsciiCaseLeavesOtherBytes) {
  EXPECT_EQ(LowerAscii(std::string_view("Form1.DFM \xC4\xD6")), "form1.dfm \xC4\xD6");
  EXPECT_EQ(UpperAscii('z'), 'Z');
  EXPECT_EQ(UpperAscii('\xE4'), '\xE4');
  EXPECT_TRUE(SameTextAscii("LangProps", "LANGPROPS"));
  // These are the capital and small ä of code page 1252. They stay different, since case is folded
  // for A to Z alone.
  EXPECT_FALSE(SameTextAscii("\xC4", "\xE4"));
  EXPECT_FALSE(SameTextAscii("Lang", "LangProps"));
}

// Texts the same but for the case of ASCII letters hash alike, whatever
// their length against the eight bytes the hash takes at a time.
TEST(TextTest, SameTextAsciiHashFollowsSameTextAscii) {
  // The lengths fall below, at and above eight bytes: "btOk" has 4, "edStreet" exactly 8,
  // "Button123" one more.
  const std::pair<const char*, const char*> same[] = {
      {"", ""}, {"a", "A"}, {"btOk", "BTOK"}, {"edStreet", "EDSTREET"}, {"Button123", "bUTTON123"},
      {"Main.Panel1.btOk.Caption", "MAIN.PANEL1.BTOK.CAPTION"}, {"Fen\xEAtre", "FEN\xEATRE"},
  };
  for (const auto& [a, b] : same) EXPECT_EQ(SameTextAsciiHash(a), SameTextAsciiHash(b)) << a;
  EXPECT_NE(SameTextAsciiHash("Button1"), SameTextAsciiHash("Button2"));
  // The added space is the ninth byte, so the part behind a full group of eight has to count too.
  EXPECT_NE(SameTextAsciiHash("edStreet"), SameTextAsciiHash("edStreet "));
}

TEST(TextTest, ShownTextEscapesWhatATerminalActsOn) {
  // Escapes use the letters of C where there is one and three octal digits otherwise. A C1 control
  // is escaped when it comes as the UTF-8 pair C2 9B, but a lone 9B is left, as it may be a letter
  // of a code page. Backslashes are not doubled, which keeps Windows paths readable but means that
  // the shown text cannot be turned back reliably.
  struct Case {
    const char* Name;
    std::string Text;
    std::string Shown;
  } cases[] = {
      {"plain", "src/Form1.dfm", "src/Form1.dfm"},
      {"escape sequence", "Yy\033[8mHidden.dfm", "Yy\\033[8mHidden.dfm"},
      {"letters of C", "a\ab\bt\tn\nv\vf\fr\r", "a\\ab\\bt\\tn\\nv\\vf\\fr\\r"},
      {"delete and NUL", std::string("x\x7F\0y", 4), "x\\177\\000y"},
      {"C1 control in UTF-8", "a\xC2\x9B" "2J", "a\\302\\2332J"},
      {"letters above U+009F", "Fen\xC3\xAAtre \xC2\xA0 \xE2\x82\xAC", "Fen\xC3\xAAtre \xC2\xA0 \xE2\x82\xAC"},
      {"bytes that are not UTF-8", "Fen\xEAtre\x9B", "Fen\xEAtre\x9B"},
      {"a Windows path", "C:\\Proj\\A.dfm", "C:\\Proj\\A.dfm"},
      {"at both ends", "\ta.dfm\x1B", "\\ta.dfm\\033"},
      {"a lead byte at the end", "a\xC2", "a\xC2"},
      {"long, shown otherwise late", "src/Forms/Dialogs/Main\x7F.dfm \xC2\x9B", "src/Forms/Dialogs/Main\\177.dfm \\302\\233"},
      {"long, a lead byte and no control", "src/Forms/Fen\xC2\xA0tre/Dialog.dfm", "src/Forms/Fen\xC2\xA0tre/Dialog.dfm"},
  };
  for (const Case& c : cases) EXPECT_EQ(ShownText(c.Text), c.Shown) << c.Name;
}

TEST(TextTest, Plural) {
  EXPECT_EQ(Plural(0, "file", "files"), "0 files");
  EXPECT_EQ(Plural(1, "entry", "entries"), "1 entry");
  EXPECT_EQ(Plural(12, "binding", "bindings"), "12 bindings");
}

TEST(TextTest, DecodeUtf8) {
  // Length is the number of bytes the first character takes, and 0 means that no valid character
  // starts there. Overlong forms, surrogates and codes above 10FFFF are refused although their bit
  // patterns could be decoded.
  struct Case {
    const char* Name;
    std::string_view Bytes;
    size_t Length;
    uint32_t Code;
  };
  const Case cases[] = {
      {"ASCII", "A", 1, 'A'},
      {"two bytes", "\xC3\xA4", 2, 0xE4},
      {"three bytes", "\xE2\x82\xAC", 3, 0x20AC},
      {"four bytes", "\xF0\x9F\x98\x80", 4, 0x1F600},
      {"highest", "\xF4\x8F\xBF\xBF", 4, 0x10FFFF},
      {"overlong two", "\xC0\xAF", 0, 0},
      {"overlong three", "\xE0\x80\xAF", 0, 0},
      {"overlong four", "\xF0\x80\x80\xAF", 0, 0},
      {"surrogate", "\xED\xA0\x80", 0, 0},
      {"above U+10FFFF", "\xF4\x90\x80\x80", 0, 0},
      {"lone continuation", "\x80", 0, 0},
      {"cut short", "\xE2\x82", 0, 0},
      {"bad continuation", "\xC3\x28", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    uint32_t code = 0;
    EXPECT_EQ(DecodeUtf8(c.Bytes, 0, code), c.Length);
    // After a refusal the code has no meaning and is not looked at.
    if (c.Length) {
      EXPECT_EQ(code, c.Code);
    }
    // Each entry holds a single character or an invalid sequence, so the text is valid exactly
    // when that one character takes up all its bytes.
    EXPECT_EQ(IsUtf8(c.Bytes), c.Length == c.Bytes.size() && c.Length != 0);
  }
  // The empty text is valid although it holds no character to decode, so it does not fit the rule
  // of the table.
  EXPECT_TRUE(IsUtf8(""));
  EXPECT_TRUE(IsUtf8("K\xC3\xA4se \xE2\x82\xAC"));
}

}  // namespace
}  // namespace orv
