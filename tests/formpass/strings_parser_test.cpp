#include "formpass/strings_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orv {
namespace {

using TLines = std::vector<std::string>;

// Every token that a First/Next walk gives, up to the first empty one.
std::vector<std::string> Tokens(const TLines& lines, const std::string& delimiters) {
  TStringsParser parser(lines);
  parser.FDelimiters = delimiters;
  std::vector<std::string> tokens;
  for (std::string token = parser.First(); !token.empty(); token = parser.Next()) {
    tokens.push_back(token);
    if (tokens.size() > 100) break;  // a parser that does not move on
  }
  return tokens;
}

struct TTokenCase {
  const char* Name;
  TLines Lines;
  const char* Delimiters;
  std::vector<std::string> Expected;
};

TEST(StringsParserTest, SplitsLinesIntoTokens) {
  const TTokenCase cases[] = {
      {"object line", {"object MainForm: TMainForm"}, "=<>:", {"object", "MainForm", ":", "TMainForm"}},
      {"delimiter ends a word", {"Ident=5"}, "=<>:", {"Ident", "=", "5"}},
      {"end of a collection", {"end>"}, "=<>:", {"end", ">"}},
      {"empty collection", {"LangProps = <>"}, "=<>:", {"LangProps", "=", "<", ">"}},
      {"no delimiters", {"Ident=5 a:b  <x>"}, "", {"Ident=5", "a:b", "<x>"}},
      {"all four blanks", {"\ta\r\nb \tc"}, "", {"a", "b", "c"}},
      {"blank and empty lines crossed", {"a", "", "   ", "\t", "b"}, "=", {"a", "b"}},
      {"token at line end and line start", {"  abc", "def"}, "", {"abc", "def"}},
      {"quoted text split at a blank", {"'Hello world'"}, "=<>:", {"'Hello", "world'"}},
      {"quoted text split at a delimiter", {"'a=b'"}, "=<>:", {"'a", "=", "b'"}},
      {"delimiters next to each other", {"<>=:"}, "=<>:", {"<", ">", "=", ":"}},
      {"only blanks", {"  ", "", "\t"}, "=", {}},
      {"no lines", {}, "=", {}},
  };
  for (const TTokenCase& c : cases) {
    EXPECT_EQ(Tokens(c.Lines, c.Delimiters), c.Expected) << c.Name;
  }
}

TEST(StringsParserTest, KeepsThePositionOfTheToken) {
  const TLines lines = {"object Form1: TForm1", "  LangProps = <>"};
  TStringsParser parser(lines);
  parser.FDelimiters = "=<>:";
  EXPECT_EQ(parser.Line(), 0);
  EXPECT_EQ(parser.TokenStart(), 0);
  EXPECT_EQ(parser.Pos(), 0);
  EXPECT_EQ(parser.First(), "object");
  EXPECT_EQ(parser.TokenStart(), 1);
  EXPECT_EQ(parser.Pos(), 7);
  EXPECT_EQ(parser.Next(), "Form1");
  EXPECT_EQ(parser.Next(), ":");
  EXPECT_EQ(parser.TokenStart(), 13);
  EXPECT_EQ(parser.Pos(), 14);
  parser.Next();
  EXPECT_EQ(parser.Next(), "LangProps");
  EXPECT_EQ(parser.Line(), 1);
  EXPECT_EQ(parser.TokenStart(), 3);
  EXPECT_EQ(parser.Pos(), 12);
  EXPECT_EQ(parser.Token(), "LangProps");
  // First starts over.
  EXPECT_EQ(parser.First(), "object");
  EXPECT_EQ(parser.Line(), 0);
}

struct TEofCase {
  const char* Name;
  TLines Lines;
  // Tokens that a "First, then Next until Eof" loop sees before Eof holds.
  std::vector<std::string> Seen;
};

// The loop of the form pass: every token it looks at, with a bound so that a
// loop that never ends fails instead of hanging.
TEST(StringsParserTest, EofEndsANextLoop) {
  const TEofCase cases[] = {
      {"last token at the very end", {"a b"}, {"a"}},
      {"blanks after the last token", {"a b  "}, {"a", "b"}},
      {"blank lines after the last token", {"a b", "  ", "\t"}, {"a", "b"}},
      {"empty lines after the last token", {"a b", "", ""}, {"a", "b"}},
      {"last token ends a line, blank lines follow", {"a", "  "}, {"a"}},
      {"only blanks", {" ", "  "}, {}},
      {"only an empty line", {""}, {}},
      {"no lines", {}, {}},
  };
  for (const TEofCase& c : cases) {
    TStringsParser parser(c.Lines);
    parser.FDelimiters = "=<>:";
    std::vector<std::string> seen;
    for (parser.First(); !parser.Eof() && seen.size() <= 10; parser.Next()) seen.push_back(parser.Token());
    EXPECT_EQ(seen, c.Seen) << c.Name;
    EXPECT_TRUE(parser.Eof()) << c.Name;
    EXPECT_EQ(parser.Token(), "") << c.Name;
    EXPECT_EQ(parser.TokenString(), "") << c.Name;
    EXPECT_EQ(parser.Next(), "") << c.Name;
    EXPECT_TRUE(parser.Eof()) << c.Name;
  }
}

TEST(StringsParserTest, LastTokenAtTheVeryEnd) {
  const TLines lines = {"object X", "end"};
  TStringsParser parser(lines);
  EXPECT_EQ(parser.First(), "object");
  EXPECT_FALSE(parser.Eof());
  EXPECT_EQ(parser.Next(), "X");
  EXPECT_FALSE(parser.Eof());
  EXPECT_EQ(parser.Token(), "X");
  EXPECT_EQ(parser.Next(), "end");
  EXPECT_TRUE(parser.Eof());
  EXPECT_EQ(parser.Token(), "");
  // The token just read is still where the position says.
  EXPECT_EQ(parser.Line(), 1);
  EXPECT_EQ(parser.TokenStart(), 1);
  EXPECT_EQ(parser.Pos(), 4);
}

TEST(StringsParserTest, NoTokenLeftMovesToTheEnd) {
  // With blanks after the last token the token is still current; the Next
  // that finds nothing leaves the parser at the end of the last line.
  const TLines lines = {"a b  ", "   "};
  TStringsParser parser(lines);
  parser.First();
  EXPECT_EQ(parser.Next(), "b");
  EXPECT_FALSE(parser.Eof());
  EXPECT_EQ(parser.Token(), "b");
  EXPECT_EQ(parser.Next(), "");
  EXPECT_TRUE(parser.Eof());
  EXPECT_EQ(parser.Line(), 1);
  EXPECT_EQ(parser.TokenStart(), 4);
  EXPECT_EQ(parser.Pos(), 4);
}

TEST(StringsParserTest, EmptyListGivesNothing) {
  const TLines lines;
  TStringsParser parser(lines);
  EXPECT_TRUE(parser.Eof());
  EXPECT_EQ(parser.First(), "");
  EXPECT_EQ(parser.Next(), "");
  EXPECT_EQ(parser.Token(), "");
  EXPECT_EQ(parser.TokenString(), "");
  EXPECT_TRUE(parser.Eof());
}

TEST(StringsParserTest, TokenStringRemovesQuotes) {
  const struct {
    const char* Token;
    const char* Expected;
  } cases[] = {
      {"'Form1.Caption'", "Form1.Caption"},
      {"'it''s'", "it's"},
      {"'a''''b'", "a''b"},
      {"''''", "'"},
      {"''", ""},
      {"'", ""},
      {"'ab'#13'cd'", "ab#13cd"},
      {"abc'", "abc'"},
      {"'Hello", "Hell"},  // the last character is taken for the closing quote
      {"'ab''", "ab'"},    // a doubled quote may end on the last character
      {"#39", "#39"},
      {"Caption", "Caption"},
  };
  for (const auto& c : cases) {
    const TLines lines = {std::string("  ") + c.Token + "  "};
    TStringsParser parser(lines);
    ASSERT_EQ(parser.First(), c.Token);
    EXPECT_EQ(parser.Token(), c.Token);
    EXPECT_EQ(parser.TokenString(), c.Expected) << c.Token;
    EXPECT_EQ(UnquoteToken(c.Token), c.Expected) << c.Token;
  }
}

}  // namespace
}  // namespace orv
