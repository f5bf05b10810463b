#pragma once

// Small text operations that every layer needs: ASCII letter case, counted
// nouns, and UTF-8 sequences.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace orv {

// The letter in lower (upper) case when it is an ASCII letter; any other byte
// as it is, so that the bytes of a code page above 127 are never touched.
constexpr char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
constexpr char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
std::string LowerAscii(std::string_view text);

// Whether A and B are the same text but for the case of ASCII letters.
bool SameTextAscii(std::string_view a, std::string_view b);
// A hash of Text that texts SameTextAscii finds equal share (and only a few
// others: it takes the bytes eight at a time, each with its 0x20 bit set,
// which makes A to Z a to z and folds some other pairs alike).
size_t SameTextAsciiHash(std::string_view text);

// The blanks between the tokens of a text: space, tab, CR and LF.
constexpr bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// The value of the hexadecimal digit C, in either letter case; -1 for any
// other byte.
constexpr int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// "1 file", "2 files": N with the noun that fits it.
std::string Plural(size_t n, std::string_view one, std::string_view many);

// The well-formed UTF-8 sequence at At of Text (At within Text): its length
// (1 for ASCII), with its code point in Code; 0 when the bytes there are not
// one (overlong forms, surrogates and code points above U+10FFFF are not).
size_t DecodeUtf8(std::string_view text, size_t at, uint32_t& code);

// The length of the well-formed UTF-8 sequence at At, or 0 (DecodeUtf8).
size_t Utf8SequenceLength(std::string_view text, size_t at);

// Whether Text is well-formed UTF-8 throughout.
bool IsUtf8(std::string_view text);

// Text as it may be shown on a terminal or in a window: every control
// character a terminal could act on escaped as GNU ls escapes it, so that
// a name such as "Yy\033[8mHidden.dfm" shows as typed and hides nothing.
// The control characters U+0000 to U+001F and U+007F become "\a", "\b",
// "\t", "\n", "\v", "\f", "\r" or three octal digits ("\033"); the
// control characters U+0080 to U+009F in UTF-8 become the octal digits of
// their two bytes ("\302\233"). Everything else, the backslash of a
// Windows path included, stays as it is.
std::string ShownText(std::string_view text);

}  // namespace orv
