#include "formpass/text_saved_form.h"

#include <algorithm>
#include <array>

#include "platform/errors.h"
#include "platform/text.h"

namespace orv {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view AsView(TByteSpan bytes) {
  return std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Whether Text begins with Word in any letter case, followed by a blank.
bool BeginsWithWord(std::string_view text, std::string_view word) {
  if (text.size() <= word.size()) return false;
  for (size_t i = 0; i < word.size(); ++i) {
    if (LowerAscii(text[i]) != word[i]) return false;
  }
  return IsBlank(text[word.size()]);
}

// Where each line of Text begins and how long it is without its line break,
// as SplitLines divides it.
struct TLineSpan {
  size_t Start = 0;
  size_t Length = 0;
};

std::vector<TLineSpan> LineSpans(std::string_view text) {
  std::vector<TLineSpan> spans;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      spans.push_back({start, text.size() - start});
      break;
    }
    spans.push_back({start, end - start});
    start = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
  }
  return spans;
}

// The byte offset of Line, Column in Text, kept within the line.
size_t OffsetOf(const std::vector<TLineSpan>& spans, int32_t line, int32_t column) {
  CheckListIndex(line, spans.size());
  const TLineSpan& span = spans[static_cast<size_t>(line)];
  const size_t index = column < 1 ? 0 : static_cast<size_t>(column - 1);
  return span.Start + std::min(index, span.Length);
}

}  // namespace

bool IsTextFormFile(TByteSpan bytes) {
  std::string_view text = AsView(bytes);
  if (text.starts_with(kUtf8Bom)) text.remove_prefix(kUtf8Bom.size());
  const size_t first = std::find_if_not(text.begin(), text.end(), IsBlank) - text.begin();
  text.remove_prefix(first);
  return BeginsWithWord(text, "object") || BeginsWithWord(text, "inherited") || BeginsWithWord(text, "inline");
}

TTextFormFile SplitTextFormFile(TByteSpan bytes) {
  TTextFormFile file;
  file.Text = AsView(bytes);
  if (file.Text.starts_with(kUtf8Bom)) {
    file.Bom = file.Text.substr(0, kUtf8Bom.size());
    file.Text.remove_prefix(kUtf8Bom.size());
  }
  const bool anyHigh =
      std::any_of(file.Text.begin(), file.Text.end(), [](char c) { return static_cast<unsigned char>(c) > 127; });
  file.Utf8 = !file.Bom.empty() || (anyHigh && IsUtf8(file.Text));
  return file;
}

std::string CutTextRanges(std::string_view text, const std::vector<TTextRange>& ranges) {
  const std::vector<TLineSpan> spans = LineSpans(text);
  std::string result;
  result.reserve(text.size());
  size_t kept = 0;  // everything before this offset is dealt with
  for (const TTextRange& range : ranges) {
    const size_t start = OffsetOf(spans, range.StartLine, range.StartColumn);
    // An end before the start on one line removes nothing.
    const size_t end = std::max(start, OffsetOf(spans, range.EndLine, range.EndColumn));
    if (start < kept || range.EndLine < range.StartLine) throw EListError(range.StartLine);
    result.append(text.substr(kept, start - kept));
    kept = end;
  }
  result.append(text.substr(kept));
  return result;
}

}  // namespace orv
