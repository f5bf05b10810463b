#pragma once

// The parts of a form as a sequence of calls. The binary reader and the text
// parser call a TFormHandler as they read; the binary writer, the text writer
// and the tree builder are handlers. Converting a form is one reader driving
// one writer, with nothing kept in between.
//
// The calls for one form, in order:
//   BeginObject(header)
//     Property(name) value      (any number of times)
//   EndProperties()
//     child objects, each BeginObject ... EndObject
//   EndObject()
// where a value is one of
//   Scalar(type) | Integer(type, v) | Float(type, bits) | Currency(v) | Text(type, bytes) | Ident(name) |
//   Binary(bytes) | BeginSet() SetElement(name)* EndSet() | BeginList() value* EndList() |
//   BeginCollection() (BeginItem(order) (Property(name) value)* EndItem())* EndCollection()

#include <cstdint>
#include <string_view>

#include "formstream/form_format.h"

namespace orv {

// The raw bits of a floating-point value: Single in the low 32 bits of Low,
// Double and Date in Low, Extended with its 64-bit mantissa in Low and its
// sign and exponent in High.
struct TFloatBits {
  uint64_t Low = 0;
  uint16_t High = 0;
  bool operator==(const TFloatBits&) const = default;
};

struct TObjectHeader {
  uint8_t Flags = 0;                           // kObjectInherited | kObjectHasPosition | kObjectInline
  TValueType PositionType = TValueType::Int8;  // with kObjectHasPosition
  int64_t Position = 0;
  std::string_view ClassName;
  std::string_view Name;  // may be empty
};

// An item's order value; HasOrder false for an item that stores none.
struct TItemOrder {
  bool HasOrder = false;
  TValueType Type = TValueType::Int8;
  int64_t Value = 0;
};

class TFormHandler {
 public:
  virtual ~TFormHandler() = default;

  virtual void BeginObject(const TObjectHeader& header) = 0;
  virtual void EndProperties() = 0;
  virtual void EndObject() = 0;
  // A property name; its value follows.
  virtual void Property(std::string_view name) = 0;

  // Null, False, True, Nil.
  virtual void Scalar(TValueType type) = 0;
  // Int8, Int16, Int32, Int64.
  virtual void Integer(TValueType type, int64_t value) = 0;
  // Extended, Single, Date, Double.
  virtual void Float(TValueType type, TFloatBits bits) = 0;
  virtual void Currency(int64_t units) = 0;
  // String, LString and Utf8String with their bytes; WString with its UTF-16
  // units as little-endian byte pairs.
  virtual void Text(TValueType type, std::string_view bytes) = 0;
  virtual void Ident(std::string_view name) = 0;
  virtual void Binary(std::string_view bytes) = 0;
  virtual void BeginSet() = 0;
  virtual void SetElement(std::string_view name) = 0;
  virtual void EndSet() = 0;
  virtual void BeginList() = 0;
  virtual void EndList() = 0;
  virtual void BeginCollection() = 0;
  virtual void BeginItem(const TItemOrder& order) = 0;
  virtual void EndItem() = 0;
  virtual void EndCollection() = 0;
};

// The deepest nesting of objects, lists, collections and items that readers
// accept: a guard against damaged or hostile input, far beyond real forms.
constexpr int kMaxFormDepth = 1000;

// The smallest integer type that holds value, as writers choose it.
inline TValueType SmallestIntegerType(int64_t value) {
  if (value >= INT8_MIN && value <= INT8_MAX) return TValueType::Int8;
  if (value >= INT16_MIN && value <= INT16_MAX) return TValueType::Int16;
  if (value >= INT32_MIN && value <= INT32_MAX) return TValueType::Int32;
  return TValueType::Int64;
}

}  // namespace orv
