#pragma once

// The words in which a failure reaches the user: the message that names the
// file it concerns, and the text of the window's error box, which the
// command line prints too, after "orvconv: ".

#include <exception>
#include <string>
#include <string_view>

namespace orv {

// The text under which a failed run is shown to the user: the exception's
// message, with a "." appended when the message is not empty and its last
// character's code lies above that of ".".
std::string ErrorMessageText(std::string_view message);

// A file whose reading or conversion failed, as a message names it.
struct TFailedFile {
  std::string Name;  // as the user named it, or as the run found it
  // Another name the message may give the file (a language file's
  // normalised name); may be empty.
  std::string OtherName;
  // Whether the text the error's place lies in is the file itself (a form
  // saved as text), so that the place is a line and column of the file.
  bool TextIsFile = false;
};

// The message of Error with File named before it, the platform's text
// first after the name and the detail after that:
//
//   src/Unit12.dfm: Invalid stream format: unknown value type 99 at offset 24
//   src/Main.dfm:1001:1: Syntax error: a property name expected
//   src/Main.dfm:6:12: 'abc' is not a valid integer value
//
// The line and column come with a place in a text that is the file itself.
// A message that names the file already ("Cannot open file src/A.dfm: ...")
// is left as it is.
std::string FileErrorMessage(const TFailedFile& file, const std::exception& error);

// Called while an error is handled: the error with File named in its message
// as above, of its own class (an Exception for an error of the standard
// library).
std::exception_ptr NameFileInError(const TFailedFile& file);

}  // namespace orv
