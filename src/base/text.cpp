/*
 * Compares, hashes, decodes and escapes text byte by byte, independent of any locale.
 * SameTextAscii and SameTextAsciiHash belong together: texts the first calls equal must hash
 * alike. DecodeUtf8 holds all the UTF-8 rules, and the length and validity checks rest on its
 * result. ShownText does not decode; it looks for the few byte patterns it must escape and copies
 * the runs between them whole.
 */
#include "base/text.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace orv {

std::string LowerAscii(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = LowerAscii(c);
  return lower;
}

bool SameTextAscii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

size_t SameTextAsciiHash(std::string_view text) {
  constexpr uint64_t kFold = 0x2020202020202020ull;
  constexpr uint64_t kMix = 0x9E3779B97F4A7C15ull;
  // The length seeds the hash because the fold turns both zero padding and a space into 0x20: "a"
  // and "a " give the same tail word and differ only here.
  uint64_t hash = text.size() * kMix;
  size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    uint64_t word;
    std::memcpy(&word, text.data() + i, 8);
    hash = (hash ^ (word | kFold)) * kMix;
    hash ^= hash >> 29;
  }
  uint64_t tail = 0;
  std::memcpy(&tail, text.data() + i, text.size() - i);
  hash = (hash ^ (tail | kFold)) * kMix;
  return static_cast<size_t>(hash ^ (hash >> 32));
}

std::string Plural(size_t n, std::string_view one, std::string_view many) {
  std::string text = std::to_string(n);
  text += ' ';
  text += n == 1 ? one : many;
  return text;
}

// The code is built up in place, so after a return of 0 it may hold a partial value and must not
// be used.
size_t DecodeUtf8(std::string_view text, size_t at, uint32_t& code) {
  const auto c = static_cast<unsigned char>(text[at]);
  if (c < 0x80) {
    code = c;
    return 1;
  }
  // The lead byte: how many continuation bytes follow, and its bits.
  size_t extra = 0;
  // C0 and C1 could only begin overlong forms and F5 upwards only values above U+10FFFF, so they
  // fall through to 0, as does a stray continuation byte.
  if (c >= 0xC2 && c <= 0xDF) {
    extra = 1;
    code = c & 0x1Fu;
  } else if (c >= 0xE0 && c <= 0xEF) {
    extra = 2;
    code = c & 0x0Fu;
  } else if (c >= 0xF0 && c <= 0xF4) {
    extra = 3;
    code = c & 0x07u;
  } else {
    return 0;
  }
  if (text.size() - at <= extra) return 0;
  for (size_t k = 1; k <= extra; ++k) {
    const auto next = static_cast<unsigned char>(text[at + k]);
    if ((next & 0xC0) != 0x80) return 0;
    code = (code << 6) | (next & 0x3Fu);
  }
  // The least code point each length may hold: anything below is overlong.
  constexpr std::array<uint32_t, 4> kLeast = {0, 0x80, 0x800, 0x10000};
  // E0 80 AF passes the bit checks but yields 0x2F, below the 0x800 that three bytes must reach,
  // so it is refused.
  if (code < kLeast[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return extra + 1;
}

size_t Utf8SequenceLength(std::string_view text, size_t at) {
  uint32_t code = 0;
  return DecodeUtf8(text, at, code);
}

bool IsUtf8(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    const size_t length = Utf8SequenceLength(text, i);
    // Leaving here also keeps the loop finite, since a length of 0 would never advance i.
    if (length == 0) return false;
    i += length;
  }
  return true;
}

namespace {

// Whether any of the eight bytes at Bytes may be one that ShownText shows
// otherwise: below 0x20, 0x7F, or 0xC2 (which may begin a C1 control).
bool MayShowOtherwise(const char* bytes) {
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  constexpr uint64_t kHighs = 0x8080808080808080ull;
  uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  const auto anyZero = [&](uint64_t v) { return (v - kOnes) & ~v & kHighs; };
  // A byte below 0x20 wraps and sets its high bit: 0x1B gives 0xFB. Masking with ~word drops bytes
  // that had that bit already. A borrow into the next byte starts only at a byte that is itself
  // flagged, so it cannot make a clean word test positive.
  const uint64_t below20 = (word - kOnes * 0x20) & ~word & kHighs;
  return (below20 | anyZero(word ^ (kOnes * 0x7F)) | anyZero(word ^ (kOnes * 0xC2))) != 0;
}

void AppendOctal(std::string& out, unsigned char byte) {
  out += '\\';
  out += static_cast<char>('0' + (byte >> 6));
  out += static_cast<char>('0' + ((byte >> 3) & 7));
  out += static_cast<char>('0' + (byte & 7));
}

}  // namespace

std::string ShownText(std::string_view text) {
  static constexpr char kLetters[] = "abtnvfr";  // \a (7) to \r (13)
  std::string out;
  out.reserve(text.size());
  // Most texts have nothing to show otherwise: the bytes between those that
  // are shown otherwise are taken as a whole.
  size_t plain = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    while (i + 8 <= text.size() && !MayShowOtherwise(text.data() + i)) i += 8;
    // The skip above may end exactly at the end of the text, where there is no byte left to read.
    if (i == text.size()) break;
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte >= 0x20 && byte != 0x7F && byte != 0xC2) continue;
    const bool c1 = byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                    static_cast<unsigned char>(text[i + 1]) < 0xA0;
    // C2 A9, a printable character, or a C2 that ends the text stays in the plain run.
    if (byte == 0xC2 && !c1) continue;
    out.append(text, plain, i - plain);
    if (c1) {
      AppendOctal(out, byte);
      // Advancing i here takes the second byte of the pair, so the next plain run starts after
      // both.
      AppendOctal(out, static_cast<unsigned char>(text[++i]));
    } else if (byte >= 7 && byte <= 13) {
      out += '\\';
      out += kLetters[byte - 7];
    } else {
      AppendOctal(out, byte);
    }
    plain = i + 1;
  }
  out.append(text, plain);
  return out;
}

}  // namespace orv
