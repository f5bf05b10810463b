/*
 * Divides a text into lines, joins lines back, and deletes a stretch of text given by line and
 * column. Lines are held without their breaks, so the kind of break is lost: joining writes CR LF
 * after each line, the last included.
 */
#include "formsrc/text_lines.h"

#include <algorithm>

#include "platform/errors.h"

namespace orv {

std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      lines.emplace_back(text.substr(start));
      break;
    }
    lines.emplace_back(text.substr(start, end - start));
    // CR LF counts as one break; a lone CR or LF is one too. A break at the very end starts no
    // further empty line.
    start = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
  }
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
    // An end column before the start removes nothing.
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

}  // namespace orv
