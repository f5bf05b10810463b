// Every form of tests/data/forms: binary to text and back gives the same
// bytes, and the text that came with it reads as the same bytes too.

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

}  // namespace
}  // namespace orv
