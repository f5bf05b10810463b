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
// breaks, its encoding and every byte outside the cut stay as they were. A
// binary form file is cut directly, without writing its text, unless it
// holds a construct that the direct cut does not handle; the way through
// its text then does the work (cut_ways.h). Both ways give the same bytes,
// bindings, line reports and errors.
//
// The form text is held in memory only. The new bytes of the form file are
// built whole before the file is touched, and then replace it in one step:
// any failure leaves the file byte for byte as it was.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/bytes.h"
#include "formpass/bindings.h"
#include "formpass/form_pass_observer.h"
#include "formpass/form_survey.h"

namespace orv {

// What the walk over the form text looks for: the property that holds a
// form's bindings, and the characters that are tokens by themselves.
inline constexpr std::string_view kLangProps = "LangProps";
inline constexpr std::string_view kFormDelimiters = "=<>:";
// The walk reports every tenth line it reaches (0, 10, 20, ...).
inline constexpr int32_t kLineReportStep = 10;

// Where a cut puts what it finds besides the new bytes: the bindings, the
// line reports, the form's name, and, when asked for, the form's outline and
// the places of its bindings in a form saved as text (form_survey.h).
struct TCutOutput {
  TBindingList& Entries;                  // the bindings, appended in text order
  TFormPassObserver* Observer = nullptr;  // may be null
  std::string FormName;                   // the name of the top object of the last form read
  TFormOutline* Outline = nullptr;        // may be null
  std::vector<TTextPlace>* Places = nullptr;  // may be null; only a form saved as text gives places
};

class TFormConverter {
 public:
  // Entries receives the bindings of every form the converter cuts: it
  // appends to the list and never owns it. Observer may be null.
  TFormConverter(TBindingList& entries, TFormPassObserver* observer);

  // The form pass on the bytes of one form file: appends its bindings to
  // Entries and gives the bytes the file would get (a view of FormFile
  // itself when it holds no LangProps property; long values of a binary
  // form are views of FormFile too, so it must outlive them). Writes
  // nothing. Reports every tenth line of the form text that the walk
  // reaches (0, 10, 20, ...). A form file in text form stays in text form;
  // one in UTF-8 gives its entries in the ANSI code page. Raises what the
  // form pass raises ("Invalid stream format", "Not a right Collecltion
  // object", "'%s' is not a valid integer value", the codec's errors); an
  // error in a form text carries the line and column of its place
  // (Exception::Line, counted from 1). Entries collected before a failure
  // stay in the list.
  TPiecedBytes CutFormFile(TByteSpan formFile);

  // The form pass on a file on disk: reports StripExt of the file name part
  // as the file caption, reads the file, cuts it as CutFormFile does and
  // replaces the file atomically when its bytes change. Raises what
  // CutFormFile raises and what reading and replacing raise ("Cannot open
  // file %s"); the file is untouched on any failure.
  void ConvertFormFile(const std::string& fileName);

  // The name of the top object of the last form read.
  const std::string& FormName() const { return FOutput.FormName; }

  // Survey, when not null, gets the outline of each form that CutFormFile
  // reads, from the same reading, and the places of the bindings of a form
  // saved as text (form_survey.h). The converter never owns it.
  void SetSurvey(TFormSurvey* survey) { FSurvey = survey; }

 private:
  TCutOutput FOutput;
  TFormSurvey* FSurvey = nullptr;
};

}  // namespace orv
