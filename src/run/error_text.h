#pragma once

// The words in which a failure reaches the user: the failure named after
// the file it concerns, and the text of the window's error box, which the
// command line prints too, after "orvconv: ".

#include <exception>
#include <string>
#include <string_view>

namespace orv {

// The text under which a failed run is shown to the user: the exception's
// message, with a "." appended when the message is not empty and its last
// character's code lies above that of ".", and its control characters
// escaped (ShownText).
std::string ErrorMessageText(std::string_view message);

// What the user is told when a file, or what the run makes of it, does not
// fit into the memory the process may have.
std::string NoMemoryText(const std::string& fileName);

// Error, a failure in reading or converting the file FileName (as the user
// named it, or as the run found it), with the file named in its message
// unless it names one already (Exception::SetFile):
//
//   src/Unit12.dfm: Invalid stream format: unknown value type 99 at offset 24
//   src/Main.dfm:1001:1: Syntax error: a property name expected
//   Cannot open file src/A.dfm: it is not a regular file
//
// PlaceInFile: whether the text the error's place lies in is the file
// itself (a form saved as text), so that the place is a line and column of
// the file. The error keeps its class; an error of the standard library
// becomes an Exception, and a want of memory says so: "not enough memory to
// read src/Big.dfm" (NoMemoryText).
std::exception_ptr NameFileInError(std::exception_ptr error, const std::string& fileName, bool placeInFile);

}  // namespace orv
