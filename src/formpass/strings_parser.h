#pragma once

// A token reader over lines of text.
//
// A token is either a run of characters between blanks or one character of
// the delimiter set that the user of the parser chooses (the form text is
// read with "=<>:"). Blanks are tab, line feed, carriage return and space.
// A token never goes on over the end of its line, and quote characters are
// ordinary characters here: a quoted text with a blank or a delimiter in it
// is split there.
//
// Positions: lines are counted from 0, columns from 1; the end of a line is
// the column just after its last character (column 1 for an empty line).
//
//   TStringsParser parser(lines);
//   parser.FDelimiters = "=<>:";
//   for (parser.First(); !parser.Eof(); parser.Next()) Use(parser.TokenString());

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orv {

class TStringsParser {
 public:
  // The lines are borrowed: they must outlive the parser and stay unchanged
  // while it reads them. Nothing is read here; every position is 0.
  explicit TStringsParser(const std::vector<std::string>& lines) : FLines(&lines) {}

  // Characters that are tokens by themselves, one character each. Empty
  // after construction; assign it before First.
  std::string FDelimiters;

  // Rewinds to line 0, column 1, and gives the first token of the lines.
  std::string First();
  // Moves to the next token and gives its text; empty when no token is left.
  // Then the position is at the end of the last line, so that Eof holds also
  // when only blanks followed the last token.
  std::string Next();
  // True when the position lies past the last character of the last line
  // (always so for no lines): right after the last token when it ends at
  // the very end of the last line, or once Next has found no token.
  bool Eof() const;
  // The current token exactly as written; empty when Eof holds.
  std::string Token() const { return std::string(TokenView()); }
  std::string_view TokenView() const;
  // The current token with its enclosing single quotes removed and doubled
  // quotes made single; a token that does not begin with a quote as it is.
  // Character codes written as "#" and a number stay as they are.
  std::string TokenString() const;

  // Index of the current line.
  int32_t Line() const { return FLine; }
  // Column of the first character of the current token.
  int32_t TokenStart() const { return FTokenStart; }
  // Column just after the current token: reading goes on from here.
  int32_t Pos() const { return FPos; }
  int32_t LineCount() const { return static_cast<int32_t>(FLines->size()); }

 private:
  bool IsDelimiter(char c) const { return FDelimiters.find(c) != std::string::npos; }
  const std::string& CurrentLine() const { return (*FLines)[static_cast<size_t>(FLine)]; }

  const std::vector<std::string>* FLines;
  int32_t FLine = 0;
  int32_t FTokenStart = 0;
  int32_t FPos = 0;
};

// What TokenString gives for the token Token.
std::string UnquoteToken(std::string_view token);

}  // namespace orv
