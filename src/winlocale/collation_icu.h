#pragma once

// The collation of the platforms that name locales in the environment (see
// collation.h): what it reads a text's bytes as.

#include <string>
#include <string_view>

namespace orv {

// Text as CompareText on this thread reads it now, given in UTF-8: its
// bytes turned into Unicode in the code page texts are written in
// (AnsiCodePage()), which its comparisons then order.
std::string CollationText(std::string_view text);

}  // namespace orv
