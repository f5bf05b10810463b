#pragma once

#include <string>

namespace orv {

// The text of Name before its first "."; Name itself when it holds no dot.
// The whole text is searched: in a path the first dot may lie in a directory
// name, so apply it to the file name part alone where that matters.
std::string StripExt(const std::string& name);

}  // namespace orv
