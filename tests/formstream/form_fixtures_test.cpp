// Every form of tests/data/forms: binary to text and back gives the same
// bytes, and the text that came with it reads as the same bytes too.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formstream/extended_float.h"
#include "formstream/form_stream.h"
#include "test_support.h"

namespace orv {
namespace {

using test::AsString;
using test::DataPath;
using test::ReadBytes;

const std::vector<std::string> kForms = {"Form1", "Form2", "Form3", "Form4",  "Form5",  "Form6",
                                         "Form7", "Form8", "Form9", "Form10", "Form11", "Form12"};

TEST(FormFixturesTest, BinaryToTextAndBackGivesTheSameBytes) {
  for (const std::string& name : [] {
         auto all = kForms;
         all.push_back("Large1");
         return all;
       }()) {
    SCOPED_TRACE(name);
    const TBytes form = ReadBytes(DataPath("forms/" + name + ".dfm"));
    const std::string text = FormFileToText(form);
    EXPECT_EQ(TextToFormFile(text), form);
    const TBytes cut = ReadBytes(DataPath("forms/" + name + ".expected.dfm"));
    EXPECT_EQ(TextToFormFile(FormFileToText(cut)), cut);
  }
}

TEST(FormFixturesTest, TheGivenTextReadsAsTheGivenBytes) {
  for (const std::string& name : kForms) {
    SCOPED_TRACE(name);
    const TBytes form = ReadBytes(DataPath("forms/" + name + ".dfm"));
    const std::string text = AsString(ReadBytes(DataPath("forms/" + name + ".txt")));
    EXPECT_EQ(TextToFormFile(text), form);
  }
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  lines.push_back(text.substr(start));
  return lines;
}

// Our text is the fixture's text line for line. Object, property, item and
// end lines match byte for byte; the lines inside a list or binary data may
// stand at another depth (the generator indents some of them at a fixed
// depth), and a float may be spelt differently ("1.000000000000000000" is
// our "1.0") as long as it names the same value.
TEST(FormFixturesTest, OurTextIsTheGivenText) {
  for (const std::string& name : kForms) {
    SCOPED_TRACE(name);
    const std::vector<std::string> ours = Lines(FormFileToText(ReadBytes(DataPath("forms/" + name + ".dfm"))));
    const std::vector<std::string> given = Lines(AsString(ReadBytes(DataPath("forms/" + name + ".txt"))));
    ASSERT_EQ(ours.size(), given.size());
    for (size_t i = 0; i < ours.size(); ++i) {
      if (ours[i] == given[i]) continue;
      auto trimmed = [](std::string line) {
        line.erase(0, line.find_first_not_of(' '));
        while (!line.empty() && line.back() == ')') line.pop_back();
        return line;
      };
      const std::string a = trimmed(ours[i]), b = trimmed(given[i]);
      EXPECT_EQ(given[i].find(" = "), std::string::npos) << "line " << i + 1 << ": " << given[i];
      if (a == b) continue;
      TFloatBits x, y;
      ASSERT_EQ(TextToFloat(TFloatKind::Extended, a, x), TNumberParse::Ok) << "line " << i + 1 << ": " << a;
      ASSERT_EQ(TextToFloat(TFloatKind::Extended, b, y), TNumberParse::Ok) << "line " << i + 1 << ": " << b;
      EXPECT_EQ(x, y) << "line " << i + 1;
    }
  }
}

}  // namespace
}  // namespace orv
