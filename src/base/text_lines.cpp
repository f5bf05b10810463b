#include "base/text_lines.h"

#include <algorithm>

#include "base/errors.h"

namespace orv {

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

std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  for (const TLineSpan& span : LineSpans(text)) lines.emplace_back(text.substr(span.Start, span.Length));
  return lines;
}

std::string JoinLines(const std::vector<std::string>& lines) {
  size_t size = 0;
  for (const std::string& line : lines) size += line.size() + 2;
  std::string text;
  text.reserve(size);
  for (const std::string& line : lines) {
    text += line;
    text += "\r\n";
  }
  return text;
}

namespace {

// The index into Line of column Column, kept within the line.
size_t ColumnIndex(const std::string& line, int32_t column) {
  if (column < 1) return 0;
  return std::min(static_cast<size_t>(column - 1), line.size());
}

}  // namespace

void DeleteTextRange(std::vector<std::string>& lines, int32_t startLine, int32_t startColumn, int32_t endLine,
                     int32_t endColumn) {
  CheckListIndex(startLine, lines.size());
  CheckListIndex(endLine, lines.size());
  if (endLine < startLine) throw EListError(endLine);
  std::string& first = lines[static_cast<size_t>(startLine)];
  const size_t from = ColumnIndex(first, startColumn);
  if (startLine == endLine) {
    const size_t to = std::max(from, ColumnIndex(first, endColumn));
    first.erase(from, to - from);
    return;
  }
  const std::string& last = lines[static_cast<size_t>(endLine)];
  const std::string rest = last.substr(ColumnIndex(last, endColumn));
  first.resize(from);
  first += rest;
  lines.erase(lines.begin() + startLine + 1, lines.begin() + endLine + 1);
}

void DeleteTextRanges(std::vector<std::string>& lines, const std::vector<TTextRange>& ranges) {
  if (ranges.empty()) return;
  // Every range in the list and after the one before it: then each piece of
  // text that stays lies between the end of one range and the start of the
  // next.
  int32_t lastLine = 0;
  for (const TTextRange& range : ranges) {
    CheckListIndex(range.StartLine, lines.size());
    CheckListIndex(range.EndLine, lines.size());
    if (range.StartLine < lastLine) throw EListError(range.StartLine);
    if (range.EndLine < range.StartLine) throw EListError(range.EndLine);
    lastLine = range.EndLine;
  }

  std::vector<std::string> result;
  result.reserve(lines.size());
  std::string current;  // the line being joined
  size_t line = 0;      // where the text that stays goes on
  size_t column = 0;    // an index into that line
  // Takes the text from the current place up to line ToLine, index ToColumn.
  const auto keep = [&](size_t toLine, size_t toColumn) {
    if (toLine == line) {
      if (toColumn > column) current.append(lines[line], column, toColumn - column);
      return;
    }
    current.append(lines[line], std::min(column, lines[line].size()));
    result.push_back(std::move(current));
    for (size_t i = line + 1; i < toLine; ++i) result.push_back(std::move(lines[i]));
    current.assign(lines[toLine], 0, toColumn);
  };
  for (const TTextRange& range : ranges) {
    const auto startLine = static_cast<size_t>(range.StartLine);
    const auto endLine = static_cast<size_t>(range.EndLine);
    size_t start = ColumnIndex(lines[startLine], range.StartColumn);
    if (startLine == line) start = std::max(start, column);
    keep(startLine, start);
    line = endLine;
    column = ColumnIndex(lines[endLine], range.EndColumn);
    if (startLine == endLine) column = std::max(column, start);
  }
  keep(lines.size() - 1, lines.back().size());
  result.push_back(std::move(current));
  lines = std::move(result);
}

namespace {

// The byte offset of Line, Column in Text, kept within the line.
size_t OffsetOf(const std::vector<TLineSpan>& spans, int32_t line, int32_t column) {
  CheckListIndex(line, spans.size());
  const TLineSpan& span = spans[static_cast<size_t>(line)];
  const size_t index = column < 1 ? 0 : static_cast<size_t>(column - 1);
  return span.Start + std::min(index, span.Length);
}

}  // namespace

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
