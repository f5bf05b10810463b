#pragma once

// A binary form file to its text form and back.
//
// A binary form file is one entry of a 16-bit resource file (0xFF, the type
// 10, the upper-cased class name of the top object with a zero byte, the
// memory flags 0x1030 and the size of the stream) followed by the binary form
// stream, which begins with "TPF0". Its text form is what the IDE shows:
// "object Name: Class" lines, properties two spaces deeper, lines ending in
// CR LF.

#include <string>
#include <string_view>

#include "base/bytes.h"
#include "base/errors.h"
#include "formstream/form_handler.h"

namespace orv {

// Converts a binary form file, header included, to its text form. Raises
// EReadError: "Invalid stream format" for a file that is not a binary form
// file, and a message that says what and where for a damaged stream.
std::string FormFileToText(TByteSpan formFile);
// The same, and every part of the form goes to Watcher too as it is read.
std::string FormFileToText(TByteSpan formFile, TFormHandler& watcher);

// Converts a form text to a binary form file, header included. Raises
// EParserError (form_text_parser.h) for a text that is not a form.
TBytes TextToFormFile(std::string_view text);
// The same, and every part of the form goes to Watcher too as it is read.
TBytes TextToFormFile(std::string_view text, TFormHandler& watcher);

}  // namespace orv
