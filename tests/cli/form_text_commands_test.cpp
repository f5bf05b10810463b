// form2text and text2form over the codec.

#include "cli/form_text_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formstream/form_stream.h"
#include "formstream/form_text_parser.h"
#include "base/errors.h"
#include "test_support.h"

namespace orv {
namespace {

using namespace std::string_literals;

using test::AsBytes;
using test::AsString;
using test::DataPath;
using test::kBom;
using test::ReadBytes;
using test::TTempDir;
using test::WriteBytes;

// Checks the conversion of forms between binary and text, through the file commands and through
// the functions that work in memory. The list built here feeds the round trip test, where a binary
// form goes to text and back and must end as the same bytes. Other tests build forms and texts
// byte by byte to show how the byte-order mark and the code page decide what a string becomes. The
// last one shows what failed conversions leave on disk.
std::vector<std::string> FixtureForms() {
  std::vector<std::string> forms;
  // Thirteen names give two files each, so with the three extra ones below the list holds 29
  // forms.
  for (const char* name : {"Form1", "Form2", "Form3", "Form4", "Form5", "Form6", "Form7", "Form8", "Form9", "Form10",
                           "Form11", "Form12", "Large1"}) {
    forms.push_back(std::string("forms/") + name + ".dfm");
    forms.push_back(std::string("forms/") + name + ".expected.dfm");
  }
  // Not Scalars.dfm: its UTF-8 string comes back as a wide string, since the
  // text form has no spelling of its own for UTF-8 strings.
  for (const char* name : {"Shapes", "Strings", "Bindings"})
    forms.push_back(std::string("forms-extra/") + name + ".dfm");
  return forms;
}

using test::Latin1ToUtf8;

TEST(FormTextFileTest, TextAndBackGivesTheOriginalBytes) {
  TTempDir dir;
  // All rounds share one directory: each fixture overwrites the files of the one before it, so the
  // conversions must also replace an existing target.
  for (const std::string& fixture : FixtureForms()) {
    SCOPED_TRACE(fixture);
    const TBytes original = ReadBytes(DataPath(fixture));
    WriteBytes(dir / "Form.dfm", original);
    ConvertFormFileToText(dir / "Form.dfm", dir / "Form.txt");
    EXPECT_EQ(AsString(ReadBytes(dir / "Form.txt")), FormFileToText(original));
    ConvertTextToFormFile(dir / "Form.txt", dir / "Back.dfm");
    EXPECT_TRUE(ReadBytes(dir / "Back.dfm") == original);
    // In place, both ways.
    ConvertTextToFormFile(dir / "Form.txt", dir / "Form.txt");
    EXPECT_TRUE(ReadBytes(dir / "Form.txt") == original);
    ConvertFormFileToText(dir / "Form.dfm", dir / "Form.dfm");
    EXPECT_EQ(AsString(ReadBytes(dir / "Form.dfm")), FormFileToText(original));
  }
  // Three names after all rounds: no conversion, in place or not, has left a helper file behind.
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"Back.dfm", "Form.dfm", "Form.txt"}));
}

TEST(FormTextFileTest, TextFormsOfEveryEncoding) {
  for (const char* name : {"Form1", "Form5", "Form12"}) {
    SCOPED_TRACE(name);
    const std::string text = AsString(ReadBytes(DataPath(std::string("forms/") + name + ".txt")));
    const TBytes form = ReadBytes(DataPath(std::string("forms/") + name + ".dfm"));
    EXPECT_TRUE(TextFormToFormFile(AsBytes(text), 1252) == form);
    EXPECT_TRUE(TextFormToFormFile(AsBytes(test::kBom + Latin1ToUtf8(text)), 1252) == form);
    // Without the mark the bytes are taken as they are, UTF-8 or not.
    EXPECT_TRUE(TextFormToFormFile(AsBytes(Latin1ToUtf8(text)), 1252) == TextToFormFile(Latin1ToUtf8(text)));
  }
  // U+041A is D0 9A in UTF-8 and CA in code page 1251, so both texts give one form. The first ends
  // its lines with LF, the second with CRLF, which must make no difference either.
  EXPECT_TRUE(TextFormToFormFile(AsBytes("\xEF\xBB\xBFobject F: TF\n  Caption = '\xD0\x9A'\nend\n"), 1251) ==
              TextFormToFormFile(AsBytes("object F: TF\r\n  Caption = '\xCA'\r\nend\r\n"), 1251));
}

// Binary forms whose strings and names hold bytes above 127 that may or may
// not read as UTF-8: the text form2text writes gives back the very bytes.
TEST(FormTextFileTest, TextOfABinaryFormKeepsTheBytesOfItsStrings) {
  struct Case {
    const char* Name;
    std::string Form;
  };
  // The form "TF" named "F" of one property, Name: Value, its type byte and data.
  const auto form = [](const std::string& name, const std::string& value) {
    // Each name carries its length in one byte, so a property name here must stay below 256 bytes.
    // The two zero bytes at the end close the property list and the list of child objects.
    const std::string stream = "TPF0\2TF\1F"s + static_cast<char>(name.size()) + name + value + "\0\0"s;
    std::string size(4, '\0');
    // The length goes low byte first. For Caption with a text of two bytes the stream has 4 + 3 +
    // 2 + 8 + 4 + 2 = 23 bytes, the octal \027 that the first case below spells out by hand.
    for (size_t i = 0; i < 4; ++i) size[i] = static_cast<char>(stream.size() >> (8 * i));
    return "\xFF\x0A\0TF\0\x30\x10"s + size + stream;
  };
  // Type byte 6 takes a length of one byte, so the text can have 255 bytes at most; the longer
  // text below uses type byte 0x0C with a length of four bytes.
  const auto shortString = [](const std::string& bytes) { return "\x06"s + static_cast<char>(bytes.size()) + bytes; };
  // The loop ends at exactly 300 bytes, a hundred characters of three bytes each, which is the
  // 0x012C written low byte first in the long string case.
  std::string euros;
  while (euros.size() < 300) euros += "\xE2\x82\xAC";
  // Lengths count bytes, not characters: the identifier has 14 characters but the length \17,
  // octal for 15, and the set element has 7 bytes. A zero byte, an empty name, ends the set.
  const Case cases[] = {
      {"8-bit string of UTF-8 bytes", "\377\n\0TF\0\060\020\027\0\0\0TPF0\002TF\001F\007Caption\006\002\303\251\0\0"s},
      {"8-bit string of UTF-8 bytes the code page cannot hold", form("Caption", shortString("\xD0\x9A\xD0\xBD"))},
      {"8-bit string of bytes that are not UTF-8", form("Caption", shortString("\xE9t\xE9"))},
      {"UTF-8 bytes and stray bytes", form("Caption", shortString("\xC3\xA9\xFF\xE2\x82"))},
      {"long string of UTF-8 bytes", form("Hint", "\x0C\x2C\x01\0\0"s + euros)},
      {"UTF-8 identifier as a value", form("Action", "\7\17ButtonDin\xC3\xA2mico"s)},
      {"UTF-8 property name", form("Legenda\xC3\xA7\xC3\xA3o", shortString("x"))},
      {"UTF-8 set element", form("Options", "\x0B\x07\xC3\xA9l\xC3\xA9ve\0"s)},
  };
  TTempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const TBytes original = AsBytes(c.Form);
    ASSERT_NO_THROW(FormFileToText(original));
    WriteBytes(dir / "Form.dfm", original);
    ConvertFormFileToText(dir / "Form.dfm", dir / "Form.txt");
    ConvertTextToFormFile(dir / "Form.txt", dir / "Back.dfm");
    EXPECT_TRUE(ReadBytes(dir / "Back.dfm") == original);
    // Whatever the code page.
    for (const uint32_t codePage : {1252u, 1251u, 932u})
      EXPECT_TRUE(TextFormToFormFile(AsBytes(FormFileToText(original)), codePage) == original) << codePage;
  }
}

// The byte-order mark alone tells how a text is read: with it UTF-8, turned
// into the code page; without it byte for byte.
TEST(FormTextFileTest, ReadsATextByItsByteOrderMark) {
  struct Case {
    const char* Name;
    std::string Text;
    uint32_t CodePage;
    std::string Read;  // the text whose bytes the form holds
  };
  const std::string utf8Caption = "object F: TF\r\n  Caption = '\xC3\xA9t\xC3\xA9'\r\nend\r\n";
  const std::string utf8Name = "object ButtonDin\xC3\xA2mico: TButton\r\n  Tag = 1\r\nend\r\n";
  const Case cases[] = {
      {"without the mark, UTF-8 bytes stay", utf8Caption, 1252, utf8Caption},
      {"without the mark, in another code page too", utf8Caption, 1251, utf8Caption},
      {"without the mark, Latin-1 bytes stay", "object F: TF\n  Caption = '\xE9t\xE9'\nend\n", 1252,
       "object F: TF\n  Caption = '\xE9t\xE9'\nend\n"},
      {"without the mark, a UTF-8 name stays", utf8Name, 1252, utf8Name},
      {"with the mark, UTF-8 into the code page 1252", kBom + utf8Caption, 1252,
       "object F: TF\r\n  Caption = '\xE9t\xE9'\r\nend\r\n"},
      {"with the mark, UTF-8 into the code page 1251", kBom + "object F: TF\n  Caption = '\xD0\x9A'\nend\n", 1251,
       "object F: TF\n  Caption = '\xCA'\nend\n"},
      {"with the mark, a UTF-8 name into the code page", kBom + utf8Name, 1252,
       "object ButtonDin\xE2mico: TButton\r\n  Tag = 1\r\nend\r\n"},
      {"with the mark, ASCII only", kBom + "object F: TF\r\nend\r\n", 1252, "object F: TF\r\nend\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_TRUE(TextFormToFormFile(AsBytes(c.Text), c.CodePage) == TextToFormFile(c.Read));
  }
}

TEST(FormTextFileTest, FailuresWriteNothing) {
  TTempDir dir;
  WriteBytes(dir / "Text.dfm", ReadBytes(DataPath("forms-extra/TextForm.dfm")));
  WriteBytes(dir / "Binary.dfm", ReadBytes(DataPath("forms/Form1.dfm")));
  WriteBytes(dir / "Cyrillic.txt",
             std::string("\xEF\xBB\xBFobject F: TF\r\n  Left = 1\r\n  Caption = '\xD0\x9A'\r\nend\r\n"));
  try {
    ConvertFormFileToText(dir / "Text.dfm", dir / "Out");
    ADD_FAILURE() << "no exception";
  } catch (const EReadError& e) {
    EXPECT_EQ(e.Message(), "Invalid stream format");
  }
  EXPECT_THROW(ConvertTextToFormFile(dir / "Binary.dfm", dir / "Out"), EParserError);
  EXPECT_THROW(ConvertTextToFormFile(dir / "Missing.txt", dir / "Out"), EFOpenError);
  try {
    // Source and target are the same file. The call names no code page, so the 1252 in the message
    // is the default. The letter that does not fit is in Caption, the third line.
    ConvertTextToFormFile(dir / "Cyrillic.txt", dir / "Cyrillic.txt");
    ADD_FAILURE() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Line 3 of the form text holds a character that the code page 1252 cannot hold");
  }
  // Out is not in the list: the three calls aimed at it failed without leaving a file of that
  // name, and no helper file stays either.
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"Binary.dfm", "Cyrillic.txt", "Text.dfm"}));
  EXPECT_TRUE(ReadBytes(dir / "Binary.dfm") == ReadBytes(DataPath("forms/Form1.dfm")));
}

}  // namespace
}  // namespace orv
