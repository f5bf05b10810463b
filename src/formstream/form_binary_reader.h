#pragma once

// Reads a binary form file and reports its parts to a TFormHandler.
//
// The file, all integers little-endian:
//   1 byte    0xFF: the resource type follows as a number
//   2 bytes   the resource type: 10
//   n + 1     the resource name (the upper-cased class of the top object) and a zero byte
//   2 bytes   memory flags (0x1030)
//   4 bytes   size of the object stream
//   4 bytes   "TPF0", the start of the object stream
//   object    the top object; nothing may follow it
//
// An object:
//   [prefix]  one byte 0xF0 | flags: 1 inherited, 2 a child position follows, 4 inline;
//             with flag 2 an integer value (type byte and data) gives the position
//   class     short string (a length byte and that many bytes)
//   name      short string, may be empty
//   properties, each a short-string name and a value, ended by a zero byte
//   children, each an object, ended by a zero byte
//
// A value is a type byte (TValueType) and its data; see form_handler.h. A
// collection item is an optional integer value (its order), a List type
// byte, properties and a zero byte.
//
// Raises EReadError "Invalid stream format" when the file is not a binary
// form file (first byte, resource type, "TPF0"), and a message naming what is
// damaged and its offset for damage further on. Every length is checked
// against the bytes that remain before it is used; nesting deeper than
// kMaxFormDepth is refused.

#include "formstream/form_handler.h"
#include "base/bytes.h"

namespace orv {

void ReadFormFile(TByteSpan file, TFormHandler& handler);

}  // namespace orv
