#include "formstream/form_text_parser.h"

#include <array>
#include <charconv>
#include <string>
#include <vector>

#include "formstream/extended_float.h"
#include "formstream/form_names.h"
#include "base/text.h"

namespace orv {

EParserError::EParserError(int32_t line, int32_t column, std::string detail) : Exception(std::move(detail)) {
  SetPlace(line, column);  // composes the message in this class's words
}

std::string EParserError::Text(bool placeShown) const {
  if (placeShown) return "Syntax error: " + Detail();
  return "Syntax error at line " + std::to_string(Line()) + ", column " + std::to_string(Column()) + ": " + Detail();
}

namespace {

// The value of every byte as a hexadecimal digit, or -1: binary data is
// read two digits at a time, and a table is quicker there than tests.
constexpr std::array<int8_t, 256> kHexValue = [] {
  std::array<int8_t, 256> table{};
  for (size_t c = 0; c < table.size(); ++c) table[c] = static_cast<int8_t>(HexDigitValue(static_cast<char>(c)));
  return table;
}();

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
    throw EParserError(line, static_cast<int32_t>(pos - lineStart + 1), what);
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
    while (next < FText.size() && IsBlank(FText[next])) ++next;
    if (next < FText.size() && FText[next] == '=') return {};
    for (std::string_view keyword : {std::string_view("end"), kObjectWord, kInheritedWord, kInlineWord,
                                     std::string_view("item")})
      if (SameTextAscii(ident, keyword)) return keyword;
    return {};
  }

  void Enter() {
    if (++FDepth > kMaxFormDepth)
      Error("objects and values nest deeper than " + std::to_string(kMaxFormDepth) + " levels");
  }
  void Leave() { --FDepth; }

  // "object", "inherited" or "inline", "Name: Class" or "Class", an
  // optional "[position]", the properties, the children, "end".
  void ParseObject() {
    SkipSpace();
    TObjectHeader header;
    std::string_view keyword = KeywordHere();
    if (keyword == kInheritedWord)
      header.Flags = kObjectInherited;
    else if (keyword == kInlineWord)
      header.Flags = kObjectInline;
    else if (keyword != kObjectWord)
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
      header.Flags |= kObjectHasPosition;
      header.Position = ReadBracketedInteger();
      header.PositionType = SmallestIntegerType(header.Position);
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
      if (next != kObjectWord && next != kInheritedWord && next != kInlineWord) Error("'end' expected");
      ParseObject();
    }
    FHandler.EndObject();
    Leave();
  }

  // "Name = value".
  void ParseProperty() {
    std::string_view name = ReadIdent("a property name");
    Expect('=', "'='");
    FHandler.Property(name);
    ParseValue(false);
  }

  // "[" integer "]" at the current position: a child's position or an
  // item's order.
  int64_t ReadBracketedInteger() {
    ++FPos;
    const int64_t value = ReadInteger();
    Expect(']', "']'");
    return value;
  }

  int64_t ReadInteger() {
    SkipSpace();
    const size_t start = FPos;
    int64_t value;
    if (!ReadNumber(&value)) ErrorAt(start, "an integer expected");
    return value;
  }

  // One value; its first character tells the construct. Null stands alone,
  // never in a list.
  void ParseValue(bool inList) {
    SkipSpace();
    const char c = Peek();
    switch (c) {
      case '(':
        ParseList();
        return;
      case '[':
        ParseSet();
        return;
      case '{':
        ParseBinary();
        return;
      case '<':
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
      ParseIdentValue(inList);
      return;
    }
    Error("a value expected");
  }

  // "(" values ")".
  void ParseList() {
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
  }

  // "[" identifiers separated by "," "]".
  void ParseSet() {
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
  }

  // "{" hex digits in pairs "}", whitespace anywhere between the pairs.
  void ParseBinary() {
    ++FPos;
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
      if (HexDigitValue(c) < 0) Error(AtEnd() ? "'}' expected" : "a hex digit expected");
      if (HexDigitValue(FPos + 1 < FText.size() ? FText[FPos + 1] : '\0') < 0) {
        ++FPos;
        Error("a second hex digit expected");
      }
    }
    FBytes.resize(length);
    FHandler.Binary(FBytes);
  }

  // "<" items ">".
  void ParseCollection() {
    ++FPos;
    Enter();
    FHandler.BeginCollection();
    for (;;) {
      SkipSpace();
      if (Peek() == '>') {
        ++FPos;
        break;
      }
      if (KeywordHere() != "item") Error("'item' or '>' expected");
      ParseItem();
    }
    FHandler.EndCollection();
    Leave();
  }

  // "item", an optional "[order]", properties, "end".
  void ParseItem() {
    FPos += 4;
    Enter();
    TItemOrder order;
    SkipSpace();
    if (Peek() == '[') {
      order.HasOrder = true;
      order.Value = ReadBracketedInteger();
      order.Type = SmallestIntegerType(order.Value);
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

  // An identifier value, or one of the keywords True, False, nil and Null.
  void ParseIdentValue(bool inList) {
    const size_t start = FPos;
    std::string_view ident = ReadIdent("a value");
    if (SameTextAscii(ident, "true")) {
      FHandler.Scalar(TValueType::True);
    } else if (SameTextAscii(ident, "false")) {
      FHandler.Scalar(TValueType::False);
    } else if (SameTextAscii(ident, "nil")) {
      FHandler.Scalar(TValueType::Nil);
    } else if (SameTextAscii(ident, "null")) {
      if (inList) ErrorAt(start, "Null cannot stand in a list");
      FHandler.Scalar(TValueType::Null);
    } else {
      FHandler.Ident(ident);
    }
  }

  // A number as a value: an integer of the smallest type that holds it, or
  // a float, currency or date.
  void ParseNumber() { ReadNumber(nullptr); }

  // A number at the current position, "-" in front or not: "$" and hex
  // digits, or decimal digits with an optional fraction, exponent and
  // suffix. An integer (no fraction, exponent or suffix) goes into *integer,
  // or to the handler when integer is null. Any other number goes to the
  // handler when integer is null; otherwise the result is false: no integer
  // stands there.
  bool ReadNumber(int64_t* integer) {
    const size_t start = FPos;
    const bool negative = Peek() == '-';
    if (negative) ++FPos;
    if (Peek() == '$') return TakeInteger(ReadHexInteger(start, negative), integer);
    const TDecimalText number = ReadDecimal(start);
    if (!number.IsFloat && number.Suffix == 0) return TakeInteger(DecimalInteger(start, number.Digits), integer);
    if (integer != nullptr) return false;
    ParseFloat(start, number);
    return true;
  }

  bool TakeInteger(int64_t value, int64_t* integer) {
    if (integer != nullptr)
      *integer = value;
    else
      FHandler.Integer(SmallestIntegerType(value), value);
    return true;
  }

  // "$" and hex digits, for a number that begins at Start (at its "-" when
  // Negative).
  int64_t ReadHexInteger(size_t start, bool negative) {
    ++FPos;
    uint64_t value = 0;
    const size_t digits = FPos;
    for (int digit; (digit = HexDigitValue(Peek())) >= 0; ++FPos) {
      if (value >> 60 != 0) ErrorAt(start, "integer out of range");
      value = value * 16 + static_cast<uint64_t>(digit);
    }
    if (FPos == digits) Error("a hex digit expected");
    if (IsIdentChar(static_cast<unsigned char>(Peek()))) Error("invalid number");
    const uint64_t limit = negative ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
    if (value > limit) ErrorAt(start, "integer out of range");
    return negative ? static_cast<int64_t>(0 - value) : static_cast<int64_t>(value);
  }

  // A decimal number as it stands in the text.
  struct TDecimalText {
    std::string_view Digits;  // from the sign to the end of the exponent
    bool IsFloat = false;     // it has a fraction or an exponent
    char Suffix = 0;          // 's', 'c', 'd' (any case given), or 0
  };

  // Digits, an optional fraction and exponent and an optional suffix, for a
  // number that begins at Start.
  TDecimalText ReadDecimal(size_t start) {
    TDecimalText number;
    if (!IsDigit(Peek())) Error("a digit expected");
    while (IsDigit(Peek())) ++FPos;
    if (Peek() == '.') {
      number.IsFloat = true;
      ++FPos;
      while (IsDigit(Peek())) ++FPos;
    }
    if (Peek() == 'e' || Peek() == 'E') {
      size_t next = FPos + 1;
      if (next < FText.size() && (FText[next] == '+' || FText[next] == '-')) ++next;
      if (next < FText.size() && IsDigit(FText[next])) {
        number.IsFloat = true;
        FPos = next;
        while (IsDigit(Peek())) ++FPos;
      }
    }
    number.Digits = FText.substr(start, FPos - start);
    if (const char suffix = LowerAscii(Peek()); suffix == 's' || suffix == 'c' || suffix == 'd') {
      number.Suffix = suffix;
      ++FPos;
    }
    if (IsIdentChar(static_cast<unsigned char>(Peek()))) Error("invalid number");
    return number;
  }

  int64_t DecimalInteger(size_t start, std::string_view digits) const {
    int64_t value;
    auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (result.ec != std::errc() || result.ptr != digits.data() + digits.size()) ErrorAt(start, "integer out of range");
    return value;
  }

  // A number with a fraction, an exponent or a suffix: currency (c), single
  // (s), date (d) or extended (none).
  void ParseFloat(size_t start, const TDecimalText& number) {
    TNumberParse result;
    TFloatBits bits;
    switch (number.Suffix) {
      case 'c': {
        int64_t units = 0;
        result = TextToCurrency(number.Digits, units);
        if (result == TNumberParse::Ok) FHandler.Currency(units);
        break;
      }
      case 's':
        result = TextToFloat(TFloatKind::Single, number.Digits, bits);
        if (result == TNumberParse::Ok) FHandler.Float(TValueType::Single, bits);
        break;
      case 'd':
        result = TextToFloat(TFloatKind::Double, number.Digits, bits);
        if (result == TNumberParse::Ok) FHandler.Float(TValueType::Date, bits);
        break;
      default:
        result = TextToFloat(TFloatKind::Extended, number.Digits, bits);
        if (result == TNumberParse::Ok) FHandler.Float(TValueType::Extended, bits);
        break;
    }
    if (result == TNumberParse::OutOfRange) ErrorAt(start, "number out of range");
    if (result != TNumberParse::Ok) ErrorAt(start, "invalid number");
  }

  // Quoted pieces and character codes, joined directly or by "+" (across
  // lines). A code above 127 makes the whole text wide.
  void ParseString() {
    FBytes.clear();
    FUnits.clear();
    FWide = false;
    for (;;) {
      const char c = Peek();
      if (c == '\'')
        ReadQuotedPiece();
      else if (c == '#')
        AddCode(ReadCharCode());
      else if (!SkipJoin())
        break;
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

  // "'" characters "'", a quote inside doubled, on one line.
  void ReadQuotedPiece() {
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
  }

  // "#" and a decimal code, or "#$" and a hex code, up to 65535.
  uint32_t ReadCharCode() {
    ++FPos;
    uint32_t code = 0;
    const size_t digits = FPos;
    if (Peek() == '$') {
      ++FPos;
      for (int digit; (digit = HexDigitValue(Peek())) >= 0 && code <= 0xFFFF; ++FPos)
        code = code * 16 + static_cast<uint32_t>(digit);
      if (FPos == digits + 1) Error("a hex digit expected");
    } else {
      for (; IsDigit(Peek()) && code <= 0xFFFF; ++FPos) code = code * 10 + static_cast<uint32_t>(Peek() - '0');
      if (FPos == digits) Error("a character code expected");
    }
    if (code > 0xFFFF) ErrorAt(digits - 1, "character code out of range");
    return code;
  }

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

  // A "+" between two pieces of a text; false where the text ends.
  bool SkipJoin() {
    SkipSpace();
    if (Peek() != '+') return false;
    ++FPos;
    SkipSpace();
    if (Peek() != '\'' && Peek() != '#') Error("a string expected after '+'");
    return true;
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
