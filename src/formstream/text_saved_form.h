#pragma once

// Form files saved in text form.
//
// The IDE can keep a form file as its text (an option of the IDE) instead of
// the binary form file. Such a file is the form text itself:
//
//   [EF BB BF]                       optional UTF-8 byte-order mark
//   object Form1: TForm1             after blanks, "object", "inherited" or
//     Caption = 'Main'               "inline" in any letter case, then a blank
//   end
//
// Lines end in CR LF or in LF alone (a lone CR also breaks a line, as a
// string list reads it). A binary form file begins with 0xFF and is never
// taken for one.
//
// How the bytes of a form text are read is told by the byte-order mark
// alone. A text that begins with it is UTF-8: its characters are turned into
// the ANSI code page. A text without it is read byte for byte: each byte of
// a string or a name stands in the form as it is, whatever it looks like.
// The text form that form2text writes has no mark and may hold any byte in
// its 8-bit strings and names, UTF-8 among them; looking at the bytes to
// guess UTF-8 would take such a text for another and change its strings.
//
// The form pass edits such a file by byte offsets: the ranges it cuts are
// taken out of the text, and every other byte, line breaks and encoding
// included, stays as it was. A LangProps property that has lines of its own
// goes with them whole (formpass/cut_ways.h), so that the file loses the lines
// of the property and nothing else.

#include <string>
#include <string_view>
#include <vector>

#include "base/text_lines.h"
#include "base/bytes.h"

namespace orv {

inline constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// Whether Bytes begin as a form text: after an optional UTF-8 byte-order mark
// and blanks (space, tab, CR, LF), the word "object", "inherited" or
// "inline" in any letter case followed by a blank.
bool IsTextFormFile(TByteSpan bytes);

// A form file in text form taken apart.
struct TTextFormFile {
  std::string_view Bom;   // the byte-order mark, or empty
  std::string_view Text;  // the bytes after it
  // The text is UTF-8: it has the byte-order mark. Without the mark its
  // bytes are taken as they are, in the ANSI code page.
  bool Utf8 = false;
};

// Takes Bytes apart; the views point into Bytes.
TTextFormFile SplitTextFormFile(TByteSpan bytes);

}  // namespace orv
