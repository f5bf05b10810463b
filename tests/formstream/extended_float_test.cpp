/*
 * Checks the conversions between binary floating-point patterns and decimal text for the extended,
 * double and single kinds, and those for fixed-point currency. Text and Parse record a failed
 * conversion as a test failure, so a round trip reads as one expression. Values are compared as
 * bit patterns, against tables, the starting bits or the C library's own reading. The library
 * checks for extended are compiled only where long double has a 64-bit significand. Random inputs
 * come from fixed seeds, so each run sees the same values.
 */
#include "formstream/extended_float.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

namespace orv {
namespace {

std::string Text(TFloatKind kind, TFloatBits bits) {
  std::string text;
  EXPECT_TRUE(FloatToText(kind, bits, text));
  return text;
}

TFloatBits Parse(TFloatKind kind, std::string_view text) {
  TFloatBits bits;
  EXPECT_EQ(TextToFloat(kind, text, bits), TNumberParse::Ok) << text;
  return bits;
}

#if LDBL_MANT_DIG == 64
// The x87 extended value of the C library, as a check where it has one.
TFloatBits FromNative(long double value) {
  // Only the first ten bytes carry the value: eight of significand, low byte first, then sign and
  // exponent. The rest of a long double is padding with no fixed content, so it must stay out of
  // the comparison.
  unsigned char raw[sizeof value];
  std::memcpy(raw, &value, sizeof value);
  TFloatBits bits;
  for (int i = 7; i >= 0; --i) bits.Low = (bits.Low << 8) | raw[i];
  bits.High = static_cast<uint16_t>(raw[8] | (raw[9] << 8));
  return bits;
}
#endif

// Comparing bits tells 0.0 from -0.0, which == would not.
uint64_t DoubleBits(double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

TEST(ExtendedFloatTest, WritesTheShortestTextInTheShorterNotation) {
  struct Case {
    const char* name;
    TFloatBits bits;
    const char* text;
  };
  // Low is the significand with its leading 1 stored, High the sign bit and an exponent offset by
  // 0x3FFF. For a hundred, 0xC8... stands for 1.5625 and 0x4005 for 6, and 1.5625 * 64 = 100.
  // "1E2" is shorter than "100.0", while "1048576.0" is one character shorter than "1.048576E6".
  const Case cases[] = {
      {"one", {0x8000000000000000ull, 0x3FFF}, "1.0"},
      {"minus one and a half", {0xC000000000000000ull, 0xBFFF}, "-1.5"},
      {"a half", {0x8000000000000000ull, 0x3FFE}, "0.5"},
      {"zero", {0, 0}, "0.0"},
      {"negative zero", {0, 0x8000}, "-0.0"},
      {"a hundred", {0xC800000000000000ull, 0x4005}, "1E2"},
      {"a power of two", {0x8000000000000000ull, 0x4000 + 19}, "1048576.0"},
      {"the largest", {0xFFFFFFFFFFFFFFFFull, 0x7FFE}, "1.189731495357231765E4932"},
      {"the smallest normal", {0x8000000000000000ull, 0x0001}, "3.3621031431120935063E-4932"},
      {"the smallest denormal", {1, 0}, "4E-4951"},
      {"the next after one", {0x8000000000000001ull, 0x3FFF}, "1.0000000000000000001"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Text(TFloatKind::Extended, c.bits), c.text);
    EXPECT_EQ(Parse(TFloatKind::Extended, c.text), c.bits);
  }
}

TEST(ExtendedFloatTest, ReadsTheFixtureNotations) {
  // What form texts hold, with the extended value each must give.
  struct Case {
    const char* text;
    const char* shortest;
  };
  const Case cases[] = {
      {"123.456", "123.456"},
      {"1E-5", "1E-5"},
      {"-3.25E10", "-3.25E10"},
      {"1.000000000000000000", "1.0"},
      {"2.71828182845904524", "2.71828182845904524"},
      {"0.1", "0.1"},
      {"1e+3", "1E3"},
      {".5", "0.5"},
      {"00012.50", "12.5"},
      {"5.", "5.0"},
  };
  for (const Case& c : cases) EXPECT_EQ(Text(TFloatKind::Extended, Parse(TFloatKind::Extended, c.text)), c.shortest);
}

TEST(ExtendedFloatTest, RefusesWhatNoDecimalNames) {
  struct Case {
    const char* name;
    TFloatKind kind;
    TFloatBits bits;
  };
  // An unnormal has a nonzero exponent without the leading significand bit, a pseudo-denormal has
  // that bit with exponent 0. Both are refused just as infinity and NaN are.
  const Case cases[] = {
      {"extended infinity", TFloatKind::Extended, {0x8000000000000000ull, 0x7FFF}},
      {"extended NaN", TFloatKind::Extended, {0xC000000000000000ull, 0xFFFF}},
      {"unnormal", TFloatKind::Extended, {0x4000000000000000ull, 0x3FFF}},
      {"pseudo-denormal", TFloatKind::Extended, {0x8000000000000000ull, 0}},
      {"double infinity", TFloatKind::Double, {0x7FF0000000000000ull, 0}},
      {"single NaN", TFloatKind::Single, {0x7FC00000, 0}},
  };
  for (const Case& c : cases) {
    std::string text;
    EXPECT_FALSE(FloatToText(c.kind, c.bits, text)) << c.name;
  }
  TFloatBits bits;
  // Too large is an error, but too small is not: 1E-5000, at the end of this test, reads as zero
  // with Ok.
  EXPECT_EQ(TextToFloat(TFloatKind::Extended, "1.2E4933", bits), TNumberParse::OutOfRange);
  EXPECT_EQ(TextToFloat(TFloatKind::Double, "1.8E308", bits), TNumberParse::OutOfRange);
  EXPECT_EQ(TextToFloat(TFloatKind::Single, "3.5E38", bits), TNumberParse::OutOfRange);
  for (const char* bad : {"", "-", "1.2.3", "1E", "E5", "1x", "--1"})
    EXPECT_EQ(TextToFloat(TFloatKind::Extended, bad, bits), TNumberParse::Syntax) << bad;
  EXPECT_EQ(Parse(TFloatKind::Extended, "1E-5000"), (TFloatBits{0, 0}));
}

// Random bit patterns of every format come back bit for bit, and agree with
// the C library's correctly rounded reading where it has the format.
TEST(ExtendedFloatTest, RandomValuesComeBackBitForBit) {
  std::mt19937_64 random(20240611);
  for (int i = 0; i < 5000; ++i) {
    TFloatBits extended{random() | (uint64_t{1} << 63), static_cast<uint16_t>(random() % 0x7FFF)};
    if (random() % 2 != 0) extended.High |= 0x8000;
    // With exponent 0 the leading bit has to go again, or FloatToText refuses the value as a
    // pseudo-denormal.
    if ((extended.High & 0x7FFF) == 0) extended.Low &= ~(uint64_t{1} << 63);
    // Exponents drawn from the full range seldom give values near 1, so every fourth one is set
    // between -70 and 69, where plain notation comes up too.
    if (i % 4 == 0) extended.High = static_cast<uint16_t>((extended.High & 0x8000) | (0x3FFF - 70 + random() % 140));
    const std::string text = Text(TFloatKind::Extended, extended);
    ASSERT_EQ(Parse(TFloatKind::Extended, text), extended) << text;
#if LDBL_MANT_DIG == 64
    ASSERT_EQ(FromNative(std::strtold(text.c_str(), nullptr)), extended) << text;
#endif

    uint64_t raw = random();
    // An exponent of all ones means infinity or NaN. Flipping its top bit leaves 0x3FF, a finite
    // value, without drawing again.
    if (((raw >> 52) & 0x7FF) == 0x7FF) raw ^= uint64_t{1} << 62;
    const std::string doubleText = Text(TFloatKind::Double, {raw, 0});
    ASSERT_EQ(Parse(TFloatKind::Double, doubleText).Low, raw) << doubleText;
    ASSERT_EQ(DoubleBits(std::strtod(doubleText.c_str(), nullptr)), raw) << doubleText;
    // Two signs, 17 digits, the point, the E and three exponent digits make 24 characters, which
    // fits this limit.
    ASSERT_LE(doubleText.size(), 25u);

    uint32_t single = static_cast<uint32_t>(random());
    if (((single >> 23) & 0xFF) == 0xFF) single ^= 1u << 30;
    const std::string singleText = Text(TFloatKind::Single, {single, 0});
    ASSERT_EQ(Parse(TFloatKind::Single, singleText).Low, single) << singleText;
    // strtof rounds the text once; going through strtod and then to float could round twice and
    // miss the last bit.
    const float parsed = std::strtof(singleText.c_str(), nullptr);
    uint32_t parsedBits;
    std::memcpy(&parsedBits, &parsed, 4);
    ASSERT_EQ(parsedBits, single) << singleText;
  }
}

// Decimal texts rounded as the C library rounds them: halfway cases, long
// digit strings, denormals.
TEST(ExtendedFloatTest, ReadingRoundsToNearestEven) {
  // From 2^53, 9007199254740992, doubles are 2 apart. The text ending in 993 is a tie between 992
  // and 994 and goes to 992, yet the third text, with a single 1 far behind the point, must go to
  // 994. So no digit may be ignored, however far out.
  const char* texts[] = {
      "9007199254740993",  // halfway between two doubles: rounds to even
      "9007199254740995",  // halfway: rounds up to even
      "9007199254740993.0000000000000000000000000001",
      "2.2250738585072011e-308",  // near the smallest normal double
      "4.9406564584124654e-324",  // the smallest denormal double
      "2.4703282292062327e-324",  // half of it: rounds to zero
      "2.4703282292062328e-324",  // a bit more: rounds up
      "1.7976931348623157e308",
      "0.1000000000000000055511151231257827021181583404541015625",
      "123456789012345678901234567890e-20",
  };
  for (const char* text : texts) {
    EXPECT_EQ(Parse(TFloatKind::Double, text).Low, DoubleBits(std::strtod(text, nullptr))) << text;
#if LDBL_MANT_DIG == 64
    const long double native = std::strtold(text, nullptr);
    const TFloatBits expected = FromNative(native);
    EXPECT_EQ(Parse(TFloatKind::Extended, text), expected) << text;
#endif
  }
}

TEST(ExtendedFloatTest, DoublesBecomeTheEqualExtended) {
  std::mt19937_64 random(7);
  for (int i = 0; i < 2000; ++i) {
    double value;
    uint64_t raw = random();
    // Infinity and NaN have no decimal text, so the call to Text below would fail on them.
    if (((raw >> 52) & 0x7FF) == 0x7FF) continue;
    std::memcpy(&value, &raw, 8);
    const TFloatBits extended = DoubleToExtended(raw);
#if LDBL_MANT_DIG == 64
    const long double native = value;
    const TFloatBits expected = FromNative(native);
    ASSERT_EQ(extended, expected) << value;
#endif
    // Its text names the double exactly.
    const std::string text = Text(TFloatKind::Extended, extended);
    // Extended has 11 more significant bits than double, so even its shortest text lies far nearer
    // to this double than to the next one, and strtod rounds back to it.
    ASSERT_EQ(DoubleBits(std::strtod(text.c_str(), nullptr)), raw);
  }
}

TEST(ExtendedFloatTest, CurrencyIsExact) {
  struct Case {
    int64_t units;
    const char* text;
  };
  // Units are ten-thousandths, so 123400 is 12.34. Whole amounts carry no ".0", unlike the float
  // texts.
  const Case cases[] = {{123400, "12.34"},
                        {-5, "-0.0005"},
                        {0, "0"},
                        {10000, "1"},
                        {INT64_MIN, "-922337203685477.5808"},
                        {INT64_MAX, "922337203685477.5807"}};
  for (const Case& c : cases) {
    std::string text;
    CurrencyToText(c.units, text);
    EXPECT_EQ(text, c.text);
    // Starting from 1 shows that a parsed zero is really stored.
    int64_t units = 1;
    ASSERT_EQ(TextToCurrency(text, units), TNumberParse::Ok);
    EXPECT_EQ(units, c.units);
  }
  int64_t units = 0;
  EXPECT_EQ(TextToCurrency("1.00005", units), TNumberParse::Ok);
  EXPECT_EQ(units, 10000);  // a tie goes to the even unit
  // 1.00015 is 10001.5 units and goes up to 10002, where 1.00005, or 10000.5 units, went down to
  // 10000.
  EXPECT_EQ(TextToCurrency("1.00015", units), TNumberParse::Ok);
  EXPECT_EQ(units, 10002);
  EXPECT_EQ(TextToCurrency("1.2E3", units), TNumberParse::Ok);
  EXPECT_EQ(units, 12000000);
  // This is 2^63 units, one more than INT64_MAX, though the same amount with a minus sign fits as
  // INT64_MIN.
  EXPECT_EQ(TextToCurrency("922337203685477.5808", units), TNumberParse::OutOfRange);
  EXPECT_EQ(TextToCurrency("1E30", units), TNumberParse::OutOfRange);
}

}  // namespace
}  // namespace orv
