#include "formpass/form_converter.h"

#include "base/text_lines.h"
#include "base/convert.h"
#include "base/errors.h"
#include "base/text.h"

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

}  // namespace

TFormConverter::TFormConverter(TBindingList& propList, TFormPassObserver* observer)
    : FPropList(propList), FObserver(observer) {}

int TFormConverter::CutFormText(std::vector<std::string>& lines, TBindingList& entries) {
  const std::vector<TTextRange> ranges = FindLangProps(lines, entries);
  DeleteTextRanges(lines, ranges);
  return static_cast<int>(ranges.size());
}

std::vector<TTextRange> TFormConverter::FindLangProps(const std::vector<std::string>& lines, TBindingList& entries) {
  TStringsParser parser(lines);
  parser.FDelimiters = std::string(kFormDelimiters);
  parser.First();
  FFormName = parser.Next();

  // Each cut runs from the first letter of LangProps up to, not including,
  // the first token after the collection.
  std::vector<TTextRange> ranges;
  int32_t shownLine = -1;
  while (!parser.Eof()) {
    if (parser.Line() % kLineReportStep == 0 && parser.Line() != shownLine) {
      shownLine = parser.Line();
      if (FObserver) FObserver->LineChanged(shownLine);
    }
    if (AtLangPropsProperty(parser, lines)) {
      TTextRange range;
      range.StartLine = parser.Line();
      range.StartColumn = parser.TokenStart();
      try {
        ReadLangProps(parser, entries);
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

void TFormConverter::ReadLangProps(TStringsParser& parser, TBindingList& entries) {
  // Past "=" and "<" to the first "item", or to ">" of an empty collection.
  parser.Next();
  parser.Next();
  parser.Next();
  while (parser.TokenString() != ">") {
    if (parser.TokenString() != "item") throw Exception("Not a right Collecltion object");
    parser.Next();
    parser.Next();
    parser.Next();
    const std::string name = parser.TokenString();
    parser.Next();
    parser.Next();
    parser.Next();
    const int32_t ident = StrToInt(parser.TokenView());
    parser.Next();  // the item's "end"
    entries.push_back(TBinding{FFormName + "." + name, ident});
    parser.Next();  // the next "item", or ">"
  }
  parser.Next();
}

}  // namespace orv
