/*
 * Turns text into a 32-bit integer in one pass: spaces, sign, base prefix, then digits gathered in
 * a wider unsigned value whose range is checked last, by base and sign. The raising form only
 * wraps the optional one.
 */
#include "base/convert.h"

#include "base/errors.h"
#include "base/text.h"

namespace orv {

std::optional<int32_t> TryStrToInt(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  bool hex = false;
  if (i < text.size() && text[i] == '$') {
    hex = true;
    ++i;
  } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    hex = true;
    i += 2;
  }
  // Refuses texts without a digit, such as "", "-", "$" or "0x".
  if (i == text.size()) return std::nullopt;
  uint64_t value = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    const int digit = hex ? HexDigitValue(c) : IsDigit(c) ? c - '0' : -1;
    if (digit < 0) return std::nullopt;
    value = value * (hex ? 16 : 10) + static_cast<unsigned>(digit);
    // Checked after each digit, so the 64-bit value cannot overflow however long the text is.
    if (value > 0xFFFFFFFFull) return std::nullopt;
  }
  if (hex) {
    // Hexadecimal texts give the bit pattern.
    const auto bits = static_cast<int32_t>(static_cast<uint32_t>(value));
    // Negated as unsigned, where wrapping is defined: "-$1" gives -1, and "-$80000000" stays the
    // lowest integer.
    return negative ? static_cast<int32_t>(0u - static_cast<uint32_t>(bits)) : bits;
  }
  if (negative) {
    // The negative side reaches one further, to -2147483648, hence the negation in 64 bits.
    if (value > 0x80000000ull) return std::nullopt;
    return static_cast<int32_t>(-static_cast<int64_t>(value));
  }
  if (value > 0x7FFFFFFFull) return std::nullopt;
  return static_cast<int32_t>(value);
}

int32_t StrToInt(std::string_view text) {
  if (auto value = TryStrToInt(text)) return *value;
  throw EConvertError::InvalidInteger(text);
}

}  // namespace orv
