#pragma once

// The form text as a list of lines, and cutting a range out of it.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orv {

// Splits Text into lines as a string list loads a text file: a line ends at
// CR LF, at a lone CR or at a lone LF, and the line breaks are dropped. A
// break at the very end starts no further line; an empty text gives no line.
std::vector<std::string> SplitLines(std::string_view text);

// Where each line of a text begins and how long it is without its line
// break, as SplitLines divides the text.
struct TLineSpan {
  size_t Start = 0;
  size_t Length = 0;
};
std::vector<TLineSpan> LineSpans(std::string_view text);

// The lines as a string list saves them: each one followed by CR LF.
std::string JoinLines(const std::vector<std::string>& lines);

// Removes the text from line StartLine, column StartColumn, up to but not
// including line EndLine, column EndColumn, and joins the rest of the end
// line to the start line. Lines are counted from 0, columns from 1; a column
// beyond its line stands for the line's end, and an end before the start on
// one line removes nothing. Raises EListError for a line outside the list or
// an end line before the start line.
void DeleteTextRange(std::vector<std::string>& lines, int32_t startLine, int32_t startColumn, int32_t endLine,
                     int32_t endColumn);

// A range of text: from line StartLine, column StartColumn, up to but not
// including line EndLine, column EndColumn.
struct TTextRange {
  int32_t StartLine = -1;
  int32_t StartColumn = -1;
  int32_t EndLine = -1;
  int32_t EndColumn = -1;
};

// Removes every range from Lines as DeleteTextRange would, the last range
// first, but in one pass over the lines. The ranges are in text order and do
// not overlap: each one ends at or before the start of the next. Raises
// EListError for a line outside the list or ranges out of order, before
// anything is removed.
void DeleteTextRanges(std::vector<std::string>& lines, const std::vector<TTextRange>& ranges);

// Text without the ranges, which are given in lines and columns of the lines
// SplitLines(Text) gives (in text order, not overlapping). A column beyond
// its line stands for the line's end, before its line break. The line breaks
// inside a range go with it; every byte outside the ranges stays. Raises
// EListError for a line outside the text.
std::string CutTextRanges(std::string_view text, const std::vector<TTextRange>& ranges);

}  // namespace orv
