#include "formpass/strings_parser.h"

#include "base/text.h"

namespace orv {

std::string TStringsParser::First() {
  FLine = 0;
  FTokenStart = 1;
  FPos = 1;
  return Next();
}

std::string TStringsParser::Next() {
  if (Eof()) {
    // The current token becomes the empty one at the end.
    FTokenStart = FPos;
    return std::string();
  }
  const int32_t lastLine = LineCount() - 1;
  for (;;) {
    const std::string& line = CurrentLine();
    const auto end = static_cast<int32_t>(line.size()) + 1;
    int32_t i = FPos < 1 ? 1 : FPos;
    while (i < end && IsBlank(line[static_cast<size_t>(i - 1)])) ++i;
    if (i < end) {
      FTokenStart = i;
      if (IsDelimiter(line[static_cast<size_t>(i - 1)])) {
        FPos = i + 1;
      } else {
        FPos = i;
        while (FPos < end) {
          const char c = line[static_cast<size_t>(FPos - 1)];
          if (IsBlank(c) || IsDelimiter(c)) break;
          ++FPos;
        }
      }
      // Not TokenView: Eof already holds after a token at the very end.
      return line.substr(static_cast<size_t>(FTokenStart - 1), static_cast<size_t>(FPos - FTokenStart));
    }
    if (FLine >= lastLine) {
      // Only blanks are left: stand at the end, where Eof holds.
      FTokenStart = end;
      FPos = end;
      return std::string();
    }
    ++FLine;
    FPos = 1;
  }
}

bool TStringsParser::Eof() const {
  const int32_t count = LineCount();
  if (FLine > count - 1) return true;
  return FLine == count - 1 && FPos > static_cast<int32_t>(CurrentLine().size());
}

std::string_view TStringsParser::TokenView() const {
  if (Eof() || FLine < 0 || FTokenStart < 1) return std::string_view();
  const std::string& line = CurrentLine();
  const auto size = static_cast<int32_t>(line.size());
  const int32_t first = FTokenStart - 1;
  const int32_t last = FPos - 1 < size ? FPos - 1 : size;  // one past the token
  if (first >= last) return std::string_view();
  return std::string_view(line).substr(static_cast<size_t>(first), static_cast<size_t>(last - first));
}

std::string TStringsParser::TokenString() const { return UnquoteToken(TokenView()); }

std::string UnquoteToken(std::string_view token) {
  if (token.empty() || token.front() != '\'') return std::string(token);
  std::string result;
  if (token.size() <= 2) return result;
  result.reserve(token.size() - 2);
  // Positions 1 to size - 2 lie between the enclosing quotes; a doubled quote
  // may take the closing one as its second half.
  for (size_t i = 1; i + 1 < token.size(); ++i) {
    if (token[i] != '\'') {
      result += token[i];
    } else if (token[i + 1] == '\'') {
      result += '\'';
      ++i;
    }
  }
  return result;
}

}  // namespace orv
