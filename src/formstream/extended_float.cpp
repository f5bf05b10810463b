/*
 * Turns the bits of Single, Double and Extended values, and currency amounts in units of 1/10000,
 * into decimal text and back. Going out, a value is unpacked into mantissa and exponent, its
 * shortest digits are found, and these are laid out as text. Coming in, the text is scanned into
 * decimal digits and an exponent, which are divided as big integers, rounded and packed; currency
 * shares the scan but rounds by itself. The digits and the rounding come from exact integers, so
 * the host's floating-point arithmetic has no say in the result.
 */
#include "formstream/extended_float.h"

#include <bit>
#include <cmath>

#include "base/text.h"
#include "formstream/big_integer.h"

namespace orv {

namespace {

// Precision in bits (the integer bit included), the exponent of the unit of
// the last mantissa bit for the smallest exponent, the largest exponent field
// of a finite value.
struct TFormatInfo {
  int Precision;
  int MinUnitExponent;
  int MaxExponentField;
};

constexpr TFormatInfo Info(TFloatKind kind) {
  switch (kind) {
    case TFloatKind::Single:
      // The unit exponent is 1 - bias - fraction bits, here 1 - 127 - 23 = -149. The largest field
      // is one below all ones, which marks infinities and NaNs.
      return {24, -149, 254};
    case TFloatKind::Double:
      return {53, -1074, 2046};
    case TFloatKind::Extended:
      break;
  }
  return {64, -16445, 32766};
}

// A finite value as (-1)^Negative * Mantissa * 2^Exponent. LowerGapHalf: the
// value is a power of two above the smallest exponent, so its lower
// neighbour lies half as far away as its upper one.
struct TUnpacked {
  bool Negative = false;
  uint64_t Mantissa = 0;
  int Exponent = 0;
  bool LowerGapHalf = false;
};

// Returns false for infinities, NaNs and Extended patterns whose integer bit does not fit the
// exponent field; value is then only partly filled and must not be used.
bool Unpack(TFloatKind kind, TFloatBits bits, TUnpacked& value) {
  switch (kind) {
    case TFloatKind::Single:
    case TFloatKind::Double: {
      const int fractionBits = kind == TFloatKind::Single ? 23 : 52;
      const int exponentBits = kind == TFloatKind::Single ? 8 : 11;
      const uint64_t fractionMask = (uint64_t{1} << fractionBits) - 1;
      const uint64_t exponentMask = (uint64_t{1} << exponentBits) - 1;
      const uint64_t field = (bits.Low >> fractionBits) & exponentMask;
      const uint64_t fraction = bits.Low & fractionMask;
      const int bias = static_cast<int>(exponentMask >> 1);
      value.Negative = ((bits.Low >> (fractionBits + exponentBits)) & 1) != 0;
      if (field == exponentMask) return false;
      if (field == 0) {
        value.Mantissa = fraction;
        // Field 0 has no implied top bit and shares the exponent of field 1, so the spacing runs
        // on evenly between them.
        value.Exponent = 1 - bias - fractionBits;
      } else {
        value.Mantissa = fraction | (uint64_t{1} << fractionBits);
        value.Exponent = static_cast<int>(field) - bias - fractionBits;
      }
      // Field 1 is left out: the values below it are spaced just like those above.
      value.LowerGapHalf = field > 1 && fraction == 0;
      return true;
    }
    case TFloatKind::Extended:
      break;
  }
  const int field = bits.High & 0x7FFF;
  const bool integerBit = (bits.Low >> 63) != 0;
  value.Negative = (bits.High >> 15) != 0;
  // Extended stores its integer bit, so the mantissa is taken whole and no implied bit is added.
  value.Mantissa = bits.Low;
  if (field == 0x7FFF) return false;
  if (field == 0) {
    if (integerBit) return false;  // a pseudo-denormal
    value.Exponent = -16445;
  } else {
    if (!integerBit) return false;  // an unnormal
    value.Exponent = field - 16383 - 63;
  }
  value.LowerGapHalf = field > 1 && bits.Low == uint64_t{1} << 63;
  return true;
}

// The masks drop the integer bit that Single and Double imply; Extended keeps it. The caller must
// pass an exponent field that fits.
TFloatBits Pack(TFloatKind kind, bool negative, uint64_t mantissa, uint64_t exponentField) {
  TFloatBits bits;
  switch (kind) {
    case TFloatKind::Single:
      bits.Low = (uint64_t{negative} << 31) | (exponentField << 23) | (mantissa & 0x7FFFFF);
      return bits;
    case TFloatKind::Double:
      bits.Low = (uint64_t{negative} << 63) | (exponentField << 52) | (mantissa & ((uint64_t{1} << 52) - 1));
      return bits;
    case TFloatKind::Extended:
      break;
  }
  bits.Low = mantissa;
  bits.High = static_cast<uint16_t>((negative ? 0x8000 : 0) | exponentField);
  return bits;
}

// The shortest digits that name the value (Burger & Dybvig, free format):
// value ~ 0.d1d2...dn * 10^k.
void ShortestDigits(const TUnpacked& value, std::string& digits, int& k) {
  const bool half = value.LowerGapHalf;
  const bool inclusive = (value.Mantissa & 1) == 0;  // ties round to the even mantissa
  // r/s is the value, mp/s and mm/s the half gaps to its neighbours.
  TBigInt r(value.Mantissa), s(half ? 4 : 2), mp(half ? 2 : 1), mm(1);
  // Everything is scaled by 2, or by 4 when the lower gap is halved, so that the half gaps are
  // whole numbers. For a Double of 1.0, r and s both become 4 * 2^52, with mp 2 and mm 1.
  r.ShiftLeft(half ? 2 : 1);
  if (value.Exponent >= 0) {
    r.ShiftLeft(static_cast<size_t>(value.Exponent));
    mp.ShiftLeft(static_cast<size_t>(value.Exponent));
    mm.ShiftLeft(static_cast<size_t>(value.Exponent));
  } else {
    s.ShiftLeft(static_cast<size_t>(-value.Exponent));
  }
  // An estimate of k that is never too large; the loop below raises it.
  const int topBit = static_cast<int>(std::bit_width(value.Mantissa)) - 1 + value.Exponent;
  // The factor is log10(2), and the small subtraction keeps a rounding error from lifting the
  // estimate. For 1.0 this gives k = 0, which the loop raises to 1, as 1.0 is written 0.1 * 10^1.
  k = static_cast<int>(std::ceil(topBit * 0.30102999566398114 - 1e-9));
  if (k >= 0) {
    s.MulPow10(static_cast<unsigned>(k));
  } else {
    // A negative k scales the value and both gaps up instead of s, which keeps all of them whole.
    r.MulPow10(static_cast<unsigned>(-k));
    mp.MulPow10(static_cast<unsigned>(-k));
    mm.MulPow10(static_cast<unsigned>(-k));
  }
  for (;;) {
    auto high = TBigInt::CompareSum(r, mp, s);
    if (inclusive ? high < 0 : high <= 0) break;
    s.MulSmall(10);
    ++k;
  }
  digits.clear();
  for (;;) {
    r.MulSmall(10);
    mp.MulSmall(10);
    mm.MulSmall(10);
    int digit = 0;
    // At most nine rounds, as r was below s before it was multiplied by 10.
    while (r >= s) {
      r.Sub(s);
      ++digit;
    }
    auto low = r <=> mm;
    auto high = TBigInt::CompareSum(r, mp, s);
    // At the low end the digits so far already read back as this value; at the high end they do
    // once the last digit is raised. Until one of these holds, another digit is needed.
    const bool lowEnd = inclusive ? low <= 0 : low < 0;
    const bool highEnd = inclusive ? high >= 0 : high > 0;
    if (!lowEnd && !highEnd) {
      digits.push_back(static_cast<char>('0' + digit));
      continue;
    }
    if (lowEnd && highEnd) {
      TBigInt twice = r;
      twice.MulSmall(2);
      if (twice >= s) ++digit;  // the nearer of the two; a tie goes up
    } else if (highEnd) {
      // This cannot make a 10: before each round r + mp does not pass s, nor reach it when the
      // ends are inclusive.
      ++digit;
    }
    digits.push_back(static_cast<char>('0' + digit));
    break;
  }
}

// Plain notation or with an exponent, whichever is shorter.
void FormatDigits(bool negative, const std::string& digits, int k, std::string& out) {
  if (negative) out.push_back('-');
  const int n = static_cast<int>(digits.size());
  // The point moves from before the first digit to after it, hence k - 1.
  const std::string exponent = std::to_string(k - 1);
  const int plainLength = k <= 0 ? 2 - k + n : (k < n ? n + 1 : k + 2);
  const int scientificLength = n + (n > 1 ? 1 : 0) + 1 + static_cast<int>(exponent.size());
  // Equal lengths go to plain notation: 0.05 and 5E-2 both take four characters, so "0.05" is
  // written, but 0.005 becomes "5E-3".
  if (plainLength <= scientificLength) {
    if (k <= 0) {
      out.append("0.");
      out.append(static_cast<size_t>(-k), '0');
      out.append(digits);
    } else if (k < n) {
      out.append(digits, 0, static_cast<size_t>(k));
      out.push_back('.');
      out.append(digits, static_cast<size_t>(k));
    } else {
      out.append(digits);
      out.append(static_cast<size_t>(k - n), '0');
      out.append(".0");
    }
  } else {
    out.push_back(digits[0]);
    if (n > 1) {
      out.push_back('.');
      out.append(digits, 1);
    }
    out.push_back('E');
    out.append(exponent);
  }
}

// A decimal number as Digits * 10^Exponent, Digits without leading or
// trailing zeros (empty for zero).
struct TDecimal {
  bool Negative = false;
  std::string Digits;
  int64_t Exponent = 0;
};

// More significant digits than this are cut, remembering whether the cut ones
// were zero: enough to round every halfway case of the extended format.
constexpr size_t kMaxDigits = 20000;
// Bounds the written exponent while it is read, so that a long run of digits cannot overflow it.
constexpr int64_t kMaxExponent = 1000000;

// Needs a fresh value, as it adds to what is there. The whole text must be a number, without
// blanks; "1." and ".5" pass, while "." and "1e-" do not.
bool ScanDecimal(std::string_view text, TDecimal& value) {
  size_t i = 0;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) value.Negative = text[i++] == '-';
  bool anyDigit = false, cutNonZero = false;
  auto addDigit = [&](char c, bool fraction) {
    anyDigit = true;
    if (value.Digits.empty() && c == '0') {
      // Leading zeros are not stored, but after the point they still move the exponent: "0.05"
      // gives Digits "5" and Exponent -2.
      if (fraction) --value.Exponent;
      return;
    }
    if (value.Digits.size() < kMaxDigits) {
      value.Digits.push_back(c);
      if (fraction) --value.Exponent;
    } else {
      if (c != '0') cutNonZero = true;
      if (!fraction) ++value.Exponent;
    }
  };
  while (i < text.size() && IsDigit(text[i])) addDigit(text[i++], false);
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && IsDigit(text[i])) addDigit(text[i++], true);
  }
  if (!anyDigit) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    if (i == text.size()) return false;
    int64_t exponent = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i)
      exponent = std::min(exponent * 10 + (text[i] - '0'), kMaxExponent);
    value.Exponent += negative ? -exponent : exponent;
  }
  if (i != text.size()) return false;
  if (cutNonZero) {
    // One more digit stands for the nonzero ones that were cut, so a number just above a halfway
    // point is not taken for a tie.
    value.Digits.push_back('1');
    --value.Exponent;
  }
  while (!value.Digits.empty() && value.Digits.back() == '0') {
    value.Digits.pop_back();
    ++value.Exponent;
  }
  return true;
}

TBigInt DigitsToBigInt(const std::string& digits) {
  TBigInt value;
  size_t i = 0;
  // The odd digits go first so that the rest are full chunks of nine: 11 digits are read as 2,
  // then 9.
  const size_t head = digits.size() % 9;
  auto addChunk = [&](size_t length) {
    uint32_t chunk = 0, scale = 1;
    for (size_t j = 0; j < length; ++j, ++i) {
      chunk = chunk * 10 + static_cast<uint32_t>(digits[i] - '0');
      scale *= 10;
    }
    value.MulSmall(scale);
    value.AddSmall(chunk);
  };
  if (head != 0) addChunk(head);
  while (i < digits.size()) addChunk(9);
  return value;
}

TNumberParse DecimalToFloat(TFloatKind kind, const TDecimal& decimal, TFloatBits& bits) {
  const TFormatInfo info = Info(kind);
  if (decimal.Digits.empty()) {
    bits = Pack(kind, decimal.Negative, 0, 0);
    return TNumberParse::Ok;
  }
  // The value lies below 10^magnitude and not below a tenth of that. Beyond 5000 either way it is
  // outside even Extended, whose limit is near 10^4932, so huge powers are never built. Too large
  // is an error, too small a signed zero.
  const int64_t magnitude = static_cast<int64_t>(decimal.Digits.size()) + decimal.Exponent;
  if (magnitude > 5000) return TNumberParse::OutOfRange;
  if (magnitude < -5000) {
    bits = Pack(kind, decimal.Negative, 0, 0);
    return TNumberParse::Ok;
  }
  TBigInt num = DigitsToBigInt(decimal.Digits), den(1);
  if (decimal.Exponent >= 0)
    num.MulPow10(static_cast<unsigned>(decimal.Exponent));
  else
    den.MulPow10(static_cast<unsigned>(-decimal.Exponent));
  // q = floor(num * 2^scale / den) gets between Precision + 2 and Precision + 3 bits.
  const int64_t scale =
      info.Precision + 2 + static_cast<int64_t>(den.BitLength()) - static_cast<int64_t>(num.BitLength());
  if (scale > 0)
    num.ShiftLeft(static_cast<size_t>(scale));
  else
    den.ShiftLeft(static_cast<size_t>(-scale));
  TBigInt q;
  num.DivMod(den, q);
  const bool remainder = !num.IsZero();
  // value = (q + remainder / den) * 2^-scale; keep Precision bits of q.
  int64_t shift = static_cast<int64_t>(q.BitLength()) - info.Precision;
  // For 0.1 as Single, num is 1, den 10 and scale 29, so q is 53687091 with 26 bits. Shift is 2
  // and exponent -27; the mantissa 13421772 rounds up to 13421773, and the field is 123.
  int64_t exponent = shift - scale;
  if (exponent < info.MinUnitExponent) {
    // Below the normal range the exponent stays at its minimum and more bits of q are dropped,
    // perhaps all of them.
    shift += info.MinUnitExponent - exponent;
    exponent = info.MinUnitExponent;
  }
  const auto ushift = static_cast<size_t>(shift);
  uint64_t mantissa = q.Bits(ushift, static_cast<unsigned>(info.Precision));
  const bool roundBit = q.Bit(ushift - 1);
  // Tells a true tie from a value just above it; the division's remainder counts as well as the
  // lower bits of q.
  const bool sticky = remainder || q.AnyBitBelow(ushift - 1);
  const uint64_t top = uint64_t{1} << (info.Precision - 1);
  if (roundBit && (sticky || (mantissa & 1) != 0)) {
    ++mantissa;
    // Rounding up all ones carries out of the mantissa: 64 bits wrap to zero, while the shorter
    // ones reach 2^Precision.
    if (info.Precision == 64 ? mantissa == 0 : mantissa == top << 1) {
      mantissa = top;
      ++exponent;
    }
  }
  int64_t field = 0;
  // Without its top bit the mantissa is subnormal and keeps field 0. One that was rounded up to
  // the top bit gets field 1, the smallest normal value.
  if (mantissa >= top) field = exponent - info.MinUnitExponent + 1;
  if (field > info.MaxExponentField) return TNumberParse::OutOfRange;
  bits = Pack(kind, decimal.Negative, mantissa, static_cast<uint64_t>(field));
  return TNumberParse::Ok;
}

}  // namespace

// Appends to out, and leaves it untouched when it returns false.
bool FloatToText(TFloatKind kind, TFloatBits bits, std::string& out) {
  TUnpacked value;
  if (!Unpack(kind, bits, value)) return false;
  // Zero is written here because the digit search needs a nonzero mantissa; the sign of a negative
  // zero is kept.
  if (value.Mantissa == 0) {
    out.append(value.Negative ? "-0.0" : "0.0");
    return true;
  }
  std::string digits;
  int k = 0;
  ShortestDigits(value, digits, k);
  FormatDigits(value.Negative, digits, k, out);
  return true;
}

TNumberParse TextToFloat(TFloatKind kind, std::string_view text, TFloatBits& bits) {
  TDecimal decimal;
  if (!ScanDecimal(text, decimal)) return TNumberParse::Syntax;
  return DecimalToFloat(kind, decimal, bits);
}

TFloatBits DoubleToExtended(uint64_t doubleBits) {
  const bool negative = (doubleBits >> 63) != 0;
  const uint64_t field = (doubleBits >> 52) & 0x7FF;
  const uint64_t fraction = doubleBits & ((uint64_t{1} << 52) - 1);
  // Shifting by 11 puts the 52 fraction bits right under the explicit integer bit, so a NaN keeps
  // its fraction.
  if (field == 0x7FF) return Pack(TFloatKind::Extended, negative, (uint64_t{1} << 63) | (fraction << 11), 0x7FFF);
  if (field == 0) {
    if (fraction == 0) return Pack(TFloatKind::Extended, negative, 0, 0);
    // A subnormal Double is a normal Extended, so its top bit moves up to the integer bit.
    // Fraction 1 has 63 zeros before it and gets field 15309, which is 2^-1074.
    const int zeros = std::countl_zero(fraction);
    // fraction * 2^-1074 = (fraction << zeros) * 2^(-1074 - zeros)
    return Pack(TFloatKind::Extended, negative, fraction << zeros, static_cast<uint64_t>(-1074 - zeros + 16445 + 1));
  }
  return Pack(TFloatKind::Extended, negative, ((uint64_t{1} << 52) | fraction) << 11, field + 16383 - 1023);
}

void CurrencyToText(int64_t units, std::string& out) {
  const bool negative = units < 0;
  // Negating as unsigned also works for the lowest int64_t, which has no positive counterpart.
  const uint64_t amount = negative ? 0 - static_cast<uint64_t>(units) : static_cast<uint64_t>(units);
  if (negative) out.push_back('-');
  out.append(std::to_string(amount / 10000));
  uint64_t fraction = amount % 10000;
  if (fraction != 0) {
    char text[5] = {};
    // Fills all four places so that leading zeros stay: 500 units give "0500", and without the
    // trailing zeros the text is "0.05".
    for (int i = 3; i >= 0; --i, fraction /= 10) text[i] = static_cast<char>('0' + fraction % 10);
    int length = 4;
    while (text[length - 1] == '0') --length;
    out.push_back('.');
    out.append(text, static_cast<size_t>(length));
  }
}

TNumberParse TextToCurrency(std::string_view text, int64_t& units) {
  TDecimal decimal;
  if (!ScanDecimal(text, decimal)) return TNumberParse::Syntax;
  if (decimal.Digits.empty()) {
    units = 0;
    return TNumberParse::Ok;
  }
  const int64_t exponent = decimal.Exponent + 4;  // in units of 1/10000
  // Over 20 digits cannot fit 64 bits, so this stops before a large power is built.
  if (static_cast<int64_t>(decimal.Digits.size()) + exponent > 20) return TNumberParse::OutOfRange;
  TBigInt num = DigitsToBigInt(decimal.Digits), q;
  if (exponent >= 0) {
    num.MulPow10(static_cast<unsigned>(exponent));
    q = num;
  } else if (static_cast<int64_t>(decimal.Digits.size()) + exponent < -1) {
    q = TBigInt(0);  // below half a unit
  } else {
    TBigInt den(1);
    den.MulPow10(static_cast<unsigned>(-exponent));
    num.DivMod(den, q);
    // DivMod left the remainder in num; doubled, it is compared with den to find the half, and
    // ties go to the even unit. "0.00025" is 2.5 units and gives 2, "0.00035" gives 4.
    num.MulSmall(2);
    auto half = num <=> den;
    if (half > 0 || (half == 0 && q.Bit(0))) q.AddSmall(1);
  }
  if (q.BitLength() > 64) return TNumberParse::OutOfRange;
  const uint64_t amount = q.Bits(0, 64);
  // The negative side reaches one unit further, to -2^63.
  const uint64_t limit = decimal.Negative ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
  if (amount > limit) return TNumberParse::OutOfRange;
  units = decimal.Negative ? static_cast<int64_t>(0 - amount) : static_cast<int64_t>(amount);
  return TNumberParse::Ok;
}

}  // namespace orv
