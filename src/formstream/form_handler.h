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

namespace orv {

// The type byte in front of every value of the binary form stream.
enum class TValueType : uint8_t {
  Null = 0,         // no data; also ends a list, a collection, a set
  List = 1,         // values up to a Null type byte
  Int8 = 2,         // 1 byte, signed
  Int16 = 3,        // 2 bytes, signed
  Int32 = 4,        // 4 bytes, signed
  Extended = 5,     // 10 bytes: 64-bit mantissa with explicit integer bit, then sign and 15-bit exponent
  String = 6,       // length byte, bytes
  Ident = 7,        // length byte, bytes
  False = 8,        // no data
  True = 9,         // no data
  Binary = 10,      // 4-byte length, bytes
  Set = 11,         // short strings up to an empty one
  LString = 12,     // 4-byte length, bytes
  Nil = 13,         // no data
  Collection = 14,  // items up to a Null type byte
  Single = 15,      // 4-byte IEEE float
  Currency = 16,    // 8-byte signed integer: the amount times 10000
  Date = 17,        // 8-byte IEEE double
  WString = 18,     // 4-byte count of UTF-16 units, 2 bytes each (little-endian)
  Int64 = 19,       // 8 bytes, signed
  Utf8String = 20,  // 4-byte length, UTF-8 bytes
  Double = 21,      // 8-byte IEEE double
};
constexpr int kLastValueType = 21;

// The flags of an object's prefix byte (0xF0 | flags).
enum : uint8_t {
  kObjectInherited = 1,
  kObjectHasPosition = 2,
  kObjectInline = 4,
};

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
