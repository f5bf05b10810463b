#pragma once

// The ways in which the form pass (form_converter.h) cuts a form file. A
// form file saved as text is walked on its own text. A binary form file is
// cut one of two ways, which must agree, byte for byte, binding for binding,
// line report for line report and error for error:
//
//   - the walk over its text (text_walk_cut.cpp): the form file is written
//     as text, the walk cuts the text and the text is read back into a form
//     file; this way is the rule;
//   - the direct cut (binary_cut.cpp): the binary form is read once and
//     written again without its LangProps collections, and the lines of its
//     text are counted instead of written. Where it meets a construct it
//     does not handle it says so, with nothing appended and nothing
//     reported, and leaves the form to the walk over the text.
//
// TFormConverter::CutFormFile chooses; the tests and the fuzz target hold
// the two ways against each other.

#include <string>
#include <variant>
#include <vector>

#include "base/bytes.h"
#include "base/text_lines.h"
#include "formpass/form_converter.h"

namespace orv {

// The walk over a form text: reads the form name (the second token) into
// Output, appends the bindings to its Entries in text order and reports the
// index of every tenth line (0, 10, 20, ...) that it reaches. Gives the
// ranges of the LangProps properties, in text order. An error in a
// LangProps collection carries the line and column of the token it stopped
// at (Exception::Line, counted from 1).
std::vector<TTextRange> FindLangProps(const std::vector<std::string>& lines, TCutOutput& output);

// The walk of FindLangProps, with every range it finds cut out of Lines.
// Gives the number of properties cut. On a failure Lines is left as it was.
int CutFormText(std::vector<std::string>& lines, TCutOutput& output);

// A binary form file by the walk over its text.
TPiecedBytes CutFormFileByText(TByteSpan formFile, TCutOutput& output);

// A form file saved as text (text_saved_form.h), walked on its own text.
// There a property that has lines of its own is cut by whole lines, line
// breaks included (WholeLinesOf), so that the next line keeps its own
// indentation: the file differs from what it was by the property's lines.
TPiecedBytes CutTextFormFile(TByteSpan formFile, TCutOutput& output);

// The cut of a LangProps property, Cut (from the first letter of LangProps
// up to the first token after its closing ">", in lines and columns of
// Lines), widened to the property's whole lines when it has lines of its
// own: LangProps begins its line after blanks and the token after the
// property begins a later line. The range then runs from the start of the
// LangProps line to the start of the line after the ">" line, line breaks
// included; blank lines between ">" and that token stay. Otherwise Cut as
// it is.
TTextRange WholeLinesOf(const std::vector<std::string>& lines, const TTextRange& cut);

// Why the direct cut leaves a binary form to the walk over its text: the
// construct it does not handle.
struct TCutRefusal {
  std::string Reason;
};

// A binary form file cut directly: its new bytes, or why it is left to
// CutFormFileByText. Raises what the walk over the text raises for the same
// form: a damaged stream gives the same error.
std::variant<TPiecedBytes, TCutRefusal> CutBinaryFormFile(TByteSpan formFile, TCutOutput& output);

}  // namespace orv
