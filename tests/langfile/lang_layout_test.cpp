/*
 * Checks how the first six bytes of a language file settle its layout: LF, then a version written
 * as digit, dot, digit, digit. Version 1.50 gives Version150 and any other version of that form
 * Version200. Whatever else comes, cut short or empty input included, gives Old and an empty
 * version text.
 */
#include "langfile/lang_layout.h"

#include <gtest/gtest.h>

#include <string>

#include "test_support.h"

namespace orv {
namespace {

TEST(LangLayoutTest, TheFirstBytesTellTheLayout) {
  struct Case {
    const char* Name;
    // A std::string, since the old tables contain zero bytes: their lengths, 6 and 9, are given
    // because a plain literal would end at its first zero.
    std::string Bytes;
    TLangLayout Expected;
    const char* Version;  // the version characters, for the 2.00 and 1.50 layouts
  } cases[] = {
      {"2.00", "LF2.00 and the header", TLangLayout::Version200, "2.00"},
      {"1.50", "LF1.50 and the header", TLangLayout::Version150, "1.50"},
      {"signature and version alone", "LF1.50", TLangLayout::Version150, "1.50"},
      {"a later version reads as 2.00", "LF9.99", TLangLayout::Version200, "9.99"},
      {"1.5 with another last digit", "LF1.51", TLangLayout::Version200, "1.51"},
      {"empty", "", TLangLayout::Old, ""},
      {"one byte of the signature", "L", TLangLayout::Old, ""},
      {"version cut short", "LF2.0", TLangLayout::Old, ""},
      {"version not digit dot digit digit", "LF2.0x and more", TLangLayout::Old, ""},
      {"comma for the dot", "LF2,00", TLangLayout::Old, ""},
      {"digits without the dot", "LF2000", TLangLayout::Old, ""},
      {"signature in small letters", "lf2.00", TLangLayout::Old, ""},
      {"old table whose count reads LF", std::string("LF\x01\x00\x00\x00", 6), TLangLayout::Old, ""},
      {"old table of one entry", std::string("\x01\x00\x07\x00\x00\x00OK\x00", 9), TLangLayout::Old, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(LangLayoutOf(test::AsBytes(c.Bytes)), c.Expected);
    EXPECT_EQ(LangVersionOf(test::AsBytes(c.Bytes)), c.Version);
  }
}

}  // namespace
}  // namespace orv
