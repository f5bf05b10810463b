#include "formstream/form_text_round_trip.h"

#include <string>

#include "formstream/form_names.h"
#include "formstream/form_stream.h"
#include "formstream/form_text_parser.h"
#include "formstream/form_text_writer.h"

namespace orv {

namespace {

void RequireIdent(std::string_view name) {
  if (!IsFormIdent(name)) throw ETextTripRefused();
}

TValueType EightBitType(size_t size) { return size <= 255 ? TValueType::String : TValueType::LString; }

}  // namespace

template <typename Write>
void TFormTextRoundTrip::ThroughText(Write write) {
  std::string text;
  try {
    TFormTextWriter writer(32);
    write(writer);
    text = writer.Take();
  } catch (const Exception&) {
    throw ETextTripRefused();
  }
  try {
    ParseFormValueText(text, FTarget);
  } catch (const EParserError&) {
    throw ETextTripRefused();
  }
}

void TFormTextRoundTrip::Enter(TFrameKind kind) {
  if (FFrames.size() >= static_cast<size_t>(kMaxFormDepth)) throw ETextTripRefused();
  FFrames.push_back(kind);
}

void TFormTextRoundTrip::BeginObject(const TObjectHeader& header) {
  RequireIdent(header.ClassName);
  if (!header.Name.empty()) RequireIdent(header.Name);
  if ((header.Flags & kObjectInline) != 0 && (header.Flags & kObjectInherited) != 0) throw ETextTripRefused();
  Enter(TFrameKind::Object);
  TObjectHeader same = header;
  if ((header.Flags & kObjectHasPosition) != 0) same.PositionType = SmallestIntegerType(header.Position);
  FTarget.BeginObject(same);
}

void TFormTextRoundTrip::EndObject() {
  Leave();
  FTarget.EndObject();
}

void TFormTextRoundTrip::Property(std::string_view name) {
  RequireIdent(name);
  FTarget.Property(name);
}

void TFormTextRoundTrip::Scalar(TValueType type) {
  // "Null" reads back anywhere but in a list.
  if (type == TValueType::Null && InList()) throw ETextTripRefused();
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
      for (size_t i = 0; i + 1 < bytes.size() && !wide; i += 2)
        wide = static_cast<unsigned char>(bytes[i + 1]) != 0 || static_cast<unsigned char>(bytes[i]) > 127;
      if (wide) {
        FTarget.Text(TValueType::WString, bytes);
        return;
      }
      FUnitBytes.resize(bytes.size() / 2);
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
  RequireIdent(name);
  if (IsKeywordValue(name)) throw ETextTripRefused();
  FTarget.Ident(name);
}

void TFormTextRoundTrip::SetElement(std::string_view name) {
  RequireIdent(name);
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
