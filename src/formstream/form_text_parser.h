#pragma once

// Reads the text form of a form (see form_text_writer.h) and reports its
// parts to a TFormHandler.
//
// Beyond what the writer writes it reads: whitespace of any amount between
// tokens, a text cut into pieces joined by "+" (across lines), #n and #$hh
// character codes, identifiers with dots, negative and "$" hex integers,
// floats with an exponent, keywords in any case. Types follow the text:
// integers take the smallest type that holds them, a number with "." or an
// exponent is extended unless it ends in s (single), c (currency) or d
// (date), a text holding a code above 127 is a wide string, and any other
// text an 8-bit string (String up to 255 bytes, LString beyond).
//
// Raises EParserError naming the line and column of the fault; nesting
// deeper than kMaxFormDepth is refused.

#include <string_view>

#include "formstream/form_handler.h"
#include "base/errors.h"

namespace orv {

// A form text that cannot be read: "Syntax error at line 12, column 3:
// <what is wrong>". The line and column are its place (Exception::Line);
// Detail is what is wrong. Where the file's name and the place stand before
// it, it reads "Syntax error: <what is wrong>".
class EParserError : public Exception {
 public:
  EParserError(int32_t line, int32_t column, std::string detail);

 protected:
  std::string Text(bool placeShown) const override;
};

void ParseFormText(std::string_view text, TFormHandler& handler);

// Reads the text of one property value, as it stands after "Name = " in a
// form text, and reports it as the value of a property.
void ParseFormValueText(std::string_view text, TFormHandler& handler);

}  // namespace orv
