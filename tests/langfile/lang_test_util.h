#pragma once

// Helpers shared by the language file tests.

#include <string>

#include "langfile/lang_file_edit.h"
#include "base/bytes.h"
#include "os/files.h"
#include "test_support.h"

#ifdef _WIN32
#include "os/windows_api.h"
#endif

namespace orv::test {

// A model built in memory (no file behind it), named Name.
inline TzLangFileEdit NewModel(const std::string& name = "/nowhere/Model.lng") {
  return TzLangFileEdit(name, TByteSpan());
}

// The case a model gives a file name: on Windows the whole name is
// lower-cased in the ANSI code page; elsewhere it is kept.
inline std::string ModelCase(std::string name) {
#ifdef _WIN32
  if (!name.empty()) CharLowerBuffA(name.data(), static_cast<DWORD>(name.size()));
#endif
  return name;
}

// The name a model read from a file gives Path, which ends in ".lng" and
// has a directory part ("/" here, "\" or ":" on Windows, where any other
// name gets the current directory and a "\" in front).
inline std::string ModelName(const std::string& path) {
#ifdef _WIN32
  if (path.find_first_of("\\:") == std::string::npos) return GetCurrentDir() + "\\" + ModelCase(path);
#endif
  return ModelCase(path);
}

// Damage helpers: a copy of Bytes with one change.
inline TBytes Truncated(const TBytes& bytes, size_t length) { return TBytes(bytes.begin(), bytes.begin() + length); }
inline TBytes PutU16At(TBytes bytes, size_t position, uint16_t value) {
  bytes[position] = static_cast<uint8_t>(value);
  bytes[position + 1] = static_cast<uint8_t>(value >> 8);
  return bytes;
}

}  // namespace orv::test
