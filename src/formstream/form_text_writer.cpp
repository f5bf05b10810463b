/*
 * Builds the text of a form in one buffer, FOut, as the handler calls arrive. Each value is
 * enclosed by StartValue and EndValue, which choose the line breaks from the innermost frame in
 * FFrames. That stack covers lists, collections and items, while the indentation of nested objects
 * is kept apart in FObjectIndent. Property sets FLineIndent, from which lists, collections and
 * binary data derive the indentation of their own lines. Begin and End calls must be balanced, and
 * a property's name must be reported before its value.
 */
#include "formstream/form_text_writer.h"

#include <charconv>
#include <type_traits>

#include "formstream/extended_float.h"
#include "formstream/form_names.h"
#include "base/errors.h"
#include "base/text.h"

namespace orv {

namespace {

// Decodes UTF-8 into UTF-16 units; false for bytes that are not UTF-8.
bool Utf8ToUnits(std::string_view bytes, std::vector<uint16_t>& units) {
  units.clear();
  for (size_t i = 0; i < bytes.size();) {
    uint32_t code = 0;
    const size_t length = DecodeUtf8(bytes, i, code);
    if (length == 0) return false;
    if (code >= 0x10000) {
      // Codes beyond 16 bits become a surrogate pair: 0x1F600 less 0x10000 is 0xF600, whose upper
      // bits give 0xD83D and lower ten bits 0xDE00.
      code -= 0x10000;
      units.push_back(static_cast<uint16_t>(0xD800 + (code >> 10)));
      units.push_back(static_cast<uint16_t>(0xDC00 + (code & 0x3FF)));
    } else {
      units.push_back(static_cast<uint16_t>(code));
    }
    i += length;
  }
  return true;
}

}  // namespace

TFormTextWriter::TFormTextWriter(size_t expectedSize) { FOut.reserve(expectedSize); }

// Joins the open objects with dots, outermost first, as in "property Caption of Form1.Button1".
// The property part is left out while FProperty is empty.
void TFormTextWriter::CannotKeep(const std::string& what) const {
  std::string where;
  for (const std::string& name : FPath) where += (where.empty() ? "" : ".") + name;
  if (!FProperty.empty()) where = "property " + FProperty + " of " + where;
  throw EReadError("Invalid stream format: " + what + " (" + where + ") cannot be written as text");
}

void TFormTextWriter::CheckIdent(std::string_view name, const char* what) {
  if (!IsFormIdent(name)) CannotKeep(std::string(what) + " '" + std::string(name) + "' that is not an identifier");
}

void TFormTextWriter::AppendInteger(int64_t value) {
  // The longest int64_t, -9223372036854775808, takes 20 characters, so the conversion cannot run
  // out of room.
  char buffer[24];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  FOut.append(buffer, result.ptr);
}

void TFormTextWriter::BeginObject(const TObjectHeader& header) {
  // Pushed, and the last property cleared, before the checks, so that a refusal names this object
  // and not a property of its parent.
  FPath.emplace_back(header.Name.empty() ? header.ClassName : header.Name);
  FProperty.clear();
  CheckIdent(header.ClassName, "a class name");
  if (!header.Name.empty()) CheckIdent(header.Name, "an object name");
  if ((header.Flags & kObjectInline) != 0 && (header.Flags & kObjectInherited) != 0)
    CannotKeep("an object both inherited and inline");
  Spaces(FObjectIndent);
  if ((header.Flags & kObjectInline) != 0)
    FOut.append(kInlineWord);
  else if ((header.Flags & kObjectInherited) != 0)
    FOut.append(kInheritedWord);
  else
    FOut.append(kObjectWord);
  FOut.push_back(' ');
  if (!header.Name.empty()) {
    FOut.append(header.Name);
    FOut.append(": ");
  }
  FOut.append(header.ClassName);
  if ((header.Flags & kObjectHasPosition) != 0) {
    FOut.append(" [");
    AppendInteger(header.Position);
    FOut.push_back(']');
  }
  NewLine();
  // Properties and child objects both stand two spaces inside the header line. EndObject takes the
  // step back before writing "end", which puts it under the header.
  FObjectIndent += 2;
}

void TFormTextWriter::EndObject() {
  FObjectIndent -= 2;
  Spaces(FObjectIndent);
  FOut.append("end\r\n");
  FPath.pop_back();
  FProperty.clear();
}

void TFormTextWriter::Property(std::string_view name) {
  FProperty.assign(name);
  CheckIdent(name, "a property name");
  // Inside an item the frame's indentation applies, elsewhere that of the object.
  FLineIndent = FFrames.empty() ? FObjectIndent : FFrames.back().Indent;
  Spaces(FLineIndent);
  FOut.append(name);
  FOut.append(" = ");
}

void TFormTextWriter::StartValue() {
  if (LineBreakBeforeValue(Nesting())) {
    // Set again for each list value, because the properties of an item nested in the previous
    // value may have left it deeper. Breaking before a value and not after it lets ")" follow the
    // last one directly.
    FLineIndent = FFrames.back().Indent;
    NewLine();
    Spaces(FLineIndent);
  }
}

void TFormTextWriter::EndValue() {
  if (LineBreakAfterValue(Nesting())) NewLine();
}

void TFormTextWriter::Scalar(TValueType type) {
  StartValue();
  switch (type) {
    case TValueType::False:
      FOut.append("False");
      break;
    case TValueType::True:
      FOut.append("True");
      break;
    case TValueType::Nil:
      FOut.append("nil");
      break;
    default:
      FOut.append("Null");
      break;
  }
  EndValue();
}

void TFormTextWriter::Integer(TValueType, int64_t value) {
  StartValue();
  AppendInteger(value);
  EndValue();
}

// The suffix carries the type through the text; a number without one reads back as an extended.
void TFormTextWriter::Float(TValueType type, TFloatBits bits) {
  StartValue();
  bool finite;
  switch (type) {
    case TValueType::Single:
      finite = FloatToText(TFloatKind::Single, bits, FOut);
      if (finite) FOut.push_back('s');
      break;
    case TValueType::Date:
      finite = FloatToText(TFloatKind::Double, bits, FOut);
      if (finite) FOut.push_back('d');
      break;
    case TValueType::Double:
      // Widened first so that the digits identify the extended value. The double nearest 0.1 is
      // not the extended nearest 0.1, so it is written with more digits than "0.1".
      finite = FloatToText(TFloatKind::Extended, DoubleToExtended(bits.Low), FOut);
      break;
    default:
      finite = FloatToText(TFloatKind::Extended, bits, FOut);
      break;
  }
  if (!finite) CannotKeep("a floating-point value that is not a finite number");
  EndValue();
}

void TFormTextWriter::Currency(int64_t units) {
  StartValue();
  CurrencyToText(units, FOut);
  FOut.push_back('c');
  EndValue();
}

// The bytes of an 8-bit string above 127 stand inside the quotes as they
// are; in a wide or UTF-8 string a character above 127 is #n.
constexpr uint32_t kLastQuoted8Bit = 255;
// With this limit each quoted unit fits the one byte that AppendQuoted appends for it.
constexpr uint32_t kLastQuotedWide = 127;

// Quotes open and close as the codes change kind: a, tab, b gives 'a'#9'b'. The flag quoted tells
// whether a quote is open at the end of FOut.
template <uint32_t LastQuoted, typename TCodes>
void TFormTextWriter::AppendQuoted(const TCodes& codes) {
  if (codes.empty()) {
    // Without this an empty string would leave nothing after "Name = ".
    FOut.append("''");
    return;
  }
  bool quoted = false;
  for (auto c : codes) {
    // Where char is signed, byte 0xE9 would otherwise widen to 4294967273 instead of 233 and be
    // written as a # code.
    const uint32_t code = static_cast<std::make_unsigned_t<decltype(c)>>(c);
    if (code < 32 || code > LastQuoted) {
      if (quoted) FOut.push_back('\'');
      quoted = false;
      FOut.push_back('#');
      AppendInteger(code);
    } else {
      if (!quoted) FOut.push_back('\'');
      quoted = true;
      // A text of one quote becomes four: the opening one, the doubled one and the closing one.
      if (code == '\'') FOut.push_back('\'');
      FOut.push_back(static_cast<char>(code));
    }
  }
  if (quoted) FOut.push_back('\'');
}

void TFormTextWriter::Text(TValueType type, std::string_view bytes) {
  StartValue();
  if (type == TValueType::WString) {
    FUnits.resize(bytes.size() / 2);
    for (size_t i = 0; i < FUnits.size(); ++i)
      FUnits[i] = static_cast<uint16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                        (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
    AppendQuoted<kLastQuotedWide>(FUnits);
  } else if (type == TValueType::Utf8String) {
    // Converted to UTF-16 first, so that the # codes are units: the bytes C3 A9 become #233.
    if (!Utf8ToUnits(bytes, FUnits)) CannotKeep("a UTF-8 string that is not UTF-8");
    AppendQuoted<kLastQuotedWide>(FUnits);
  } else {
    AppendQuoted<kLastQuoted8Bit>(bytes);
  }
  EndValue();
}

void TFormTextWriter::Ident(std::string_view name) {
  CheckIdent(name, "an identifier");
  if (IsKeywordValue(name)) CannotKeep("the identifier value " + std::string(name));
  StartValue();
  FOut.append(name);
  EndValue();
}

void TFormTextWriter::Binary(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  StartValue();
  const size_t indent = static_cast<size_t>(FLineIndent + 2);
  const size_t lines = BinaryLineBreaks(bytes.size());
  // Taken after StartValue, which may itself append a line break and spaces.
  size_t at = FOut.size();
  // The exact final size, since the loop writes through a raw pointer: two braces, a CR LF and
  // indentation for each line, two digits for each byte. For 33 bytes at indent 4 that is 2 + 2 *
  // 6 + 66 = 80.
  FOut.resize(at + 2 + lines * (2 + indent) + bytes.size() * 2);
  char* out = FOut.data();
  out[at++] = '{';
  for (size_t i = 0; i < bytes.size(); ++i) {
    // Also true for the first byte, so the digits start on the line after "{". No bytes at all
    // give "{}".
    if (i % kBinaryBytesPerLine == 0) {
      out[at++] = '\r';
      out[at++] = '\n';
      for (size_t j = 0; j < indent; ++j) out[at++] = ' ';
    }
    const auto code = static_cast<unsigned char>(bytes[i]);
    out[at++] = kHex[code >> 4];
    out[at++] = kHex[code & 15];
  }
  out[at++] = '}';
  EndValue();
}

void TFormTextWriter::BeginSet() {
  StartValue();
  FOut.push_back('[');
  // One flag is enough, because a set holds names and no further sets. No frame is pushed either,
  // so the elements stay on one line.
  FSetFirst = true;
}

void TFormTextWriter::SetElement(std::string_view name) {
  CheckIdent(name, "a set element");
  if (!FSetFirst) FOut.append(", ");
  FSetFirst = false;
  FOut.append(name);
}

void TFormTextWriter::EndSet() {
  FOut.push_back(']');
  EndValue();
}

// StartValue runs before the push and EndValue after the pop in CloseNesting, so the breaks around
// the brackets follow what the list or collection stands in, not what it holds.
void TFormTextWriter::OpenNesting(TTextNesting nesting, char bracket) {
  StartValue();
  FOut.push_back(bracket);
  FFrames.push_back({nesting, FLineIndent + 2});
}

void TFormTextWriter::CloseNesting(char bracket) {
  FFrames.pop_back();
  FOut.push_back(bracket);
  EndValue();
}

void TFormTextWriter::BeginList() { OpenNesting(TTextNesting::List, '('); }

void TFormTextWriter::EndList() { CloseNesting(')'); }

void TFormTextWriter::BeginCollection() { OpenNesting(TTextNesting::Collection, '<'); }

void TFormTextWriter::BeginItem(const TItemOrder& order) {
  // Its kItemLineBreaks: one ends the line of "<" or of the last item's
  // "end", one ends the "item" line.
  const int indent = FFrames.back().Indent;
  NewLine();
  Spaces(indent);
  FOut.append("item");
  if (order.HasOrder) {
    FOut.append(" [");
    AppendInteger(order.Value);
    FOut.push_back(']');
  }
  NewLine();
  // For a property at indent 2, "item" stands at 4 and the item's properties at 6.
  FFrames.push_back({TTextNesting::Item, indent + 2});
}

void TFormTextWriter::EndItem() {
  FFrames.pop_back();
  // After the pop the innermost frame is the collection's, whose indentation is that of "item". No
  // line break follows "end": the next item starts with its own, and ">" belongs on the same line.
  Spaces(FFrames.back().Indent);
  FOut.append("end");
}

// A collection without items comes out as "<>", since the line breaks inside come from BeginItem.
void TFormTextWriter::EndCollection() { CloseNesting('>'); }

}  // namespace orv
