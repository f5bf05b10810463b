/*
 * Turns handler calls into the bytes of a binary form file, appended to FOut in the order of the
 * calls. The first BeginObject finds FOut empty and also writes the resource header, with a zero
 * placeholder for the stream size. TakePieces fills that in after the top object has ended and
 * moves FOut out, so one writer yields one file. Long values that lie within FSource are added as
 * views, the rest is copied. Limits of the format raise EWriteError, possibly after part of the
 * output is written.
 */
#include "formstream/form_binary_writer.h"

#include <string>

#include "base/errors.h"
#include "base/text.h"

namespace orv {

// Reserving leaves the size at zero, which BeginObject relies on to recognise the top object.
TFormBinaryWriter::TFormBinaryWriter(size_t expectedSize) { FOut.Own().reserve(expectedSize); }

TPiecedBytes TFormBinaryWriter::TakePieces() {
  // The size counts from the signature, without the resource header. BeginObject must have run,
  // since the loop below overwrites the four placeholder bytes it put at FSizeAt.
  const size_t size = FOut.Size() - FStreamStart;
  if (size > UINT32_MAX) throw EWriteError("The form stream is larger than 4 GB");
  for (unsigned i = 0; i < 4; ++i) FOut.Own()[FSizeAt + i] = static_cast<uint8_t>(size >> (8 * i));
  return std::move(FOut);
}

void TFormBinaryWriter::PutUnsigned(uint64_t value, unsigned size) {
  // Lowest byte first: 0x1030 with size 2 is written as 0x30, 0x10. Bytes above size are dropped.
  for (unsigned i = 0; i < size; ++i, value >>= 8) PutByte(static_cast<uint8_t>(value));
}

void TFormBinaryWriter::PutValueBytes(std::string_view bytes) {
  const TByteSpan value(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  // Both conditions are needed for a view: at least kViewedValue bytes, and a place inside
  // FSource, whose lifetime the caller answers for.
  if (value.size() < kViewedValue || !OffsetIn(FSource, value)) return PutBytes(bytes);
  FOut.AppendView(value);
}

void TFormBinaryWriter::PutShortString(std::string_view text, const char* what) {
  if (text.size() > 255)
    throw EWriteError(std::string(what) + " is longer than 255 bytes: " + std::string(text.substr(0, 40)) + "...");
  PutByte(static_cast<uint8_t>(text.size()));
  PutBytes(text);
}

void TFormBinaryWriter::PutLength(size_t length, const char* what) {
  if (length > UINT32_MAX) throw EWriteError(std::string(what) + " is longer than 4 GB");
  PutUnsigned(length, 4);
}

void TFormBinaryWriter::BeginObject(const TObjectHeader& header) {
  const bool top = FOut.Size() == 0;
  if (top) {
    PutByte(kResourceTypeMarker);
    PutUnsigned(kFormResourceType, 2);
    // The name ends at its zero byte: a class name holding one (possible
    // only in a damaged form) would otherwise end it early and hide "TPF0".
    for (char c : header.ClassName.substr(0, header.ClassName.find('\0'))) PutByte(static_cast<uint8_t>(UpperAscii(c)));
    PutByte(0);
    PutUnsigned(kFormMemoryFlags, 2);
    // No view has been appended yet, so this offset is also an index into the writer's own bytes,
    // as TakePieces uses it.
    FSizeAt = FOut.Size();
    PutUnsigned(0, 4);
    FStreamStart = FOut.Size();
    PutBytes(kFormSignature);
  }
  // A child whose class name is empty (possible only in a damaged form)
  // keeps the prefix byte: its zero length byte alone would read back as the
  // end of the children.
  if (header.Flags != 0 || (!top && header.ClassName.empty())) {
    PutByte(static_cast<uint8_t>(kObjectPrefix | header.Flags));
    // The reader expects the position straight after the prefix, as a type byte and data, before
    // the class name.
    if ((header.Flags & kObjectHasPosition) != 0) Integer(header.PositionType, header.Position);
  }
  // A length byte of 0xF0 or more would read back as the prefix byte.
  if (header.Flags == 0 && header.ClassName.size() >= kObjectPrefix)
    throw EWriteError(
        "A class name of 240 bytes or more cannot be stored: " + std::string(header.ClassName.substr(0, 40)) + "...");
  // Without a prefix the name has at most 239 bytes here; behind a prefix the length byte is no
  // longer tested for one, so up to 255 fit.
  PutShortString(header.ClassName, "A class name");
  PutShortString(header.Name, "An object name");
}

// Keeps the low bytes in two's complement, so -2 as Int16 becomes 0xFE, 0xFF. The value must fit
// the type: 300 as Int8 would be stored as 44.
void TFormBinaryWriter::Integer(TValueType type, int64_t value) {
  PutType(type);
  switch (type) {
    case TValueType::Int8:
      PutUnsigned(static_cast<uint64_t>(value), 1);
      break;
    case TValueType::Int16:
      PutUnsigned(static_cast<uint64_t>(value), 2);
      break;
    case TValueType::Int32:
      PutUnsigned(static_cast<uint64_t>(value), 4);
      break;
    default:
      PutUnsigned(static_cast<uint64_t>(value), 8);
      break;
  }
}

void TFormBinaryWriter::Float(TValueType type, TFloatBits bits) {
  PutType(type);
  if (type == TValueType::Single) {
    PutUnsigned(bits.Low, 4);
  } else {
    PutUnsigned(bits.Low, 8);
    if (type == TValueType::Extended) PutUnsigned(bits.High, 2);
  }
}

void TFormBinaryWriter::Currency(int64_t units) {
  PutType(TValueType::Currency);
  PutUnsigned(static_cast<uint64_t>(units), 8);
}

void TFormBinaryWriter::Text(TValueType type, std::string_view bytes) {
  PutType(type);
  switch (type) {
    case TValueType::String:
      PutShortString(bytes, "A string");
      return;
    case TValueType::WString:
      // The stored length counts UTF-16 units, so six bytes give 3, which the reader doubles
      // again.
      PutLength(bytes.size() / 2, "A wide string");
      break;
    default:
      PutLength(bytes.size(), "A string");
      break;
  }
  PutValueBytes(bytes);
}

void TFormBinaryWriter::Ident(std::string_view name) {
  PutType(TValueType::Ident);
  PutShortString(name, "An identifier");
}

void TFormBinaryWriter::Binary(std::string_view bytes) {
  PutType(TValueType::Binary);
  PutLength(bytes.size(), "Binary data");
  PutValueBytes(bytes);
}

// The name must not be empty, as a lone zero length byte reads back as the end of the set.
void TFormBinaryWriter::SetElement(std::string_view name) { PutShortString(name, "A set element"); }

void TFormBinaryWriter::BeginItem(const TItemOrder& order) {
  // The order goes before the List marker; the reader tells whether there is one by peeking for an
  // integer type.
  if (order.HasOrder) Integer(order.Type, order.Value);
  PutType(TValueType::List);
}

}  // namespace orv
