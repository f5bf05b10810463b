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

using test::AsBytes;
using test::AsString;
using test::DataPath;
using test::ReadBytes;
using test::TTempDir;
using test::WriteBytes;

std::vector<std::string> FixtureForms() {
  std::vector<std::string> forms;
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
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"Back.dfm", "Form.dfm", "Form.txt"}));
}

TEST(FormTextFileTest, TextFormsOfEveryEncoding) {
  for (const char* name : {"Form1", "Form5", "Form12"}) {
    SCOPED_TRACE(name);
    const std::string text = AsString(ReadBytes(DataPath(std::string("forms/") + name + ".txt")));
    const TBytes form = ReadBytes(DataPath(std::string("forms/") + name + ".dfm"));
    EXPECT_TRUE(TextFormToFormFile(AsBytes(text), 1252) == form);
    EXPECT_TRUE(TextFormToFormFile(AsBytes(test::kBom + Latin1ToUtf8(text)), 1252) == form);
    EXPECT_TRUE(TextFormToFormFile(AsBytes(Latin1ToUtf8(text)), 1252) == form);
  }
  EXPECT_TRUE(TextFormToFormFile(AsBytes("\xEF\xBB\xBFobject F: TF\n  Caption = '\xD0\x9A'\nend\n"), 1251) ==
              TextFormToFormFile(AsBytes("object F: TF\r\n  Caption = '\xCA'\r\nend\r\n"), 1251));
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
    ConvertTextToFormFile(dir / "Cyrillic.txt", dir / "Cyrillic.txt");
    ADD_FAILURE() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Line 3 of the form text holds a character that the code page 1252 cannot hold");
  }
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"Binary.dfm", "Cyrillic.txt", "Text.dfm"}));
  EXPECT_TRUE(ReadBytes(dir / "Binary.dfm") == ReadBytes(DataPath("forms/Form1.dfm")));
}

}  // namespace
}  // namespace orv
