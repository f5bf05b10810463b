// The form pass on form files: the binary form and the file on disk around
// the work on the form text.

#include "formpass/form_converter.h"
#include "os/strip_ext.h"
#include "formstream/text_saved_form.h"
#include "base/text_lines.h"
#include "formstream/form_stream.h"
#include "winlocale/code_page.h"
#include "base/errors.h"
#include "os/files.h"
#include "os/paths.h"

namespace orv {

namespace {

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

}  // namespace

TPiecedBytes TFormConverter::CutFormFile(TByteSpan formFile, TBindingList& entries) {
  if (IsTextFormFile(formFile)) return CutTextFormFile(formFile, entries);
  if (std::optional<TPiecedBytes> cut = TryCutBinaryFormFile(formFile, entries)) return *std::move(cut);
  return CutFormFileByText(formFile, entries);
}

TPiecedBytes TFormConverter::CutFormFileByText(TByteSpan formFile, TBindingList& entries) {
  std::vector<std::string> lines = SplitLines(FormFileToText(formFile));
  if (CutFormText(lines, entries) == 0) return TPiecedBytes::ViewOf(formFile);
  return TPiecedBytes(TextToFormFile(JoinLines(lines)));
}

TPiecedBytes TFormConverter::CutTextFormFile(TByteSpan formFile, TBindingList& entries) {
  const TTextFormFile file = SplitTextFormFile(formFile);
  // The text must be a form as the binary one is: a text that the form
  // reader refuses is left alone, with the line and column of the fault.
  TextToFormFile(file.Text);

  const std::vector<std::string> lines = SplitLines(file.Text);
  TBindingList found;
  std::vector<TTextRange> ranges;
  try {
    ranges = FindLangProps(lines, found);
  } catch (...) {
    AppendEntries(entries, found, file.Utf8, false);
    throw;
  }
  AppendEntries(entries, found, file.Utf8, true);
  if (ranges.empty()) return TPiecedBytes::ViewOf(formFile);

  std::string cut(file.Bom);
  cut += CutTextRanges(file.Text, ranges);
  // What is written back must read as a form again.
  TextToFormFile(std::string_view(cut).substr(file.Bom.size()));
  return TPiecedBytes(TBytes(cut.begin(), cut.end()));
}

void TFormConverter::ConvertFormFile(const std::string& fileName) {
  if (FObserver) FObserver->FileChanged(StripExt(ExtractFileName(fileName)));
  const TBytes formFile = ReadFileWhole(fileName);
  const TPiecedBytes cut = CutFormFile(formFile, FPropList);
  if (!cut.SameAs(formFile)) ReplaceFile(fileName, cut);
}

}  // namespace orv
