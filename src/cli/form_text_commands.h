#pragma once

// One form file between its binary form and its text form, as the
// platform's command-line form converter does it: binary to text gives the
// codec's text (CR LF, 8-bit texts in the ANSI code page); text to binary
// takes a form file in text form (text_saved_form.h). A text that begins
// with the UTF-8 byte-order mark is UTF-8: the mark is dropped and the text
// turned into the ANSI code page first, so that its 8-bit strings hold the
// bytes an ANSI text would have given. A text without the mark is read byte
// for byte, so that the text binary to text wrote gives back the very bytes
// it came from, whatever its strings hold.

#include <cstdint>
#include <string>

#include "base/bytes.h"

namespace orv {

// The binary form file made from the form text TextFile in the code page.
// Raises EParserError for a text that is not a form, and an Exception that
// names the line for a text with the byte-order mark that holds a character
// the code page cannot hold.
TBytes TextFormToFormFile(TByteSpan textFile, uint32_t codePage);

// Reads the binary form file FileName and writes its text to OutName, which
// is replaced atomically (and may be FileName itself).
void ConvertFormFileToText(const std::string& fileName, const std::string& outName);

// Reads the form file in text form FileName and writes the binary form file
// to OutName, replaced atomically (and may be FileName itself), in the
// system's ANSI code page.
void ConvertTextToFormFile(const std::string& fileName, const std::string& outName);

}  // namespace orv
