/*
 * Checks splitting text into lines, joining lines again, and cutting ranges of text out of a list
 * of lines. Lines count from 0 and columns from 1, and the end of a range is the first position
 * that is kept. Cutting across lines joins what is left of the first and last line into one. The
 * version for many ranges is compared with repeated single cuts, and both must refuse bad line
 * numbers before they change anything.
 */
#include "base/text_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/errors.h"

namespace orv {
namespace {

using TLines = std::vector<std::string>;

// CR LF in this order is one break; any other CR or LF is a break of its own. A break ends a line
// and does not start another, so "\r\n" gives one empty line and the empty text gives none.
TEST(TextLinesTest, SplitsAtEveryKindOfLineBreak) {
  const struct {
    const char* Name;
    std::string Text;
    TLines Expected;
  } cases[] = {
      {"CR LF", "a\r\nb\r\n", {"a", "b"}},
      {"no break at the end", "a\r\nb", {"a", "b"}},
      {"lone LF and CR", "a\nb\rc", {"a", "b", "c"}},
      {"empty lines kept", "a\r\n\r\n\r\nb\r\n", {"a", "", "", "b"}},
      {"LF CR is two breaks", "a\n\rb", {"a", "", "b"}},
      {"one break", "\r\n", {""}},
      {"empty text", "", {}},
      {"blanks kept", "  x \t\r\n", {"  x \t"}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitLines(c.Text), c.Expected) << c.Name;
}

TEST(TextLinesTest, JoinsWithCrLfAfterEachLine) {
  EXPECT_EQ(JoinLines({"object A: TA", "end"}), "object A: TA\r\nend\r\n");
  EXPECT_EQ(JoinLines({"", ""}), "\r\n\r\n");
  EXPECT_EQ(JoinLines({}), "");
  const std::string text = "object A: TA\r\n  Left = 1\r\n\r\nend\r\n";
  // The round trip gives back the same text because this one uses CR LF throughout and ends with
  // it. Lone breaks would come back as CR LF.
  EXPECT_EQ(JoinLines(SplitLines(text)), text);
}

TEST(DeleteTextRangeTest, CutsAndJoins) {
  const TLines form = {
      "object F: TF",     // 0
      "  LangProps = <",  // 1
      "    item",         // 2
      "      ID = 5",     // 3
      "    end>",         // 4
      "  Left = 3",       // 5
      "end",              // 6
  };
  // In "adjacent lines" the cut from 0:2 to 1:2 keeps "a" of the first line and "d" of the second,
  // giving "ad". Columns beyond a line count as its end, so 0:9 to 1:9 leaves all of "ab" and
  // nothing of "cd". A range that ends before it starts on the same line cuts nothing.
  const struct {
    const char* Name;
    TLines Lines;
    int32_t StartLine, StartColumn, EndLine, EndColumn;
    TLines Expected;
  } cases[] = {
      {"property up to the next token", form, 1, 3, 5, 3, {"object F: TF", "  Left = 3", "end"}},
      {"adjacent lines", {"ab", "cd"}, 0, 2, 1, 2, {"ad"}},
      {"from the line start to the line end", {"ab", "cd", "ef"}, 0, 1, 1, 3, {"", "ef"}},
      {"within one line", {"abcdef"}, 0, 2, 0, 5, {"aef"}},
      {"nothing on one line", {"abc"}, 0, 2, 0, 2, {"abc"}},
      {"end before start on one line", {"abc"}, 0, 3, 0, 1, {"abc"}},
      {"columns beyond the line", {"ab", "cd"}, 0, 9, 1, 9, {"ab"}},
      {"end at the end of the last line", {"x LangProps = <>"}, 0, 3, 0, 17, {"x "}},
  };
  for (const auto& c : cases) {
    TLines lines = c.Lines;
    DeleteTextRange(lines, c.StartLine, c.StartColumn, c.EndLine, c.EndColumn);
    EXPECT_EQ(lines, c.Expected) << c.Name;
  }
}

TEST(DeleteTextRangeTest, RefusesLinesOutsideTheList) {
  // The message names the offending line. An end line before the start line is refused as well,
  // with the end line in the message, even though 0 is a valid index in itself.
  const struct {
    int32_t StartLine, EndLine;
    const char* Message;
  } cases[] = {
      {-1, 0, "List index out of bounds (-1)"},
      {0, 2, "List index out of bounds (2)"},
      {1, 0, "List index out of bounds (0)"},
  };
  for (const auto& c : cases) {
    TLines lines = {"ab", "cd"};
    try {
      DeleteTextRange(lines, c.StartLine, 1, c.EndLine, 1);
      ADD_FAILURE() << c.Message;
    } catch (const EListError& e) {
      EXPECT_EQ(e.Message(), c.Message);
    }
    // A refused range leaves the list as it was.
    EXPECT_EQ(lines, (TLines{"ab", "cd"}));
  }
}

TEST(DeleteTextRangeTest, SeveralRangesInOnePass) {
  const TLines form = {
      "object F: TF",       // 0
      "  LangProps = <>",   // 1
      "  LangProps = <",    // 2
      "    item",           // 3
      "    end>",           // 4
      "  object A: TA",     // 5
      "    LangProps = <",  // 6
      "    end>",           // 7
      "  end",              // 8
      "end",                // 9
  };
  const struct {
    const char* Name;
    TLines Lines;
    std::vector<TTextRange> Ranges;
    TLines Expected;
  } cases[] = {
      {"ranges that meet, a range on the next lines",
       form,
       {{1, 3, 2, 3}, {2, 3, 5, 3}, {6, 5, 8, 3}},
       {"object F: TF", "  object A: TA", "    end", "end"}},
      {"up to the end of the last line", {"a", "bc"}, {{0, 1, 1, 3}}, {""}},
      {"two ranges on one line", {"abcdef", "g"}, {{0, 2, 0, 3}, {0, 4, 0, 6}}, {"acf", "g"}},
      {"a range on the first line and on the last",
       {"abc", "d", "efg"},
       {{0, 1, 0, 2}, {2, 2, 2, 3}},
       {"bc", "d", "eg"}},
      {"columns beyond their lines", {"ab", "cd", "ef"}, {{0, 9, 1, 9}}, {"ab", "ef"}},
      {"no ranges", {"ab"}, {}, {"ab"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TLines lines = c.Lines;
    DeleteTextRanges(lines, c.Ranges);
    EXPECT_EQ(lines, c.Expected);
    // The same as one range at a time, from the last to the first.
    TLines oneByOne = c.Lines;
    // Going backwards is what keeps the positions valid: a cut moves the text behind it, so
    // starting at the front would shift the lines and columns of the ranges still to come.
    for (auto range = c.Ranges.rbegin(); range != c.Ranges.rend(); ++range) {
      DeleteTextRange(oneByOne, range->StartLine, range->StartColumn, range->EndLine, range->EndColumn);
    }
    EXPECT_EQ(oneByOne, c.Expected);
  }
}

TEST(DeleteTextRangeTest, RefusesRangesOutsideTheListOrOutOfOrder) {
  const struct {
    std::vector<TTextRange> Ranges;
    const char* Message;
  } cases[] = {
      {{{0, 1, 3, 1}}, "List index out of bounds (3)"},
      {{{-1, 1, 0, 1}}, "List index out of bounds (-1)"},
      {{{1, 1, 2, 1}, {0, 1, 1, 1}}, "List index out of bounds (0)"},
      {{{2, 1, 1, 1}}, "List index out of bounds (1)"},
  };
  for (const auto& c : cases) {
    TLines lines = {"ab", "cd", "ef"};
    try {
      DeleteTextRanges(lines, c.Ranges);
      ADD_FAILURE() << c.Message;
    } catch (const EListError& e) {
      EXPECT_EQ(e.Message(), c.Message);
    }
    // The first range of the third case is valid on its own. That it was not cut either shows that
    // the ranges are checked before the lines are changed.
    EXPECT_EQ(lines, (TLines{"ab", "cd", "ef"}));
  }
}

}  // namespace
}  // namespace orv
