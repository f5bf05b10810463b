#pragma once

// Which names the text form of a form can hold: an identifier is a letter,
// "_" or a byte above 127, followed by any of those, digits and dots.

#include <string_view>

#include "base/text.h"

namespace orv {

// The words that begin an object in the text form (in any letter case when
// read): a plain object, one inherited from an ancestor form, and a frame
// placed inline.
constexpr std::string_view kObjectWord = "object";
constexpr std::string_view kInheritedWord = "inherited";
constexpr std::string_view kInlineWord = "inline";

inline bool IsIdentStart(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80;
}

inline bool IsIdentChar(unsigned char c) { return IsIdentStart(c) || (c >= '0' && c <= '9') || c == '.'; }

inline bool IsFormIdent(std::string_view name) {
  if (name.empty() || !IsIdentStart(static_cast<unsigned char>(name[0]))) return false;
  for (size_t i = 1; i < name.size(); ++i)
    if (!IsIdentChar(static_cast<unsigned char>(name[i]))) return false;
  return true;
}

// An identifier that the text form would read back as a value of its own:
// True, False, nil or Null, in any case.
inline bool IsKeywordValue(std::string_view name) {
  for (std::string_view keyword : {"true", "false", "nil", "null"}) {
    if (SameTextAscii(name, keyword)) return true;
  }
  return false;
}

}  // namespace orv
