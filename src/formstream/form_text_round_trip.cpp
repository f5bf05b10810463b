/*
 * Forwards the parts of a form to a target handler in the shape they would have after being
 * written as text and parsed again. Integers, positions, 8-bit and wide strings are retyped by
 * rule, while floats, currency and the remaining text types go through ThroughText one value at a
 * time. Names, header flags and nesting that the text cannot carry raise ETextTripRefused before
 * the target is called. FFrames holds the open objects, lists, collections and items, so Begin and
 * End calls must come in matching pairs.
 */
#include "formstream/form_text_round_trip.h"

#include <string>

#include "formstream/form_names.h"
#include "formstream/form_stream.h"
#include "formstream/form_text_parser.h"
#include "formstream/form_text_writer.h"

namespace orv {

namespace {

void RequireIdent(std::string_view name, const char* what) {
  if (!IsFormIdent(name))
    throw ETextTripRefused(std::string(what) + " that is not an identifier: " + std::string(name));
}

TValueType EightBitType(size_t size) { return size <= 255 ? TValueType::String : TValueType::LString; }

}  // namespace

// The base class is initialized first and builds its message from a copy of reason, so moving
// reason into FReason afterwards is sound.
ETextTripRefused::ETextTripRefused(std::string reason)
    : Exception("The form cannot make the trip through its text form: " + reason), FReason(std::move(reason)) {}

template <typename Write>
void TFormTextRoundTrip::ThroughText(Write write) {
  // Declared outside the first try so that writing and parsing have separate handlers and each
  // failure gets its own reason.
  std::string text;
  try {
    // A fresh writer has no open frames, so it writes the value as it would an object's property,
    // ending with a line break, whatever FFrames holds here.
    TFormTextWriter writer(32);
    write(writer);
    text = writer.Take();
  } catch (const Exception&) {
    throw ETextTripRefused("a value that the text writer refuses");
  }
  try {
    // The parser reports straight to FTarget. Catching just EParserError lets an exception of
    // another type raised by the target pass through unchanged.
    ParseFormValueText(text, FTarget);
  } catch (const EParserError&) {
    throw ETextTripRefused("a value whose text does not read back");
  }
}

void TFormTextRoundTrip::Enter(TFrameKind kind) {
  // Tested before the push, so FFrames holds at most kMaxFormDepth entries. An item counts on top
  // of its collection, which makes two levels for each collection with an open item.
  if (FFrames.size() >= static_cast<size_t>(kMaxFormDepth))
    throw ETextTripRefused("nesting deeper than " + std::to_string(kMaxFormDepth) + " levels");
  FFrames.push_back(kind);
}

void TFormTextRoundTrip::BeginObject(const TObjectHeader& header) {
  RequireIdent(header.ClassName, "a class name");
  if (!header.Name.empty()) RequireIdent(header.Name, "an object name");
  // An object's line starts with a single word, inherited, inline or object, so the text has room
  // for one of the two flags.
  if ((header.Flags & kObjectInline) != 0 && (header.Flags & kObjectInherited) != 0)
    throw ETextTripRefused("an object both inherited and inline");
  // The text gives an object no prefix byte but for its flags, and without
  // one a length byte of 0xF0 or more would read as one.
  if (header.Flags == 0 && header.ClassName.size() >= 0xF0)
    throw ETextTripRefused("a class name of 240 bytes or more without object flags");
  Enter(TFrameKind::Object);
  TObjectHeader same = header;
  // Without the position flag no "[n]" is written, and PositionType is passed on as it came.
  if ((header.Flags & kObjectHasPosition) != 0) same.PositionType = SmallestIntegerType(header.Position);
  FTarget.BeginObject(same);
}

void TFormTextRoundTrip::EndObject() {
  Leave();
  FTarget.EndObject();
}

void TFormTextRoundTrip::Property(std::string_view name) {
  RequireIdent(name, "a property name");
  FTarget.Property(name);
}

// InList looks at the innermost frame alone: Null as a property of an item is accepted even when
// the item's collection stands in a list.
void TFormTextRoundTrip::Scalar(TValueType type) {
  // "Null" reads back anywhere but in a list.
  if (type == TValueType::Null && InList()) throw ETextTripRefused("Null in a list");
  FTarget.Scalar(type);
}

void TFormTextRoundTrip::Integer(TValueType, int64_t value) { FTarget.Integer(SmallestIntegerType(value), value); }

void TFormTextRoundTrip::Float(TValueType type, TFloatBits bits) {
  ThroughText([&](TFormTextWriter& writer) { writer.Float(type, bits); });
}

void TFormTextRoundTrip::Currency(int64_t units) {
  ThroughText([&](TFormTextWriter& writer) { writer.Currency(units); });
}

void TFormTextRoundTrip::Text(TValueType type, std::string_view bytes) {
  switch (type) {
    case TValueType::String:
    case TValueType::LString:
      // Every byte stands in the text as itself or as #n below 32.
      FTarget.Text(EightBitType(bytes.size()), bytes);
      return;
    case TValueType::WString: {
      // Units up to 127 read back as bytes; one above makes the whole text wide.
      bool wide = false;
      // Units are stored low byte first, so a nonzero second byte means a code of 256 or more. The
      // scan stops at the first unit above 127.
      for (size_t i = 0; i + 1 < bytes.size() && !wide; i += 2)
        wide = static_cast<unsigned char>(bytes[i + 1]) != 0 || static_cast<unsigned char>(bytes[i]) > 127;
      if (wide) {
        FTarget.Text(TValueType::WString, bytes);
        return;
      }
      FUnitBytes.resize(bytes.size() / 2);
      // Every high byte is zero here, so the low bytes are the whole text: 41 00 42 00 becomes
      // "AB". The String or LString choice then counts units, so 300 wide bytes give a String of
      // 150. An empty wide string becomes an empty String.
      for (size_t i = 0; i < FUnitBytes.size(); ++i) FUnitBytes[i] = bytes[2 * i];
      FTarget.Text(EightBitType(FUnitBytes.size()), FUnitBytes);
      return;
    }
    default:
      ThroughText([&](TFormTextWriter& writer) { writer.Text(type, bytes); });
      return;
  }
}

void TFormTextRoundTrip::Ident(std::string_view name) {
  RequireIdent(name, "an identifier value");
  // Such a name would come back as a Scalar instead of an Ident, since nothing in the text tells
  // the two apart.
  if (IsKeywordValue(name))
    throw ETextTripRefused("the identifier value " + std::string(name) + ", a keyword in the text");
  FTarget.Ident(name);
}

void TFormTextRoundTrip::SetElement(std::string_view name) {
  RequireIdent(name, "a set element");
  FTarget.SetElement(name);
}

void TFormTextRoundTrip::BeginList() {
  Enter(TFrameKind::List);
  FTarget.BeginList();
}

void TFormTextRoundTrip::EndList() {
  Leave();
  FTarget.EndList();
}

void TFormTextRoundTrip::BeginCollection() {
  Enter(TFrameKind::Collection);
  FTarget.BeginCollection();
}

void TFormTextRoundTrip::BeginItem(const TItemOrder& order) {
  Enter(TFrameKind::Item);
  TItemOrder same = order;
  if (order.HasOrder) same.Type = SmallestIntegerType(order.Value);
  FTarget.BeginItem(same);
}

void TFormTextRoundTrip::EndItem() {
  Leave();
  FTarget.EndItem();
}

void TFormTextRoundTrip::EndCollection() {
  Leave();
  FTarget.EndCollection();
}

}  // namespace orv
