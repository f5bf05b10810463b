// The walk over a form's text: the way the form pass takes with a form file
// saved as text, and with a binary form file through its text.
//
// The direct cut of a binary form file (binary_cut.cpp) must agree with this
// walk: the same bytes, bindings, line reports and errors for every form it
// takes. A change to what the walk takes, cuts, reports or refuses is a
// change to the direct cut too, or a construct that the direct cut leaves to
// this way; the differential tests and the fuzz target hold the two against
// each other.

#include <algorithm>

#include "base/convert.h"
#include "base/errors.h"
#include "base/text.h"
#include "base/text_lines.h"
#include "formpass/cut_ways.h"
#include "formpass/strings_parser.h"
#include "formstream/form_stream.h"
#include "formstream/text_saved_form.h"
#include "winlocale/code_page.h"

namespace orv {

namespace {

// Whether the parser stands on a LangProps property: the unquoted name as the
// first token of its line, followed on that line by "=" and "<".
bool AtLangPropsProperty(const TStringsParser& parser, const std::vector<std::string>& lines) {
  if (parser.TokenView() != kLangProps) return false;
  const std::string& line = lines[static_cast<size_t>(parser.Line())];
  for (int32_t i = 1; i < parser.TokenStart(); ++i) {
    if (!IsBlank(line[static_cast<size_t>(i - 1)])) return false;
  }
  TStringsParser ahead = parser;
  if (ahead.Next() != "=" || ahead.Line() != parser.Line()) return false;
  return ahead.Next() == "<" && ahead.Line() == parser.Line();
}

// Reads one LangProps collection. On entry the parser's current token is
// LangProps; on return it is the first token after the closing ">" (or the
// end of the text). Appends one entry per item.
void ReadLangProps(TStringsParser& parser, TCutOutput& output) {
  // Past "=" and "<" to the first "item", or to ">" of an empty collection.
  parser.Next();
  parser.Next();
  parser.Next();
  while (parser.TokenString() != ">") {
    if (parser.TokenString() != "item") throw Exception("Not a right Collecltion object");
    parser.Next();
    parser.Next();
    parser.Next();
    if (output.Places) output.Places->push_back(TTextPlace{parser.Line() + 1, parser.TokenStart()});
    const std::string name = parser.TokenString();
    parser.Next();
    parser.Next();
    parser.Next();
    const int32_t ident = StrToInt(parser.TokenView());
    parser.Next();  // the item's "end"
    output.Entries.push_back(TBinding{output.FormName + "." + name, ident});
    parser.Next();  // the next "item", or ">"
  }
  parser.Next();
}

// Appends Found to Entries, the names turned from UTF-8 into the ANSI code
// page that language files are written in. A name the code page cannot hold
// raises an error and is not appended; Strict false stops there quietly (on
// the way out of a failure that is already being raised).
void AppendEntries(TBindingList& entries, const TBindingList& found, bool utf8, bool strict) {
  const uint32_t codePage = utf8 ? AnsiCodePage() : 0;
  for (const TBinding& entry : found) {
    if (!utf8) {
      entries.push_back(entry);
      continue;
    }
    TBinding converted{std::string(), entry.Ident};
    if (!TryUtf8ToCodePage(entry.Name, codePage, converted.Name)) {
      if (!strict) return;
      throw Exception("The property name '" + entry.Name + "' cannot be written in the code page " +
                      std::to_string(codePage) + " of the language files");
    }
    entries.push_back(std::move(converted));
  }
}

// Whether the characters of Line before column Column are blanks.
bool BlankBefore(const std::string& line, int32_t column) {
  const size_t end = std::min(static_cast<size_t>(std::max(column - 1, 0)), line.size());
  return std::all_of(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(end), IsBlank);
}

// A name of a form text in UTF-8 as its bindings give it: in the ANSI code
// page, or as it stands when the code page cannot hold it.
std::string NameInCodePage(std::string_view name) {
  std::string converted;
  if (!TryUtf8ToCodePage(name, AnsiCodePage(), converted)) return std::string(name);
  return converted;
}

bool IsBlankLine(const std::string& line) { return std::all_of(line.begin(), line.end(), IsBlank); }

}  // namespace

std::vector<TTextRange> FindLangProps(const std::vector<std::string>& lines, TCutOutput& output) {
  TStringsParser parser(lines);
  parser.FDelimiters = std::string(kFormDelimiters);
  parser.First();
  output.FormName = parser.Next();

  // Each cut runs from the first letter of LangProps up to, not including,
  // the first token after the collection.
  std::vector<TTextRange> ranges;
  int32_t shownLine = -1;
  while (!parser.Eof()) {
    if (parser.Line() % kLineReportStep == 0 && parser.Line() != shownLine) {
      shownLine = parser.Line();
      if (output.Observer) output.Observer->LineChanged(shownLine);
    }
    if (AtLangPropsProperty(parser, lines)) {
      TTextRange range;
      range.StartLine = parser.Line();
      range.StartColumn = parser.TokenStart();
      try {
        ReadLangProps(parser, output);
      } catch (Exception& e) {
        // The token that is not what an item holds.
        e.SetPlace(parser.Line() + 1, parser.TokenStart());
        throw;
      }
      range.EndLine = parser.Line();
      range.EndColumn = parser.TokenStart();
      ranges.push_back(range);
      // The token after the collection is looked at like any other.
      continue;
    }
    parser.Next();
  }
  return ranges;
}

int CutFormText(std::vector<std::string>& lines, TCutOutput& output) {
  const std::vector<TTextRange> ranges = FindLangProps(lines, output);
  DeleteTextRanges(lines, ranges);
  return static_cast<int>(ranges.size());
}

TPiecedBytes CutFormFileByText(TByteSpan formFile, TCutOutput& output) {
  if (output.Outline) output.Outline->Clear();
  std::vector<std::string> lines =
      SplitLines(output.Outline ? FormFileToText(formFile, *output.Outline) : FormFileToText(formFile));
  if (CutFormText(lines, output) == 0) return TPiecedBytes::ViewOf(formFile);
  return TPiecedBytes(TextToFormFile(JoinLines(lines)));
}

TTextRange WholeLinesOf(const std::vector<std::string>& lines, const TTextRange& cut) {
  if (cut.StartLine < 0 || cut.EndLine <= cut.StartLine || static_cast<size_t>(cut.EndLine) >= lines.size()) return cut;
  const std::string& endLine = lines[static_cast<size_t>(cut.EndLine)];
  // No token after the property (the text ends there), or one that goes on
  // the line of ">".
  if (cut.EndColumn < 1 || static_cast<size_t>(cut.EndColumn) > endLine.size()) return cut;
  if (!BlankBefore(lines[static_cast<size_t>(cut.StartLine)], cut.StartColumn) || !BlankBefore(endLine, cut.EndColumn))
    return cut;
  // Everything between ">" and the token is blank: the line of ">" is the
  // last line before the token's that is not.
  int32_t closing = cut.EndLine - 1;
  while (closing > cut.StartLine && IsBlankLine(lines[static_cast<size_t>(closing)])) --closing;
  return TTextRange{cut.StartLine, 1, closing + 1, 1};
}

TPiecedBytes CutTextFormFile(TByteSpan formFile, TCutOutput& output) {
  const TTextFormFile file = SplitTextFormFile(formFile);
  // The text must be a form as the binary one is: a text that the form
  // reader refuses is left alone, with the line and column of the fault.
  if (output.Outline) {
    output.Outline->Clear();
    TextToFormFile(file.Text, *output.Outline);
    if (file.Utf8) output.Outline->RecodeNames([](std::string_view name) { return NameInCodePage(name); });
  } else {
    TextToFormFile(file.Text);
  }

  const std::vector<std::string> lines = SplitLines(file.Text);
  TBindingList found;
  TCutOutput walk{found, output.Observer, {}, nullptr, output.Places};
  std::vector<TTextRange> ranges;
  try {
    ranges = FindLangProps(lines, walk);
  } catch (...) {
    output.FormName = walk.FormName;
    AppendEntries(output.Entries, found, file.Utf8, false);
    throw;
  }
  output.FormName = walk.FormName;
  AppendEntries(output.Entries, found, file.Utf8, true);
  if (ranges.empty()) return TPiecedBytes::ViewOf(formFile);
  // The file is kept as text: a property on lines of its own goes whole, as
  // if the form had been saved without it.
  for (TTextRange& range : ranges) range = WholeLinesOf(lines, range);

  std::string cut(file.Bom);
  cut += CutTextRanges(file.Text, ranges);
  // What is written back must read as a form again.
  TextToFormFile(std::string_view(cut).substr(file.Bom.size()));
  return TPiecedBytes(TBytes(cut.begin(), cut.end()));
}

}  // namespace orv
