#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace orv {

// The platform's integer conversion: optional leading spaces, an optional
// sign, then decimal digits, or "$" (or "0x") and hexadecimal digits. The
// value must fit in a signed 32-bit integer; a hexadecimal text may give the
// full 32 bits (as $FFFFFFFF for -1).
std::optional<int32_t> TryStrToInt(std::string_view text);

// As TryStrToInt; raises EConvertError ("'%s' is not a valid integer value").
int32_t StrToInt(std::string_view text);

}  // namespace orv
