#pragma once

// Paths and file names as this platform reads them. On Windows "\" (and "/")
// separate the parts of a path, a drive ends in ":", and file names that
// differ only in case name one file; elsewhere "/" alone separates the parts
// and case tells file names apart.

#include <string>
#include <string_view>

namespace orv {

// The separator that this platform puts between the parts of a path.
#ifdef _WIN32
inline constexpr char kPathDelim = '\\';
#else
inline constexpr char kPathDelim = '/';
#endif

// How this platform's file names are kept: on Windows as text, which the
// program sees in the ANSI code page; elsewhere as bytes, which need not be
// text in any one encoding (a Latin-1 name inside a UTF-8 directory).
#ifdef _WIN32
inline constexpr bool kFileNamesAreBytes = false;
#else
inline constexpr bool kFileNamesAreBytes = true;
#endif

// Dir with one separator after it: the beginning of the paths of its
// entries. One is added where Dir ends in none; where it ends in several
// ("src//"), they stand for one, the first as given ("src/"); an empty Dir
// gives the root, which the separator alone names.
std::string DirPrefix(const std::string& dir);

// The path of Name in the directory Dir: Dir and Name with one separator
// between them (DirPrefix: kPathDelim, or a "/", which every platform reads
// as one); Name alone where Dir is empty (the current directory).
std::string JoinPath(const std::string& dir, const std::string& name);

// The part of FileName after its last path separator: "\", "/" or a drive's
// ":" on Windows, "/" elsewhere. FileName itself when it has none.
std::string ExtractFileName(const std::string& fileName);

// The text of Name before its first "."; Name itself when it holds no dot.
// The whole text is searched: in a path the first dot may lie in a directory
// name, so apply it to the file name part alone where that matters.
std::string StripExt(const std::string& name);

// Whether Name carries a directory or a drive along with the file: a "\" or
// a ":" on Windows (a "/" does not count there), a "/" elsewhere.
bool HasDirectoryPart(std::string_view name);

// Name with its case folded as the platform's file names are: lower-cased
// on Windows by the rules of the ANSI code page (CharLowerBuffA), where
// names that differ only in case are one file; unchanged elsewhere, where
// they are different files.
std::string FoldFileNameCase(std::string name);

}  // namespace orv
