/*
 * Parses one JSON text by recursive descent. ParseJson makes a reader for a single call;
 * ReadDocument asks ReadValue for the one value, and ReadValue picks a branch by the first
 * character and recurses through ReadObject and ReadArray with a growing depth. The methods share
 * the cursor FPos, which only moves forward and never passes the end of FText. A fault leaves
 * through Fail as an exception, so a caller gets a whole value or none.
 */
#include "json_reader.h"

#include <cstdlib>
#include <stdexcept>

namespace orv::test {

namespace {

class TJsonReader {
 public:
  explicit TJsonReader(std::string_view text) : FText(text) {}

  TJsonValue ReadDocument() {
    TJsonValue value = ReadValue(0);
    SkipBlanks();
    if (FPos != FText.size()) Fail("text after the value");
    return value;
  }

 private:
  // The outermost value has depth 0, so 65 arrays inside one another are read and a 66th fails;
  // this bounds the recursion and with it the stack.
  static constexpr int kMaxDepth = 64;

  [[noreturn]] void Fail(const std::string& what) const {
    throw std::runtime_error("not JSON at offset " + std::to_string(FPos) + ": " + what);
  }
  void SkipBlanks() {
    while (FPos < FText.size() &&
           (FText[FPos] == ' ' || FText[FPos] == '\t' || FText[FPos] == '\n' || FText[FPos] == '\r'))
      ++FPos;
  }
  // Moves past blanks even when C is not there, so a failed Expect reports the offset of the
  // character found in its place.
  bool Take(char c) {
    SkipBlanks();
    if (FPos < FText.size() && FText[FPos] == c) {
      ++FPos;
      return true;
    }
    return false;
  }
  void Expect(char c) {
    if (!Take(c)) Fail(std::string("'") + c + "' expected");
  }
  // Skips no blanks, unlike Take: the second half of a surrogate pair must follow the first at
  // once. substr stops at the end of the text, so a word cut short just does not match.
  bool TakeWord(std::string_view word) {
    if (FText.substr(FPos, word.size()) != word) return false;
    FPos += word.size();
    return true;
  }

  TJsonValue ReadValue(int depth) {
    if (depth > kMaxDepth) Fail("nested too deep");
    SkipBlanks();
    if (FPos == FText.size()) Fail("a value expected");
    TJsonValue value;
    const char c = FText[FPos];
    if (c == '{') {
      value.Kind = TJsonValue::TKind::Object;
      ReadObject(value, depth);
    } else if (c == '[') {
      value.Kind = TJsonValue::TKind::Array;
      ReadArray(value, depth);
    } else if (c == '"') {
      value.Kind = TJsonValue::TKind::String;
      value.String = ReadString();
    } else if (TakeWord("true") || TakeWord("false")) {
      value.Kind = TJsonValue::TKind::Bool;
      value.Bool = c == 't';
    } else if (!TakeWord("null")) {
      // What is no known word is tried as a number, and ReadNumber refuses a text such as nil with
      // "a value expected". After null, Kind keeps its default.
      value.Kind = TJsonValue::TKind::Number;
      value.Number = ReadNumber();
    }
    return value;
  }

  // Called with the cursor on the brace. Only an empty object may close at once: after a comma the
  // loop wants another name, so {"a":1,} fails at the closing brace.
  void ReadObject(TJsonValue& value, int depth) {
    ++FPos;
    if (Take('}')) return;
    do {
      SkipBlanks();
      if (FPos == FText.size() || FText[FPos] != '"') Fail("a member name expected");
      std::string name = ReadString();
      if (value.Has(name)) Fail("the member \"" + name + "\" twice");
      Expect(':');
      value.Members.emplace_back(std::move(name), ReadValue(depth + 1));
    } while (Take(','));
    Expect('}');
  }

  void ReadArray(TJsonValue& value, int depth) {
    ++FPos;
    if (Take(']')) return;
    do {
      value.Items.push_back(ReadValue(depth + 1));
    } while (Take(','));
    Expect(']');
  }

  // Checks the grammar by hand, since strtod alone would also take 0x10, inf or +1. 007 fails, as
  // three digits that begin with a zero; 0.5 has a single digit before the point and passes.
  // strtod needs a terminated string, hence the copy.
  double ReadNumber() {
    const size_t start = FPos;
    auto digits = [&] {
      const size_t from = FPos;
      while (FPos < FText.size() && FText[FPos] >= '0' && FText[FPos] <= '9') ++FPos;
      return FPos - from;
    };
    if (FPos < FText.size() && FText[FPos] == '-') ++FPos;
    const size_t intStart = FPos;
    const size_t intDigits = digits();
    if (intDigits == 0) Fail("a value expected");
    if (intDigits > 1 && FText[intStart] == '0') Fail("a number with a leading zero");
    if (FPos < FText.size() && FText[FPos] == '.') {
      ++FPos;
      if (digits() == 0) Fail("digits after '.' expected");
    }
    if (FPos < FText.size() && (FText[FPos] == 'e' || FText[FPos] == 'E')) {
      ++FPos;
      if (FPos < FText.size() && (FText[FPos] == '+' || FText[FPos] == '-')) ++FPos;
      if (digits() == 0) Fail("digits of the exponent expected");
    }
    return std::strtod(std::string(FText.substr(start, FPos - start)).c_str(), nullptr);
  }

  unsigned ReadHex4() {
    if (FText.size() - FPos < 4) Fail("four hex digits expected");
    unsigned code = 0;
    for (int i = 0; i < 4; ++i) {
      const char h = FText[FPos++];
      code <<= 4;
      if (h >= '0' && h <= '9')
        code |= static_cast<unsigned>(h - '0');
      else if (h >= 'a' && h <= 'f')
        code |= static_cast<unsigned>(h - 'a' + 10);
      else if (h >= 'A' && h <= 'F')
        code |= static_cast<unsigned>(h - 'A' + 10);
      else
        Fail("a hex digit expected");
    }
    return code;
  }

  // The first byte tells the length and each later byte carries six bits: 0x20AC gives E2 82 AC.
  static void AppendUtf8(std::string& out, unsigned code) {
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (code >> 18));
      out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }

  // An escape after its backslash, appended to Out as UTF-8.
  void ReadEscape(std::string& out) {
    if (FPos == FText.size()) Fail("an escape expected");
    const char e = FText[FPos++];
    switch (e) {
      case '"':
      case '\\':
      case '/':
        out += e;
        return;
      case 'b':
        out += '\b';
        return;
      case 'f':
        out += '\f';
        return;
      case 'n':
        out += '\n';
        return;
      case 'r':
        out += '\r';
        return;
      case 't':
        out += '\t';
        return;
      case 'u':
        break;
      default:
        Fail(std::string("an unknown escape \\") + e);
    }
    unsigned code = ReadHex4();
    // A file name's byte that is not UTF-8 (\udc80 to \udcff): the byte,
    // as a script gives it back (Python's os.fsencode).
    if (code >= 0xDC80 && code <= 0xDCFF) {
      out += static_cast<char>(code - 0xDC00);
      return;
    }
    // Has to come after the byte range above, which lies within the low surrogates and would be
    // refused here.
    if (code >= 0xDC00 && code <= 0xDFFF) Fail("a lone low surrogate");
    if (code >= 0xD800 && code <= 0xDBFF) {
      if (!TakeWord("\\u")) Fail("a high surrogate without its low one");
      const unsigned low = ReadHex4();
      if (low < 0xDC00 || low > 0xDFFF) Fail("a high surrogate without its low one");
      code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
    }
    AppendUtf8(out, code);
  }

  std::string ReadString() {
    ++FPos;
    std::string out;
    for (;;) {
      if (FPos == FText.size()) Fail("the string does not end");
      const char c = FText[FPos++];
      if (c == '"') return out;
      // Without the cast, bytes from 0x80 up would be negative where char is signed, and be
      // refused as control characters.
      if (static_cast<unsigned char>(c) < 0x20) Fail("a control character in a string");
      if (c == '\\')
        ReadEscape(out);
      else
        out += c;
    }
  }

  std::string_view FText;
  size_t FPos = 0;
};

}  // namespace

const TJsonValue& TJsonValue::operator[](const std::string& name) const {
  for (const auto& [key, value] : Members)
    if (key == name) return value;
  throw std::out_of_range("no member \"" + name + "\"");
}

const TJsonValue& TJsonValue::operator[](size_t index) const {
  if (index >= Items.size()) throw std::out_of_range("no item " + std::to_string(index));
  return Items[index];
}

bool TJsonValue::Has(const std::string& name) const {
  for (const auto& member : Members)
    if (member.first == name) return true;
  return false;
}

TJsonValue ParseJson(std::string_view text) { return TJsonReader(text).ReadDocument(); }

}  // namespace orv::test
