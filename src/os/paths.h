#pragma once

// Paths and file names as this platform reads them. On Windows "\" (and "/")
// separate the parts of a path, a drive ends in ":", and file names that
// differ only in case name one file; elsewhere "/" alone separates the parts
// and case tells file names apart.

#include <string>
#include <string_view>

namespace orv {

// The part of FileName after its last path separator: "\", "/" or a drive's
// ":" on Windows, "/" elsewhere. FileName itself when it has none.
std::string ExtractFileName(const std::string& fileName);

// Whether Name carries a directory or a drive along with the file: a "\" or
// a ":" on Windows (a "/" does not count there), a "/" elsewhere.
bool HasDirectoryPart(std::string_view name);

// Name with its case folded as the platform's file names are: lower-cased
// on Windows by the rules of the ANSI code page (CharLowerBuffA), where
// names that differ only in case are one file; unchanged elsewhere, where
// they are different files.
std::string FoldFileNameCase(std::string name);

}  // namespace orv
