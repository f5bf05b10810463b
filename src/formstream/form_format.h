#pragma once

// The binary form file, byte by byte: the constants that the reader
// (form_binary_reader.cpp) and the writer (form_binary_writer.cpp) both
// take from here.
//
// The file, all integers little-endian:
//   1 byte    0xFF: the resource type follows as a number      kResourceTypeMarker
//   2 bytes   the resource type: 10                             kFormResourceType
//   n + 1     the resource name (the upper-cased class of the top object) and a zero byte
//   2 bytes   memory flags (0x1030)                             kFormMemoryFlags
//   4 bytes   size of the object stream
//   4 bytes   "TPF0", the start of the object stream            kFormSignature
//   object    the top object; nothing may follow it
//
// An object:
//   [prefix]  one byte kObjectPrefix (0xF0) | flags: 1 inherited, 2 a child position follows, 4 inline;
//             with flag 2 an integer value (type byte and data) gives the position
//   class     short string (a length byte and that many bytes)
//   name      short string, may be empty
//   properties, each a short-string name and a value, ended by a zero byte
//   children, each an object, ended by a zero byte
//
// A value is a type byte (TValueType, below) and its data. A
// collection item is an optional integer value (its order), a List type
// byte, properties and a zero byte.

#include <cstdint>
#include <string_view>

namespace orv {

// The 16-bit resource entry in front of the object stream.
constexpr uint8_t kResourceTypeMarker = 0xFF;
constexpr uint16_t kFormResourceType = 10;  // RT_RCDATA
constexpr uint16_t kFormMemoryFlags = 0x1030;
constexpr std::string_view kFormSignature = "TPF0";

// An object's optional prefix byte: kObjectPrefix | flags. A class name's
// length byte is below it, so the two are told apart by the high nibble.
constexpr uint8_t kObjectPrefix = 0xF0;
enum : uint8_t {
  kObjectInherited = 1,
  kObjectHasPosition = 2,
  kObjectInline = 4,
};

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

}  // namespace orv
