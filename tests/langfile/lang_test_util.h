#pragma once

// Helpers shared by the language file tests.

#include <string>

#include "langfile/lang_file_edit.h"
#include "platform/bytes.h"
#include "platform/files.h"

namespace orv::test {

// Puts the file faults back to none when a test ends.
class TFileFaultsGuard {
 public:
  ~TFileFaultsGuard() { FileFaults() = TFileFaults(); }
};

// A model built in memory (no file behind it), named Name.
inline TzLangFileEdit NewModel(const std::string& name = "/nowhere/Model.lng") {
  return TzLangFileEdit(name, TByteSpan());
}

// Damage helpers: a copy of Bytes with one change.
inline TBytes Truncated(const TBytes& bytes, size_t length) { return TBytes(bytes.begin(), bytes.begin() + length); }
inline TBytes PutU16At(TBytes bytes, size_t position, uint16_t value) {
  bytes[position] = static_cast<uint8_t>(value);
  bytes[position + 1] = static_cast<uint8_t>(value >> 8);
  return bytes;
}

}  // namespace orv::test
