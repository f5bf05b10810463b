#pragma once

// The form pass: the bindings of a 1.1 form file are collected and its
// LangProps properties cut out.
//
// The pack's 1.1 components kept their bindings in a collection property of
// the form, which the text form shows as
//
//   LangProps = <
//     item
//       Prop = 'Button1.Caption'        the first value: a quoted text
//       LangID = 12                     the second value: an integer
//     end
//     item
//       ...
//     end>
//
// Each item gives one entry: the form's name, "." and the first value without
// its quotes, with the second value attached. The items are taken by
// position: the two property names and the "end" are not looked at, and each
// value must be a single token to the parser.
//
// Only a property is taken: the unquoted name LangProps as the first token of
// its line, followed on that line by "=" and "<". A caption that reads
// 'LangProps' or a component named LangProps stays. Every such property is
// cut, from its first letter up to the first token after its closing ">", so
// that the line goes on with that token.
//
// A form file saved in text form (text_saved_form.h) gets the same walk on
// its own text, and the cut ranges are taken out of its bytes: its line
// breaks, its encoding and every byte outside the cut stay as they were.
//
// The form text is held in memory only. The new bytes of the form file are
// built whole before the file is touched, and then replace it in one step:
// any failure leaves the file byte for byte as it was.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formpass/bindings.h"
#include "formpass/form_pass_observer.h"
#include "formpass/strings_parser.h"
#include "base/text_lines.h"
#include "base/bytes.h"

namespace orv {

// What the walk over the form text looks for: the property that holds a
// form's bindings, and the characters that are tokens by themselves.
inline constexpr std::string_view kLangProps = "LangProps";
inline constexpr std::string_view kFormDelimiters = "=<>:";
// The walk reports every tenth line it reaches (0, 10, 20, ...).
inline constexpr int32_t kLineReportStep = 10;

class TFormConverter {
 public:
  // PropList is the run's list of collected bindings: the converter appends
  // to it and never owns it. Observer may be null.
  TFormConverter(TBindingList& propList, TFormPassObserver* observer);

  // The form pass for one file: reports StripExt of the file name part as
  // the file caption, reads the file, collects its bindings into the run's
  // list, cuts every LangProps property and replaces the file atomically when
  // its bytes change. Raises what the form pass raises ("Cannot open file
  // %s", "Invalid stream format", "Not a right Collecltion object", "'%s' is
  // not a valid integer value", the codec's and the replacement's errors);
  // entries collected before a failure stay in the list, and the file is
  // untouched on any failure.
  void ConvertFormFile(const std::string& fileName);

  // The same work in memory: appends the bindings of FormFile to Entries and
  // gives the bytes the file would get (a view of FormFile itself when it
  // holds no LangProps property; long values of a binary form are views of
  // FormFile too, so it must outlive them). Writes nothing. A form file in text form stays in
  // text form; one in UTF-8 gives its entries in the ANSI code page.
  TPiecedBytes CutFormFile(TByteSpan formFile, TBindingList& entries);

  // The two ways CutFormFile takes with a binary form file. The direct way
  // reads the binary form once and counts the lines of its text instead of
  // writing them; it gives up, with nothing appended or reported, where it
  // cannot be sure to match the long way, which goes through the text and
  // back. Both give the same bytes, bindings, line reports and errors.
  std::optional<TPiecedBytes> TryCutBinaryFormFile(TByteSpan formFile, TBindingList& entries);
  TPiecedBytes CutFormFileByText(TByteSpan formFile, TBindingList& entries);

  // The work on the form text: reads the form name (the second token),
  // appends the bindings to Entries in text order and cuts every LangProps
  // property out of Lines. Reports the index of every tenth line (0, 10,
  // 20, ...) that the walk reaches. Gives the number of properties cut. On a
  // failure Lines is left as it was.
  int CutFormText(std::vector<std::string>& lines, TBindingList& entries);

  // The walk of CutFormText without the cut: the ranges it would cut, in
  // text order. An error in a LangProps collection carries the line and
  // column of the token it stopped at (Exception::Line, counted from 1).
  std::vector<TTextRange> FindLangProps(const std::vector<std::string>& lines, TBindingList& entries);

  // Reads one LangProps collection. On entry the parser's current token is
  // LangProps; on return it is the first token after the closing ">" (or
  // the end of the text). Appends one entry per item.
  void ReadLangProps(TStringsParser& parser, TBindingList& entries);

  // The name of the top object of the last form read.
  const std::string& FormName() const { return FFormName; }

 private:
  TPiecedBytes CutTextFormFile(TByteSpan formFile, TBindingList& entries);

  TBindingList& FPropList;
  TFormPassObserver* FObserver;
  std::string FFormName;
};

}  // namespace orv
