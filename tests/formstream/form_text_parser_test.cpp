/*
 * Feeds small form texts to the parser and checks the values, the tree shapes and the messages
 * that result. ParseTree collects the parser's events in a tree, and ValueOf wraps a single value
 * in a minimal object to reach it through the same path. The tests of faults go through
 * TextToFormFile instead and look at the exception, since no tree is left to inspect. Line and
 * column numbers in the expected messages start at 1.
 */
#include "formstream/form_text_parser.h"

#include <gtest/gtest.h>

#include <string>

#include "formstream/form_binary_reader.h"
#include "formstream/form_stream.h"
#include "formstream/form_tree.h"

namespace orv {
namespace {

// An EParserError is not caught here, so a text that should parse but does not fails the calling
// test.
TFormObject ParseTree(const std::string& text) {
  TFormTreeBuilder builder;
  ParseFormText(text, builder);
  return std::move(builder.Root());
}

// The value of property P in "object A: TA / P = <value> / end".
TFormValue ValueOf(const std::string& value) {
  TFormObject root = ParseTree("object A: TA\r\n  P = " + value + "\r\nend\r\n");
  EXPECT_EQ(root.Properties.size(), 1u) << value;
  // The EXPECT above does not stop the function, so an empty list gives a default value here
  // instead of an index past the end.
  return root.Properties.empty() ? TFormValue{} : root.Properties[0].Value;
}

// Spells out the stored form of a wide string, each unit low byte first: 0410 becomes 10 04.
std::string Wide(std::u16string_view units) {
  std::string bytes;
  for (char16_t unit : units) {
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>(unit >> 8));
  }
  return bytes;
}

// Integers take the smallest type that holds them: $FF is 255, too large for Int8, while -$80 is
// -128 and just fits. A character code above 127 makes the whole string wide, so the byte E9
// before #1040 becomes the unit 00E9. Without such a code, bytes above 127 stay as they are.
TEST(FormTextParserTest, ReadsEveryKindOfValue) {
  struct Case {
    const char* name;
    std::string text;
    TValueType type;
    std::string bytes;  // strings, identifiers, binary data
    int64_t integer;    // integers, currency
  };
  const Case cases[] = {
      {"pieces joined by +", "'ab' +\r\n    'cd' + #33", TValueType::String, "abcd!", 0},
      {"codes and quotes", "#65#$42'c''d'", TValueType::String, "ABc'd", 0},
      {"Latin-1 bytes stay 8-bit",
       "'Stra\xDF"
       "e'",
       TValueType::String,
       "Stra\xDF"
       "e",
       0},
      {"a code above 127 makes a wide string", "'\xE9'#1040", TValueType::WString, Wide(u"\u00E9\u0410"), 0},
      {"a code from 128 to 255 too", "'a'#200", TValueType::WString, Wide(u"a\u00C8"), 0},
      {"over 255 bytes", "'" + std::string(300, 'x') + "'", TValueType::LString, std::string(300, 'x'), 0},
      {"empty string", "''", TValueType::String, "", 0},
      {"identifier with dots", "Form2.DataSource1", TValueType::Ident, "Form2.DataSource1", 0},
      {"negative int8", "-5", TValueType::Int8, "", -5},
      {"hex int16", "$FF", TValueType::Int16, "", 255},
      {"negative hex", "-$80", TValueType::Int8, "", -128},
      {"smallest int32", "-2147483648", TValueType::Int32, "", INT32_MIN},
      {"int64", "2147483648", TValueType::Int64, "", 2147483648},
      {"currency", "12.34c", TValueType::Currency, "", 123400},
      {"binary over lines", "{0a 0B\r\n      0c}", TValueType::Binary, "\x0a\x0b\x0c", 0},
      {"empty binary", "{}", TValueType::Binary, "", 0},
      {"keywords in any case", "TRUE", TValueType::True, "", 0},
      {"nil", "NIL", TValueType::Nil, "", 0},
      {"null", "Null", TValueType::Null, "", 0},
      {"empty list", "()", TValueType::List, "", 0},
      {"empty set", "[]", TValueType::Set, "", 0},
      {"empty collection", "<>", TValueType::Collection, "", 0},
      {"extended with exponent", "1.5E3", TValueType::Extended, "", 0},
      {"single", "1.5s", TValueType::Single, "", 0},
      {"date", "45000.5d", TValueType::Date, "", 0},
  };
  // All three fields are compared for every case, so the fields a type does not use must keep
  // their empty or zero default.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TFormValue value = ValueOf(c.text);
    EXPECT_EQ(value.Type, c.type);
    EXPECT_EQ(value.Bytes, c.bytes);
    EXPECT_EQ(value.Integer, c.integer);
  }
  // Floats are checked bit by bit. 1500 is 1.46484375 times 2 to the 10th, so the exponent is 3FFF
  // + 10 = 4009, and the mantissa is 1500 (5DC hex) shifted until its top bit is set, which gives
  // BB8 and zeros.
  EXPECT_EQ(ValueOf("1.5E3").Float, (TFloatBits{0xBB80000000000000ull, 0x4009}));
  EXPECT_EQ(ValueOf("1.5s").Float.Low, 0x3FC00000u);
  // A date is kept as a double: 45000.5 lies between 2 to the 15th and 2 to the 16th, so its
  // exponent field is 1023 + 15, or 40E hex.
  EXPECT_EQ(ValueOf("45000.5d").Float.Low, 0x40E5F91000000000u);
}

// One text mixes the shapes, so that the end of each must leave the parser at the right place for
// the next. It also uses OBJECT and END in capitals and ends without a line break.
TEST(FormTextParserTest, ReadsShapes) {
  const TFormObject root = ParseTree(
      "OBJECT Form1: TForm1\r\n"
      "  Items = (\r\n    1 'a' (2) [x, y.z])\r\n"
      "  Cols = <\r\n    item [3]\r\n      Width = 5\r\n    end\r\n    item\r\n    end>\r\n"
      "  object TLabel\r\n  end\r\n"
      "  inline Frame1: TFrame1 [300]\r\n  END\r\n"
      "  inherited Panel1: TPanel [-1]\r\n  end\r\n"
      "end");
  EXPECT_EQ(root.Name, "Form1");
  ASSERT_EQ(root.Properties.size(), 2u);
  const TFormValue& items = root.Properties[0].Value;
  ASSERT_EQ(items.List.size(), 4u);
  // The third element is the inner list (2), which must stay one element and not be merged into
  // the outer list.
  EXPECT_EQ(items.List[2].List.size(), 1u);
  EXPECT_EQ(items.List[3].Set, (std::vector<std::string>{"x", "y.z"}));
  const TFormValue& cols = root.Properties[1].Value;
  ASSERT_EQ(cols.Items.size(), 2u);
  EXPECT_TRUE(cols.Items[0].Order.HasOrder);
  EXPECT_EQ(cols.Items[0].Order.Value, 3);
  EXPECT_EQ(cols.Items[0].Properties.size(), 1u);
  EXPECT_FALSE(cols.Items[1].Order.HasOrder);
  ASSERT_EQ(root.Children.size(), 3u);
  // With no colon, the single word is the class and the name stays empty.
  EXPECT_EQ(root.Children[0].ClassName, "TLabel");
  EXPECT_EQ(root.Children[0].Name, "");
  // A number in brackets sets the position flag beside the one that the keyword gives. 300 does
  // not fit Int8, hence Int16 below.
  EXPECT_EQ(root.Children[1].Flags, kObjectInline | kObjectHasPosition);
  EXPECT_EQ(root.Children[1].Position, 300);
  EXPECT_EQ(root.Children[1].PositionType, TValueType::Int16);
  EXPECT_EQ(root.Children[2].Flags, kObjectInherited | kObjectHasPosition);
}

// The place is that of the character or token that could not be accepted. In {0A0} it is the
// closing brace at column 11, where the second digit should be, and in 5x it is the x. A number
// that is well formed but out of range is reported at its first character, column 7.
TEST(FormTextParserTest, NamesTheLineAndColumnOfAFault) {
  struct Case {
    const char* name;
    std::string text;
    const char* where;
    const char* what;
  };
  const Case cases[] = {
      {"empty text", "", "line 1, column 1", "'object', 'inherited' or 'inline' expected"},
      {"no equals sign", "object A: TA\r\n  P 5\r\nend", "line 2, column 5", "'=' expected"},
      {"open string", "object A: TA\r\n  P = 'abc\r\nend", "line 2, column 11", "unterminated string"},
      {"open list", "object A: TA\r\n  P = (1 2\r\n", "line 3, column 1", "')' expected"},
      {"odd hex digits", "object A: TA\r\n  P = {0A0}\r\nend", "line 2, column 11", "a second hex digit expected"},
      {"bad number", "object A: TA\r\n  P = 5x\r\nend", "line 2, column 8", "invalid number"},
      {"integer too large", "object A: TA\r\n  P = 99999999999999999999\r\nend", "line 2, column 7",
       "integer out of range"},
      {"float too large", "object A: TA\r\n  P = 1E5000\r\nend", "line 2, column 7", "number out of range"},
      {"code too large", "object A: TA\r\n  P = #70000\r\nend", "line 2, column 7", "character code out of range"},
      {"no end", "object A: TA\r\n", "line 2, column 1", "a property name expected"},
      {"text after the end", "object A: TA\r\nend\r\nxyz", "line 3, column 1", "text after the end"},
      {"Null in a list", "object A: TA\r\n  P = (1\r\n  Null)\r\nend", "line 3, column 3",
       "Null cannot stand in a list"},
      {"property after a child", "object A: TA\r\n  object B: TB\r\n  end\r\n  P = 1\r\nend", "line 4, column 3",
       "'end' expected"},
      {"item without end", "object A: TA\r\n  P = <\r\n    item\r\n  >\r\nend", "line 4, column 3",
       "a property name expected"},
      {"set without comma", "object A: TA\r\n  P = [a b]\r\nend", "line 2, column 10", "',' or ']' expected"},
      {"plus without text", "object A: TA\r\n  P = 'a' + 5\r\nend", "line 2, column 13", "a string expected after '+'"},
      {"name too long", "object A: TA\r\n  " + std::string(256, 'p') + " = 1\r\nend", "line 2, column 3",
       "a property name longer than 255 characters"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      TextToFormFile(c.text);
      // Reached only when nothing was thrown; without it, a text accepted by mistake would pass
      // unnoticed.
      ADD_FAILURE() << "no error";
    } catch (const EParserError& e) {
      // Place and reason are searched for separately, so the wording around them may change
      // without breaking the test.
      EXPECT_NE(std::string(e.what()).find(c.where), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.what), std::string::npos) << e.what();
    }
  }
}

// The parser must stop at its bound before nesting this deep could use up the call stack. Lists
// and objects are tried apart because each kind nests by a different route through the grammar.
TEST(FormTextParserTest, RefusesNestingDeeperThanTheBound) {
  const std::string lists = "object A: TA\r\n  P = " + std::string(100000, '(') + std::string(100000, ')') + "\r\nend";
  EXPECT_THROW(TextToFormFile(lists), EParserError);
  std::string objects;
  // All objects are opened before any is closed, so each lies inside the one before it.
  for (int i = 0; i < 5000; ++i) objects += "object A: TA\r\n";
  for (int i = 0; i < 5000; ++i) objects += "end\r\n";
  try {
    TextToFormFile(objects);
    ADD_FAILURE() << "no error";
  } catch (const EParserError& e) {
    EXPECT_NE(std::string(e.what()).find("deeper than 1000 levels"), std::string::npos) << e.what();
  }
  // Up to the bound is fine.
  std::string deep = "object A: TA\r\n  P = " + std::string(998, '(') + std::string(998, ')') + "\r\nend";
  // 998 lists inside one object must still convert, which guards against a bound set too low.
  EXPECT_NO_THROW(TextToFormFile(deep));
}

}  // namespace
}  // namespace orv
