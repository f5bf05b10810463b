// Form files saved in text form: recognised, cut by bytes, written back as
// text with their line breaks and encoding.

#include "formstream/text_saved_form.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "formpass/form_converter.h"
#include "formstream/form_stream.h"
#include "formstream/form_text_parser.h"
#include "base/errors.h"
#include "project.h"

namespace orv {
namespace {

using test::AsBytes;
using test::AsString;
using test::CrLfToLf;
using test::DataPath;
using test::kBom;
using test::Latin1ToUtf8;
using test::ReadBindings;
using test::ReadBytes;
using test::TTempDir;
using test::WriteBytes;

// The cut made another way, on a text whose properties have lines of their
// own: each "LangProps = <" that begins a line (after spaces) goes with its
// lines, from the start of its line to the line break after its "end>" (or
// after "<>").
std::string ReferenceCut(const std::string& text) {
  // The text before kept is already copied or dropped; from is where the next search starts. The
  // two differ after a match that was rejected.
  std::string result;
  size_t kept = 0;
  size_t from = 0;
  for (size_t at; (at = text.find("LangProps = <", from)) != std::string::npos;) {
    // Moves one past the match at once, so that the continue below cannot find the same place
    // again.
    from = at + 1;
    // On the first line find_last_of gives npos, and npos + 1 wraps to 0, the start of the text.
    const size_t lineStart = text.find_last_of('\n', at) + 1;
    // Only spaces may stand between the line's start and the match. Anything else, such as a
    // quoted value that holds the same words, is left in the text.
    if (text.find_first_not_of(' ', lineStart) != at) continue;
    // "LangProps = <" has 13 characters, so end is now just behind the opening bracket.
    size_t end = at + 13;
    // An empty collection closes right here with ">". Otherwise the search is for "end>" with its
    // bracket, which passes over the plain "end" of every item but the last; the 4 takes in those
    // four characters.
    end = text.compare(end, 1, ">") == 0 ? end + 1 : text.find("end>", end) + 4;
    // Counts on a line feed after the closing bracket, so this helper is for LF and CR LF texts,
    // not for lone CR or a property that ends the text.
    end = text.find('\n', end) + 1;
    result += text.substr(kept, lineStart - kept);
    // Both go behind the dropped lines: the next copy begins there, and so does the next search.
    kept = from = end;
  }
  // Adds what follows the last property; with no property found, kept is still 0 and this is the
  // whole text.
  return result + text.substr(kept);
}

// The expected pattern is at most one byte-order mark, then blanks, then "object", "inherited" or
// "inline" in upper or lower case, with a blank behind the word. That last condition is why
// "objects" and a bare "object" are both refused.
TEST(TextFormFileTest, RecognisesTheTextForm) {
  struct Case {
    const char* Name;
    std::string Bytes;
    bool Text;
  };
  // The UTF-16 case passes its length, 6, because the string holds zero bytes and would otherwise
  // stop at the first of them.
  const Case cases[] = {
      {"object", "object Form1: TForm1\r\nend\r\n", true},
      {"blanks and upper case first", " \t\r\n\r\nOBJECT Form1: TForm1\nend\n", true},
      {"byte-order mark and inherited", kBom + "Inherited Form1: TForm1\r\nend\r\n", true},
      {"inline", "inline Frame1: TFrame1\nend", true},
      {"tab after the word", "object\tForm1: TForm1", true},
      {"a longer word", "objects Form1: TForm1\r\n", false},
      {"the word alone", "object", false},
      {"two byte-order marks", kBom + kBom + "object F: TF\r\n", false},
      {"UTF-16 byte-order mark", std::string("\xFF\xFEo\0b\0", 6), false},
      {"empty", "", false},
      {"blanks only", " \r\n", false},
      {"a comment first", "// object F: TF\r\n", false},
      {"binary form file", AsString(ReadBytes(DataPath("forms/Form1.dfm"))), false},
      {"the fixture", AsString(ReadBytes(DataPath("forms-extra/TextForm.dfm"))), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(IsTextFormFile(AsBytes(c.Bytes)), c.Text);
  }
}

// Only the byte-order mark makes a text UTF-8: without it every byte is
// taken as it is, also where the bytes read as UTF-8.
TEST(TextFormFileTest, TellsUtf8ByTheMarkAlone) {
  struct Case {
    const char* Name;
    std::string Bytes;
    bool Utf8;
  };
  // The mark decides without a look at the bytes behind it: "\xE9" after a mark is no valid UTF-8
  // and the file still counts as UTF-8, while well-formed sequences without a mark do not.
  const Case cases[] = {
      {"ASCII only", "object F: TF\r\nend\r\n", false},
      {"byte-order mark, ASCII only", kBom + "object F: TF\r\nend\r\n", true},
      {"UTF-8 without the mark", "object F: TF\r\n  Caption = '\xC3\xA9t\xC3\xA9'\r\nend\r\n", false},
      {"byte-order mark, not UTF-8 after it", kBom + "object F: TF\r\n  Caption = '\xE9'\r\nend\r\n", true},
      {"Latin-1", "object F: TF\r\n  Caption = '\xE9t\xE9'\r\nend\r\n", false},
      {"overlong form", "object F: TF\r\n  Caption = '\xC0\xAF'\r\nend\r\n", false},
      {"surrogate", "object F: TF\r\n  Caption = '\xED\xA0\x80'\r\nend\r\n", false},
      {"cut short at the end", "object F: TF\r\n  Caption = '\xE2\x82", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const TBytes bytes = AsBytes(c.Bytes);
    const TTextFormFile file = SplitTextFormFile(bytes);
    EXPECT_EQ(file.Utf8, c.Utf8);
    // Mark and text put together must give the input again, so the split neither loses nor changes
    // a byte.
    EXPECT_EQ(std::string(file.Bom) + std::string(file.Text), c.Bytes);
  }
}

// A project whose form files are all text: each fixture text as it is (CR
// LF, Latin-1), with LF alone, and in UTF-8 with the byte-order mark.
TEST(TextFormFileTest, FixtureTextsAreCutInPlace) {
  const std::vector<std::string> names = {"Form1", "Form2", "Form3", "Form4",  "Form5",  "Form6",
                                          "Form7", "Form8", "Form9", "Form10", "Form11", "Form12"};
  struct Variant {
    const char* Name;
    // A plain function pointer is enough, as the lambdas below capture nothing.
    std::string (*Make)(const std::string&);
  };
  // The last variant has no mark, so its bytes are taken as they are. All four variants are held
  // to the same bindings, which works only while the binding names in the fixtures are ASCII.
  const Variant variants[] = {
      {"crlf", [](const std::string& text) { return text; }},
      {"lf", [](const std::string& text) { return CrLfToLf(text); }},
      {"utf8", [](const std::string& text) { return kBom + Latin1ToUtf8(text); }},
      {"utf8-lf", [](const std::string& text) { return Latin1ToUtf8(CrLfToLf(text)); }},
  };
  // One directory serves all variants, and each variant overwrites the files of the one before.
  // The count at the end can therefore be compared with the number of names.
  TTempDir dir;
  for (const Variant& variant : variants) {
    for (const std::string& name : names) {
      SCOPED_TRACE(std::string(variant.Name) + " " + name);
      const std::string text = AsString(ReadBytes(DataPath("forms/" + name + ".txt")));
      const std::string path = dir / (name + ".dfm");
      WriteBytes(path, variant.Make(text));

      // The reference is cut from the fixture's own text, and Make is applied afterwards. The
      // converter works in the other order, on text already changed by Make, and both ways must
      // meet in the same bytes.
      const std::string expectedText = ReferenceCut(text);
      // Checks the reference itself first: turned into binary, it must equal the expected form
      // file. Without this, a mistake in ReferenceCut would be taken for one in the converter.
      ASSERT_TRUE(TextToFormFile(expectedText) == ReadBytes(DataPath("forms/" + name + ".expected.dfm")));

      // The list starts with an entry from before, to show that a conversion appends its bindings
      // and neither clears nor reorders what is there.
      TBindingList runList = {TBinding{"Earlier.Entry", 7}};
      TFormConverter converter(runList, nullptr);
      converter.ConvertFormFile(path);
      EXPECT_EQ(converter.FormName(), name);
      EXPECT_EQ(AsString(ReadBytes(path)), variant.Make(expectedText));
      TBindingList expected = {TBinding{"Earlier.Entry", 7}};
      const TBindingList bindings = ReadBindings(DataPath("forms/" + name + ".bindings.tsv"));
      expected.insert(expected.end(), bindings.begin(), bindings.end());
      EXPECT_EQ(runList, expected);
    }
  }
  // One file for each name means that no conversion left a temporary or backup file behind.
  EXPECT_EQ(dir.Entries().size(), names.size());
}

// The code page follows the environment's locale on POSIX systems only;
// Windows has its own.
#ifndef _WIN32
// Environment variable set for one test and put back afterwards.
class TEnvGuard {
 public:
  // The old value is copied before setenv runs, because the pointer from getenv may not stay valid
  // after the environment changes.
  TEnvGuard(const char* name, const char* value) : FName(name) {
    const char* old = std::getenv(name);
    if (old) FOld = old;
    FHad = old != nullptr;
    ::setenv(name, value, 1);
  }
  // A variable that was not set before is removed again rather than set to an empty text, since
  // the two can mean different things to the code that reads it.
  ~TEnvGuard() {
    if (FHad)
      ::setenv(FName, FOld.c_str(), 1);
    else
      ::unsetenv(FName);
  }

 private:
  // Only the pointer is kept, so the name must outlive the guard; a string literal does.
  const char* FName;
  std::string FOld;
  // Tells a variable that was set but empty from one that was not set, which FOld alone cannot.
  bool FHad = false;
};

#endif  // !_WIN32

TEST(TextFormFileTest, CutKeepsEveryOtherByte) {
  struct Case {
    const char* Name;
    std::string Before;
    std::string After;
    TBindingList Entries;
  };
  // A binding is the form's name, a dot and the item's first value, with the second value as its
  // number: 'A.Caption' and 3 in form F give {"F.A.Caption", 3}. The item's value already names
  // the component, so a property inside object B adds nothing of its own: 'B.Caption' in Frame1
  // gives "Frame1.B.Caption".
  const Case cases[] = {
      {"mixed line breaks, no break at the end",
       "object F: TF\r\n  Left = 1\n  LangProps = <\r\n    item\n      P = 'A.Caption'\r\n      I = 3\r\n"
       "    end>\n  Top = 2\r\nend",
       "object F: TF\r\n  Left = 1\n  Top = 2\r\nend",
       {{"F.A.Caption", 3}}},
      {"lone CR, tabs and trailing blanks stay",
       "object F: TF\r  Hint = 'x' \t\r  LangProps = <>\r\t Top = 2\rend\r\r\n",
       "object F: TF\r  Hint = 'x' \t\r\t Top = 2\rend\r\r\n",
       {}},
      {"inline frame, case of the keywords",
       kBom + "INLINE Frame1: TFrame1\r\n  object B: TButton\r\n    LangProps = <\r\n      item\r\n"
              "        P = 'B.Caption'\r\n        I = 4\r\n      end>\r\n  end\r\nend\r\n",
       kBom + "INLINE Frame1: TFrame1\r\n  object B: TButton\r\n  end\r\nend\r\n",
       {{"Frame1.B.Caption", 4}}},
      {"Latin-1 name stays as it is",
       "object F: TF\n  LangProps = <\n    item\n      P = 'L\xE9gende'\n      I = 1\n    end>\nend\n",
       "object F: TF\nend\n",
       {{"F.L\xE9gende", 1}}},
      {"UTF-8 name into the code page",
       kBom + "object F: TF\n  LangProps = <\n    item\n      P = 'L\xC3\xA9gende'\n      I = 1\n    end>\nend\n",
       kBom + "object F: TF\nend\n",
       {{"F.L\xE9gende", 1}}},
      {"UTF-8 name without the mark stays as its bytes",
       "object F: TF\n  LangProps = <\n    item\n      P = 'L\xC3\xA9gende'\n      I = 1\n    end>\nend\n",
       "object F: TF\nend\n",
       {{"F.L\xC3\xA9gende", 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TBindingList entries;
    TFormConverter converter(entries, nullptr);
    // The cut returns the file in pieces; Join puts them together for the comparison. No file on
    // disk takes part here.
    EXPECT_EQ(AsString(converter.CutFormFile(AsBytes(c.Before)).Join()), c.After);
    EXPECT_EQ(entries, c.Entries);
  }
}

// A property on lines of its own goes with its lines, line breaks
// included: the file loses those lines and nothing else, and what follows
// keeps its own indentation.
TEST(TextFormFileTest, CutsThePropertyByItsWholeLines) {
  // The input is Head + Property + Tail and the result must be Head + Tail, so each case states
  // both borders of the cut exactly.
  struct Case {
    const char* Name;
    std::string Head;      // the text before the property's lines
    std::string Property;  // its lines
    std::string Tail;      // the text after them
    TBindingList Entries;
  };
  // Shared by the CR LF cases whose property belongs to a component; it holds the rest of the
  // collection after its opening line, closing bracket and line break included.
  const std::string item = "      item\r\n        P = 'B.Caption'\r\n        I = 1\r\n      end>\r\n";
  const Case cases[] = {
      {"followed by the component's end",
       "object F: TF\r\n  object B: TButton\r\n    Left = 1\r\n",
       "    LangProps = <\r\n" + item,
       "  end\r\nend\r\n",
       {{"F.B.Caption", 1}}},
      {"followed by a property",
       "object F: TF\r\n",
       "  LangProps = <\r\n    item\r\n      P = 'Caption'\r\n      I = 2\r\n    end\r\n    item\r\n"
       "      P = 'Hint'\r\n      I = 3\r\n    end>\r\n",
       "  Caption = 'Main'\r\nend\r\n",
       {{"F.Caption", 2}, {"F.Hint", 3}}},
      {"followed by the next object",
       "object F: TF\r\n  Left = 1\r\n",
       "  LangProps = <>\r\n",
       "  object B: TButton\r\n  end\r\nend\r\n",
       {}},
      {"followed by the form's end without a line break",
       "inherited F: TF\n  Left = 1\n",
       "  LangProps = <>\n",
       "end",
       {}},
      {"LF alone",
       "object F: TF\n  object B: TButton\n",
       "    LangProps = <\n      item\n        P = 'B.Caption'\n        I = 1\n      end>\n",
       "  end\nend\n",
       {{"F.B.Caption", 1}}},
      {"lone CR and tabs", "object F: TF\r\tobject B: TButton\r", "\t  LangProps = <>\r", "\tend\rend\r", {}},
      {"blanks after the closing bracket", "object F: TF\r\n", "  LangProps = <>  \t\r\n", "  Top = 2\r\nend\r\n", {}},
      {"blank lines after it stay",
       "object F: TF\r\n  object B: TButton\r\n",
       "    LangProps = <\r\n" + item,
       "\r\n   \r\n  end\r\nend\r\n",
       {{"F.B.Caption", 1}}},
      {"two in a row",
       "object F: TF\r\n",
       "  LangProps = <>\r\n  LangProps = <\r\n    item\r\n      P = 'B.Caption'\r\n      I = 1\r\n    end>\r\n",
       "  Top = 2\r\nend\r\n",
       {{"F.B.Caption", 1}}},
      {"byte-order mark and UTF-8 around",
       kBom + "object F: TF\r\n  Caption = '\xC3\xA9'\r\n",
       "  LangProps = <>\r\n",
       "  object B\xC3\xA9: TButton\r\n  end\r\nend\r\n",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TBindingList entries;
    TFormConverter converter(entries, nullptr);
    // A cut that is one byte off at either end shows up here, for instance one that leaves the
    // indentation before LangProps or takes that of the next line.
    EXPECT_EQ(AsString(converter.CutFormFile(AsBytes(c.Head + c.Property + c.Tail)).Join()), c.Head + c.Tail);
    EXPECT_EQ(entries, c.Entries);
  }
}

// A property that shares a line with the token after it is cut from its
// first letter up to that token, as in the text of a binary form.
TEST(TextFormFileTest, CutsAPropertyThatSharesALineUpToTheNextToken) {
  struct Case {
    const char* Name;
    std::string Before;
    std::string After;
  };
  // The indentation before LangProps stays and now serves the next token, while the blank after
  // the bracket goes: "  LangProps = <> Top = 2" becomes "  Top = 2".
  const Case cases[] = {
      {"a property after the closing bracket", "object F: TF\r\n  LangProps = <> Top = 2\r\nend\r\n",
       "object F: TF\r\n  Top = 2\r\nend\r\n"},
      {"the component's end after the closing bracket",
       "object F: TF\n  LangProps = <\n    item\n      P = 'A'\n      I = 1\n    end> end\n", "object F: TF\n  end\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TBindingList entries;
    TFormConverter converter(entries, nullptr);
    EXPECT_EQ(AsString(converter.CutFormFile(AsBytes(c.Before)).Join()), c.After);
  }
}

#ifndef _WIN32
TEST(TextFormFileTest, Utf8NamesTakeTheCodePageOfTheLocale) {
  // The name begins with two Cyrillic letters of two bytes each in UTF-8. The Russian code page
  // has one byte for each of them, and the Western one has neither.
  const std::string form = kBom +
                           "object F: TF\r\n  LangProps = <\r\n    item\r\n      P = '\xD0\x9A\xD0\xBD.Caption'\r\n"
                           "      I = 1\r\n    end>\r\nend\r\n";
  {
    // The converter is both made and used while the guard holds. The block ends before the second
    // cut, which runs in the environment the tests were started in and expects code page 1252 from
    // it.
    TEnvGuard locale("LC_ALL", "ru_RU.UTF-8");
    TBindingList entries;
    TFormConverter converter(entries, nullptr);
    converter.CutFormFile(AsBytes(form));
    EXPECT_EQ(entries, (TBindingList{{"F.\xCA\xED.Caption", 1}}));
  }
  TBindingList entries;
  TFormConverter converter(entries, nullptr);
  try {
    converter.CutFormFile(AsBytes(form));
    // Reached only if the cut did not throw.
    ADD_FAILURE() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(),
              "The property name 'F.\xD0\x9A\xD0\xBD.Caption' cannot be written in the code page 1252 of the "
              "language files");
  }
  // The name is refused before its binding is added, so the list stays empty.
  EXPECT_TRUE(entries.empty());
}

#endif  // !_WIN32

TEST(TextFormFileTest, FailuresLeaveTheFileAsItWas) {
  struct Case {
    const char* Name;
    std::string Bytes;
    const char* Message;  // null: the form reader's own message
    TBindingList Entries;
  };
  // Bindings read before the failure stay in the list. The third property is met only after B and
  // 2 are complete, so both items are noted; with "abc" as its number the second item never
  // becomes a binding, and only A is.
  const Case cases[] = {
      {"not a form", "objects F: TF\r\nend\r\n", "Invalid stream format", {}},
      {"a text the form reader refuses", "object F: TF\r\n  Caption = 'open\r\nend\r\n", nullptr, {}},
      {"a form without its end", "object F: TF\r\n  LangProps = <>\r\n", nullptr, {}},
      {"an item with a third property",
       "object F: TF\n  LangProps = <\n    item\n      P = 'A'\n      I = 1\n    end\n    item\n      P = 'B'\n"
       "      I = 2\n      X = 3\n    end>\nend\n",
       "Not a right Collecltion object",
       {{"F.A", 1}, {"F.B", 2}}},
      {"a second value that is not a number",
       "object F: TF\n  LangProps = <\n    item\n      P = 'A'\n      I = 1\n    end\n    item\n      P = 'B'\n"
       "      I = abc\n    end>\nend\n",
       "'abc' is not a valid integer value",
       {{"F.A", 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TTempDir dir;
    const std::string path = dir / "Form1.dfm";
    WriteBytes(path, c.Bytes);
    TBindingList runList = {TBinding{"Earlier.Entry", 7}};
    // Copied before the conversion, which changes runList.
    TBindingList expected = runList;
    expected.insert(expected.end(), c.Entries.begin(), c.Entries.end());
    TFormConverter converter(runList, nullptr);
    try {
      converter.ConvertFormFile(path);
      ADD_FAILURE() << "no exception";
    } catch (const EParserError& e) {
      // The cases without a message must end here: in the handler below, EXPECT_STREQ would fail
      // on a null. A case that has a message fails here in turn, as it expects another kind of
      // exception.
      EXPECT_EQ(c.Message, nullptr) << e.Message();
    } catch (const Exception& e) {
      EXPECT_STREQ(e.Message().c_str(), c.Message);
    }
    EXPECT_EQ(runList, expected);
    // The file must keep its bytes even where bindings were already noted, and the directory must
    // hold nothing beside it.
    EXPECT_EQ(AsString(ReadBytes(path)), c.Bytes);
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"Form1.dfm"});
  }
}

}  // namespace
}  // namespace orv
