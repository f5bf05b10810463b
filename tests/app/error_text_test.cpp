/*
 * Checks with one table that ErrorMessageText adds a stop only where the last character's code
 * lies above that of '.', with bytes above 127 counted as high, not negative; an empty message and
 * one ending in '.' or a lower character stay unchanged.
 */
#include "app/error_text.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

TEST(ErrorMessageTextTest, AppendsAStopAfterCharactersAboveIt) {
  struct Case {
    const char* name;
    std::string message;
    std::string text;
  } cases[] = {
      {"letter", "Cannot create file /x/Old.lng", "Cannot create file /x/Old.lng."},
      {"stop already", "Invalid stream format.", "Invalid stream format."},
      {"empty", "", ""},
      {"closing parenthesis", "value (3)", "value (3)"},  // ')' lies below '.'
      {"quote", "'x' is not a valid integer value", "'x' is not a valid integer value."},
      {"slash", "a/", "a/."},  // '/' is the code after '.'
      {"comma", "a,", "a,"},
      {"blank", "a ", "a "},
      {"ANSI letter", "M\xfc", "M\xfc."},  // codes above 127 count as above '.'
  };
  for (const Case& c : cases) EXPECT_EQ(ErrorMessageText(c.message), c.text) << c.name;
}

}  // namespace
}  // namespace orv
