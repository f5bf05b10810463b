#include "formstream/form_text_parser.h"

#include <array>
#include <charconv>
#include <string>
#include <vector>

#include "formstream/extended_float.h"
#include "formstream/form_names.h"
#include "formstream/form_stream.h"

namespace orv {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

constexpr std::array<int8_t, 256> kHexValue = [] {
  std::array<int8_t, 256> table{};
  for (auto& value : table) value = -1;
  for (int i = 0; i < 10; ++i) table[static_cast<size_t>('0' + i)] = static_cast<int8_t>(i);
  for (int i = 0; i < 6; ++i) {
    table[static_cast<size_t>('A' + i)] = static_cast<int8_t>(10 + i);
    table[static_cast<size_t>('a' + i)] = static_cast<int8_t>(10 + i);
  }
  return table;
}();

bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
    if (x != b[i]) return false;  // b is lower case
  }
  return true;
}

class TFormTextParser {
 public:
  TFormTextParser(std::string_view text, TFormHandler& handler) : FText(text), FHandler(handler) {}

  void Parse() {
    SkipSpace();
    ParseObject();
    SkipSpace();
    if (FPos != FText.size()) Error("text after the end of the top object");
  }

  void ParseLoneValue() {
    ParseValue(false);
    SkipSpace();
    if (FPos != FText.size()) Error("text after the value");
  }

 private:
  [[noreturn]] void ErrorAt(size_t pos, const std::string& what) const {
    // The line and column of pos, counted from the last line start we passed.
    int line = FLine;
    size_t lineStart = FLineStart;
    for (size_t i = FLineStart; i < pos && i < FText.size(); ++i)
      if (FText[i] == '\n') {
        ++line;
        lineStart = i + 1;
      }
    throw EParserError("Syntax error at line " + std::to_string(line) + ", column " +
                       std::to_string(pos - lineStart + 1) + ": " + what);
  }
  [[noreturn]] void Error(const std::string& what) const { ErrorAt(FPos, what); }

  char Peek() const { return FPos < FText.size() ? FText[FPos] : '\0'; }
  bool AtEnd() const { return FPos >= FText.size(); }

  void SkipSpace() {
    while (FPos < FText.size()) {
      char c = FText[FPos];
      if (c == '\n') {
        ++FLine;
        FLineStart = FPos + 1;
      } else if (c != ' ' && c != '\r' && c != '\t') {
        break;
      }
      ++FPos;
    }
  }

  void Expect(char c, const char* what) {
    SkipSpace();
    if (Peek() != c) Error(std::string(what) + " expected");
    ++FPos;
  }

  std::string_view IdentAt(size_t pos) const {
    size_t end = pos;
    if (end < FText.size() && IsIdentStart(static_cast<unsigned char>(FText[end]))) {
      ++end;
      while (end < FText.size() && IsIdentChar(static_cast<unsigned char>(FText[end]))) ++end;
    }
    return FText.substr(pos, end - pos);
  }

  std::string_view ReadIdent(const char* what) {
    SkipSpace();
    std::string_view ident = IdentAt(FPos);
    if (ident.empty()) Error(std::string(what) + " expected");
    if (ident.size() > 255) Error(std::string(what) + " longer than 255 characters");
    FPos += ident.size();
    return ident;
  }

  // The keyword at the current position (lower case) unless it names a
  // property ("end = 1"); empty otherwise.
  std::string_view KeywordHere() const {
    std::string_view ident = IdentAt(FPos);
    size_t next = FPos + ident.size();
    while (next < FText.size() &&
           (FText[next] == ' ' || FText[next] == '\t' || FText[next] == '\r' || FText[next] == '\n'))
      ++next;
    if (next < FText.size() && FText[next] == '=') return {};
    for (std::string_view keyword : {"end", "object", "inherited", "inline", "item"})
      if (SameText(ident, keyword)) return keyword;
    return {};
  }

  void Enter() {
    if (++FDepth > kMaxFormDepth)
      Error("objects and values nest deeper than " + std::to_string(kMaxFormDepth) + " levels");
  }
  void Leave() { --FDepth; }

  void ParseObject() {
    SkipSpace();
    TObjectHeader header;
    std::string_view keyword = KeywordHere();
    if (keyword == "inherited")
      header.Flags = kObjectInherited;
    else if (keyword == "inline")
      header.Flags = kObjectInline;
    else if (keyword != "object")
      Error("'object', 'inherited' or 'inline' expected");
    Enter();
    FPos += keyword.size();
    std::string_view first = ReadIdent("an object name or class");
    SkipSpace();
    if (Peek() == ':') {
      ++FPos;
      header.Name = first;
      header.ClassName = ReadIdent("a class name");
      SkipSpace();
    } else {
      header.ClassName = first;
    }
    if (Peek() == '[') {
      ++FPos;
      header.Flags |= kObjectHasPosition;
      header.Position = ReadInteger();
      header.PositionType = SmallestIntegerType(header.Position);
      Expect(']', "']'");
    }
    FHandler.BeginObject(header);
    for (;;) {
      SkipSpace();
      if (!KeywordHere().empty()) break;
      ParseProperty();
    }
    FHandler.EndProperties();
    for (;;) {
      SkipSpace();
      std::string_view next = KeywordHere();
      if (next == "end") {
        FPos += next.size();
        break;
      }
      if (next != "object" && next != "inherited" && next != "inline") Error("'end' expected");
      ParseObject();
    }
    FHandler.EndObject();
    Leave();
  }

  void ParseProperty() {
    std::string_view name = ReadIdent("a property name");
    Expect('=', "'='");
    FHandler.Property(name);
    ParseValue(false);
  }

  int64_t ReadInteger() {
    SkipSpace();
    const size_t start = FPos;
    int64_t value;
    if (!ReadNumber(&value)) ErrorAt(start, "an integer expected");
    return value;
  }

  void ParseValue(bool inList) {
    SkipSpace();
    const size_t start = FPos;
    char c = Peek();
    switch (c) {
      case '(':
        ++FPos;
        Enter();
        FHandler.BeginList();
        for (;;) {
          SkipSpace();
          if (Peek() == ')') break;
          if (AtEnd()) Error("')' expected");
          ParseValue(true);
        }
        ++FPos;
        FHandler.EndList();
        Leave();
        return;
      case '[':
        ++FPos;
        FHandler.BeginSet();
        SkipSpace();
        if (Peek() == ']') {
          ++FPos;
        } else {
          for (;;) {
            FHandler.SetElement(ReadIdent("a set element"));
            SkipSpace();
            if (Peek() == ']') {
              ++FPos;
              break;
            }
            if (Peek() != ',') Error("',' or ']' expected");
            ++FPos;
          }
        }
        FHandler.EndSet();
        return;
      case '{':
        ++FPos;
        ParseBinary();
        return;
      case '<':
        ++FPos;
        ParseCollection();
        return;
      case '\'':
      case '#':
        ParseString();
        return;
      default:
        break;
    }
    if (c == '-' || c == '$' || IsDigit(c)) {
      ParseNumber();
      return;
    }
    if (IsIdentStart(static_cast<unsigned char>(c))) {
      std::string_view ident = ReadIdent("a value");
      if (SameText(ident, "true")) {
        FHandler.Scalar(TValueType::True);
      } else if (SameText(ident, "false")) {
        FHandler.Scalar(TValueType::False);
      } else if (SameText(ident, "nil")) {
        FHandler.Scalar(TValueType::Nil);
      } else if (SameText(ident, "null")) {
        if (inList) ErrorAt(start, "Null cannot stand in a list");
        FHandler.Scalar(TValueType::Null);
      } else {
        FHandler.Ident(ident);
      }
      return;
    }
    Error("a value expected");
  }

  // Hex digits in pairs up to '}', whitespace anywhere between the pairs.
  void ParseBinary() {
    const size_t close = FText.find('}', FPos);
    FBytes.resize(((close == std::string_view::npos ? FText.size() : close) - FPos) / 2);
    size_t length = 0;
    for (;;) {
      while (FPos + 1 < FText.size()) {  // the common case: a run of digit pairs
        const int high = kHexValue[static_cast<unsigned char>(FText[FPos])];
        const int low = kHexValue[static_cast<unsigned char>(FText[FPos + 1])];
        if ((high | low) < 0) break;
        FBytes[length++] = static_cast<char>(high * 16 + low);
        FPos += 2;
      }
      SkipSpace();
      const char c = Peek();
      if (c == '}') {
        ++FPos;
        break;
      }
      if (HexDigit(c) < 0) Error(AtEnd() ? "'}' expected" : "a hex digit expected");
      if (HexDigit(FPos + 1 < FText.size() ? FText[FPos + 1] : '\0') < 0) {
        ++FPos;
        Error("a second hex digit expected");
      }
    }
    FBytes.resize(length);
    FHandler.Binary(FBytes);
  }

  void ParseCollection() {
    Enter();
    FHandler.BeginCollection();
    for (;;) {
      SkipSpace();
      if (Peek() == '>') {
        ++FPos;
        break;
      }
      if (KeywordHere() != "item") Error("'item' or '>' expected");
      FPos += 4;
      Enter();
      TItemOrder order;
      SkipSpace();
      if (Peek() == '[') {
        ++FPos;
        order.HasOrder = true;
        order.Value = ReadInteger();
        order.Type = SmallestIntegerType(order.Value);
        Expect(']', "']'");
      }
      FHandler.BeginItem(order);
      for (;;) {
        SkipSpace();
        std::string_view keyword = KeywordHere();
        if (keyword == "end") {
          FPos += 3;
          break;
        }
        if (!keyword.empty()) Error("'end' expected");
        ParseProperty();
      }
      FHandler.EndItem();
      Leave();
    }
    FHandler.EndCollection();
    Leave();
  }

  // A number at the current position: an integer (into *integer) when it
  // has no fraction, exponent or suffix. With integer null, any number is
  // reported to the handler. False when no integer stands there.
  bool ReadNumber(int64_t* integer) {
    const size_t start = FPos;
    bool negative = false;
    if (Peek() == '-') {
      negative = true;
      ++FPos;
    }
    if (Peek() == '$') {
      ++FPos;
      uint64_t value = 0;
      const size_t digits = FPos;
      for (int digit; (digit = HexDigit(Peek())) >= 0; ++FPos) {
        if (value >> 60 != 0) ErrorAt(start, "integer out of range");
        value = value * 16 + static_cast<uint64_t>(digit);
      }
      if (FPos == digits) Error("a hex digit expected");
      if (IsIdentChar(static_cast<unsigned char>(Peek()))) Error("invalid number");
      const uint64_t limit = negative ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
      if (value > limit) ErrorAt(start, "integer out of range");
      const int64_t signedValue = negative ? static_cast<int64_t>(0 - value) : static_cast<int64_t>(value);
      if (integer != nullptr)
        *integer = signedValue;
      else
        FHandler.Integer(SmallestIntegerType(signedValue), signedValue);
      return true;
    }
    if (!IsDigit(Peek())) Error("a digit expected");
    bool isFloat = false;
    while (IsDigit(Peek())) ++FPos;
    if (Peek() == '.') {
      isFloat = true;
      ++FPos;
      while (IsDigit(Peek())) ++FPos;
    }
    if (Peek() == 'e' || Peek() == 'E') {
      size_t next = FPos + 1;
      if (next < FText.size() && (FText[next] == '+' || FText[next] == '-')) ++next;
      if (next < FText.size() && IsDigit(FText[next])) {
        isFloat = true;
        FPos = next;
        while (IsDigit(Peek())) ++FPos;
      }
    }
    const std::string_view number = FText.substr(start, FPos - start);
    char suffix = 0;
    if (Peek() == 's' || Peek() == 'S' || Peek() == 'c' || Peek() == 'C' || Peek() == 'd' || Peek() == 'D') {
      suffix = static_cast<char>(Peek() | 0x20);
      ++FPos;
    }
    if (IsIdentChar(static_cast<unsigned char>(Peek()))) Error("invalid number");
    if (!isFloat && suffix == 0) {
      int64_t value;
      auto result = std::from_chars(number.data(), number.data() + number.size(), value);
      if (result.ec != std::errc() || result.ptr != number.data() + number.size())
        ErrorAt(start, "integer out of range");
      if (integer != nullptr)
        *integer = value;
      else
        FHandler.Integer(SmallestIntegerType(value), value);
      return true;
    }
    if (integer != nullptr) return false;
    TNumberParse result;
    TFloatBits bits;
    switch (suffix) {
      case 'c': {
        int64_t units = 0;
        result = TextToCurrency(number, units);
        if (result == TNumberParse::Ok) FHandler.Currency(units);
        break;
      }
      case 's':
        result = TextToFloat(TFloatKind::Single, number, bits);
        if (result == TNumberParse::Ok) FHandler.Float(TValueType::Single, bits);
        break;
      case 'd':
        result = TextToFloat(TFloatKind::Double, number, bits);
        if (result == TNumberParse::Ok) FHandler.Float(TValueType::Date, bits);
        break;
      default:
        result = TextToFloat(TFloatKind::Extended, number, bits);
        if (result == TNumberParse::Ok) FHandler.Float(TValueType::Extended, bits);
        break;
    }
    if (result == TNumberParse::OutOfRange) ErrorAt(start, "number out of range");
    if (result != TNumberParse::Ok) ErrorAt(start, "invalid number");
    return true;
  }

  void ParseNumber() { ReadNumber(nullptr); }

  void AddCode(uint32_t code) {
    if (!FWide && code > 127) {
      FWide = true;
      FUnits.assign(FBytes.begin(), FBytes.end());
      for (auto& unit : FUnits) unit = static_cast<uint16_t>(unit & 0xFF);
    }
    if (FWide)
      FUnits.push_back(static_cast<uint16_t>(code));
    else
      FBytes.push_back(static_cast<char>(code));
  }

  void ParseString() {
    FBytes.clear();
    FUnits.clear();
    FWide = false;
    for (;;) {
      char c = Peek();
      if (c == '\'') {
        ++FPos;
        for (;;) {
          if (AtEnd() || FText[FPos] == '\r' || FText[FPos] == '\n') Error("unterminated string");
          char ch = FText[FPos++];
          if (ch == '\'') {
            if (Peek() != '\'') break;
            ++FPos;
          }
          if (FWide)
            FUnits.push_back(static_cast<unsigned char>(ch));
          else
            FBytes.push_back(ch);
        }
      } else if (c == '#') {
        ++FPos;
        uint32_t code = 0;
        const size_t digits = FPos;
        if (Peek() == '$') {
          ++FPos;
          for (int digit; (digit = HexDigit(Peek())) >= 0 && code <= 0xFFFF; ++FPos)
            code = code * 16 + static_cast<uint32_t>(digit);
          if (FPos == digits + 1) Error("a hex digit expected");
        } else {
          for (; IsDigit(Peek()) && code <= 0xFFFF; ++FPos) code = code * 10 + static_cast<uint32_t>(Peek() - '0');
          if (FPos == digits) Error("a character code expected");
        }
        if (code > 0xFFFF) ErrorAt(digits - 1, "character code out of range");
        AddCode(code);
      } else {
        SkipSpace();
        if (Peek() != '+') break;
        ++FPos;
        SkipSpace();
        if (Peek() != '\'' && Peek() != '#') Error("a string expected after '+'");
      }
    }
    if (FWide) {
      FBytes.resize(FUnits.size() * 2);
      for (size_t i = 0; i < FUnits.size(); ++i) {
        FBytes[2 * i] = static_cast<char>(FUnits[i] & 0xFF);
        FBytes[2 * i + 1] = static_cast<char>(FUnits[i] >> 8);
      }
      FHandler.Text(TValueType::WString, FBytes);
    } else {
      FHandler.Text(FBytes.size() <= 255 ? TValueType::String : TValueType::LString, FBytes);
    }
  }

  std::string_view FText;
  TFormHandler& FHandler;
  size_t FPos = 0;
  int FLine = 1;
  size_t FLineStart = 0;
  int FDepth = 0;
  std::string FBytes;
  std::vector<uint16_t> FUnits;
  bool FWide = false;
};

}  // namespace

void ParseFormText(std::string_view text, TFormHandler& handler) { TFormTextParser(text, handler).Parse(); }

void ParseFormValueText(std::string_view text, TFormHandler& handler) {
  TFormTextParser(text, handler).ParseLoneValue();
}

}  // namespace orv
