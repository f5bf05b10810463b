#pragma once

// A directory search: the entries of one directory whose names match a
// wildcard pattern such as "*.dfm".
//
// Names are matched without regard to letter case, also where the file system
// itself tells "Form1.DFM" from "form1.dfm", so that a project copied from a
// case-insensitive disk is found whole. Every kind of entry takes part:
// hidden files, read-only files and subdirectories alike. A directory that
// does not exist or cannot be read yields nothing to the search itself;
// DirStateOf tells why beforehand, for a caller to whom that is an error.
//
// The entries come in the order of their names, compared without regard to
// case and then byte for byte, so that a search walks the files in the same
// order on every machine.

#include <string>
#include <string_view>
#include <vector>

namespace orv {

// What the platform found out about a directory to be searched.
enum class TDirState { Listable, Missing, NotADirectory, Unlistable };

// The state of Directory, and in Detail the system's text when it cannot be
// listed. One routine per platform.
TDirState DirStateOf(const std::string& directory, std::string& detail);

// True when Name matches Pattern, where "*" stands for any run of characters
// (none included) and "?" for exactly one; letters a to z match either case.
bool MatchesWildcard(std::string_view name, std::string_view pattern);

// The names (without the directory) of the entries of Directory that match
// Pattern. Directory is used as it stands; an empty one is the current
// directory.
std::vector<std::string> FindEntries(const std::string& directory, std::string_view pattern);

// The names of the subdirectories of Directory, in the order FindEntries
// gives; a symbolic link to a directory is none. Nothing when Directory
// cannot be read.
std::vector<std::string> FindSubdirectories(const std::string& directory);

// The names of the subdirectories of Directory, links to directories left
// out, in the order the platform lists them (FindSubdirectories sorts them);
// nothing when Directory cannot be read. One routine per platform.
std::vector<std::string> ListSubdirectories(const std::string& directory);

// The names of every entry of Directory, "." and ".." left out, in the order
// the platform lists them; nothing when Directory does not exist or cannot be
// read. Directory is used as it stands; an empty one is the current
// directory. On Windows the names come from FindFirstFileA, in the ANSI code
// page like every other text of the program.
std::vector<std::string> ListDirectory(const std::string& directory);

}  // namespace orv
