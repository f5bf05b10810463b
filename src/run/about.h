#pragma once

// What the programs say about themselves: the version line, followed in
// GNU's manner by the copyright and the licence (orvconv --version,
// orv_conv --version, the window's About box). The copyright line is the
// project's (ORV_COPYRIGHT, from CMake); LICENSE holds the licence's text.

#include <string>
#include <string_view>

namespace orv {

inline constexpr const char* kCopyrightNotice = ORV_COPYRIGHT
    "\n"
    "License MIT: <https://spdx.org/licenses/MIT.html>\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.";

// "PROGRAM (ORV convertor) VERSION" (the project's version, from CMake) and
// the copyright notice, each line ended.
inline std::string VersionText(std::string_view program) {
  return std::string(program) + " (ORV convertor) " + ORV_VERSION + "\n" + kCopyrightNotice + "\n";
}

}  // namespace orv
