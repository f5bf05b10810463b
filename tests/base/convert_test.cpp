/*
 * Pins down which texts convert to a 32-bit integer and which are refused, with the message of the
 * error.
 */
#include "base/convert.h"

#include <gtest/gtest.h>

#include "base/errors.h"

namespace orv {
namespace {

TEST(StrToIntTest, AcceptsWhatThePlatformAccepts) {
  // Hexadecimal may fill all 32 bits, so $ffffffff becomes -1, while decimal stops at 2147483647.
  struct Case {
    const char* text;
    int32_t value;
  } cases[] = {
      {"0", 0},           {"12", 12},          {"  12", 12},          {"-5", -5},
      {"+7", 7},          {"$1F", 31},         {"$ffffffff", -1},     {"0x10", 16},
      {"2147483647", 2147483647}, {"-2147483648", INT32_MIN}, {"65536", 65536}, {"-$10", -16},
  };
  for (const auto& c : cases) EXPECT_EQ(StrToInt(c.text), c.value) << c.text;
}

TEST(StrToIntTest, RefusesWhatIsNotANumber) {
  // Leading spaces are accepted, but trailing ones and a leading tab are not.
  for (const char* text : {"", " ", "-", "$", "12x", "1 2", "12 ", "'12'", "2147483648", "-2147483649", "$100000000",
                           "1.5", "\t1"}) {
    EXPECT_FALSE(TryStrToInt(text).has_value()) << text;
  }
  try {
    StrToInt("'12'");
    FAIL();
  } catch (const EConvertError& e) {
    // The text is quoted as it stands, its own quotes included.
    EXPECT_EQ(e.Message(), "''12'' is not a valid integer value");
  }
}

}  // namespace
}  // namespace orv
