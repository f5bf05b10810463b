/*
 * Checks the pass that cuts LangProps collections out of a form and gathers their items as
 * bindings. The first tests give text lines to CutFormText, which edits them in place and appends
 * to the list handed over in TCutOutput. The later ones run TFormConverter on form files and
 * compare bytes and bindings with fixtures. One table of failing texts serves both levels. After a
 * failure two rules hold: bindings gathered so far stay in the list, and the text or file is as it
 * was.
 */
#include "formpass/form_converter.h"
#include "formpass/cut_ways.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "base/text_lines.h"
#include "formstream/form_stream.h"
#include "base/errors.h"
#include "os/files.h"
#include "project.h"
#include "faulty_disk.h"

namespace orv {
namespace {

using test::AsString;
using test::DataPath;
using test::FixtureNames;
using test::ReadBindings;
using test::ReadBytes;
using test::TTempDir;
using test::WriteBytes;
using TLines = std::vector<std::string>;
using TPassRecorder = test::TRecorder<TFormPassObserver>;

// Whether a line holds a LangProps property as the form pass takes it.
bool IsLangPropsLine(const std::string& line) {
  // The 13 characters compared are the length of "LangProps = <", so an empty "<>" and an opened
  // collection both count, while "LangProps = 5" does not. A blank line gives npos and is ruled
  // out first, since compare would throw on it.
  const size_t first = line.find_first_not_of(' ');
  return first != std::string::npos && line.compare(first, 13, "LangProps = <") == 0;
}

size_t CountLines(const TLines& lines, bool (*match)(const std::string&)) {
  return static_cast<size_t>(std::count_if(lines.begin(), lines.end(), match));
}

TEST(FormConverterTest, FixtureTextsGiveTheirBindings) {
  const std::vector<std::string> names = FixtureNames("forms", ".txt");
  // The minimum keeps the loop from passing on an empty or partly missing fixture directory.
  ASSERT_GE(names.size(), 12u);
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    TLines lines = SplitLines(AsString(ReadBytes(DataPath("forms/" + name + ".txt"))));
    // Both counts are taken before the call, because CutFormText changes lines in place: the
    // properties must all go, the 'LangProps' string values must all stay.
    const size_t properties = CountLines(lines, IsLangPropsLine);
    const size_t captions = CountLines(lines, [](const std::string& l) { return l.ends_with("= 'LangProps'"); });
    TBindingList entries = {TBinding{"Earlier.Entry", 1}};
    TCutOutput output{entries};
    EXPECT_EQ(CutFormText(lines, output), static_cast<int>(properties));
    EXPECT_EQ(output.FormName, name);
    TBindingList expected = ReadBindings(DataPath("forms/" + name + ".bindings.tsv"));
    expected.insert(expected.begin(), TBinding{"Earlier.Entry", 1});
    // Appended once, after what the list held.
    EXPECT_EQ(entries, expected);
    EXPECT_EQ(CountLines(lines, IsLangPropsLine), 0u);
    EXPECT_EQ(CountLines(lines, [](const std::string& l) { return l.ends_with("= 'LangProps'"); }), captions);
  }
}

struct TCutCase {
  const char* Name;
  TLines Text;
  TLines Expected;
  TBindingList Entries;
};

TEST(FormConverterTest, CutsEveryLangPropsProperty) {
  const TCutCase cases[] = {
      {"empty collection",
       {"object Form1: TForm1", "  Left = 1", "  LangProps = <>", "  Top = 2", "end"},
       {"object Form1: TForm1", "  Left = 1", "  Top = 2", "end"},
       {}},
      {"items in order, quotes removed, signed values",
       {"object Form1: TForm1", "  LangProps = <", "    item", "      Prop = 'Button1.Caption'", "      LangID = 12",
        "    end", "    item", "      Prop = 'it''s'", "      LangID = -70000", "    end>", "  Caption = 'LangProps'",
        "end"},
       {"object Form1: TForm1", "  Caption = 'LangProps'", "end"},
       {{"Form1.Button1.Caption", 12}, {"Form1.it's", -70000}}},
      {"every property, a component named LangProps stays",
       {"object Form1: TForm1", "  LangProps = <", "    item", "      Prop = 'A'", "      LangID = 1", "    end>",
        "  object LangProps: TLabel", "    Caption = 'LangProps'", "    LangProps = <", "      item",
        "        Prop = 'B'", "        LangID = $10", "      end>", "  end", "end"},
       {"object Form1: TForm1", "  object LangProps: TLabel", "    Caption = 'LangProps'", "    end", "end"},
       {{"Form1.A", 1}, {"Form1.B", 16}}},
      {"two properties one after the other",
       {"object F: TF", "  LangProps = <>", "  LangProps = <", "    item", "      P = 'A'", "      I = 2147483647",
        "    end>", "  Left = 1", "end"},
       {"object F: TF", "  Left = 1", "end"},
       {{"F.A", 2147483647}}},
      {"cut up to the last line",
       {"inherited Form2: TForm2", "  LangProps = <", "    item", "      P = 'A'", "      I = 1", "    end>", "end"},
       {"inherited Form2: TForm2", "  end"},
       {{"Form2.A", 1}}},
      {"names that are not the property",
       {"object F: TF", "  Caption = 'LangProps'", "  Hint = LangProps", "  LangProps = 5", "  Items.Strings = (",
        "    LangProps", "    'LangProps')", "  object LangProps: TzLangHolder", "  end", "end"},
       {"object F: TF", "  Caption = 'LangProps'", "  Hint = LangProps", "  LangProps = 5", "  Items.Strings = (",
        "    LangProps", "    'LangProps')", "  object LangProps: TzLangHolder", "  end", "end"},
       {}},
  };
  for (const TCutCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TLines lines = c.Text;
    TBindingList entries;
    TCutOutput output{entries};
    CutFormText(lines, output);
    EXPECT_EQ(lines, c.Expected);
    EXPECT_EQ(entries, c.Entries);
  }
}

// The text test runs every row of this type, the file test only those with FormText set.
struct TFailureCase {
  const char* Name;
  TLines Text;
  const char* Message;
  TBindingList Entries;  // collected before the failure
  bool FormText;      // a form text all the same, that makes a form file
};

// The item closes with "end", not "end>", so the collection stays open for the lines that follow.
// It gives the binding F.A = 1, which a later failure must not take away.
const TLines kItemA = {"    item", "      P = 'A'", "      I = 1", "    end"};

// The lines passed in must close the collection themselves; only the form's own "end" is added.
TLines FormWith(const TLines& collection) {
  TLines lines = {"object F: TF", "  LangProps = <"};
  lines.insert(lines.end(), kItemA.begin(), kItemA.end());
  lines.insert(lines.end(), collection.begin(), collection.end());
  lines.push_back("end");
  return lines;
}

// Built at start-up through FormWith, which reads kItemA, so kItemA has to stay defined above this
// table. The expected entries show when a binding is added: once the second value is read, before
// the item's end is checked. With X = 3 as a third property F.B is already in the list; with I =
// abc only F.A is.
const TFailureCase kFailureCases[] = {
    {"an item with a third property",
     FormWith({"    item", "      P = 'B'", "      I = 2", "      X = 3", "    end>"}),
     "Not a right Collecltion object",
     {{"F.A", 1}, {"F.B", 2}},
     true},
    {"a second value that is not a number",
     FormWith({"    item", "      P = 'B'", "      I = abc", "    end>"}),
     "'abc' is not a valid integer value",
     {{"F.A", 1}},
     true},
    {"a quoted second value",
     FormWith({"    item", "      P = 'B'", "      I = '7'", "    end>"}),
     "''7'' is not a valid integer value",
     {{"F.A", 1}},
     true},
    {"a second value beyond 32 bits",
     FormWith({"    item", "      P = 'B'", "      I = 2147483648", "    end>"}),
     "'2147483648' is not a valid integer value",
     {{"F.A", 1}},
     true},
    {"not an item", FormWith({"    Left = 1", "  >"}), "Not a right Collecltion object", {{"F.A", 1}}, false},
    {"the text ends inside the collection",
     {"object F: TF", "  LangProps = <", "    item", "      P = 'A'"},
     "'' is not a valid integer value",
     {},
     false},
};

// The list keeps what was added before the throw, while the lines come back whole, even when an
// earlier item of the same collection was read without error.
TEST(FormConverterTest, FailuresKeepEarlierEntriesAndTheText) {
  for (const TFailureCase& c : kFailureCases) {
    SCOPED_TRACE(c.Name);
    TLines lines = c.Text;
    TBindingList entries;
    TCutOutput output{entries};
    try {
      CutFormText(lines, output);
      ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), c.Message);
    }
    EXPECT_EQ(entries, c.Entries);
    EXPECT_EQ(lines, c.Text);
  }
}

// Lines count from 0 and every tenth is shown, so 25 lines give 0, 10 and 20.
TEST(FormConverterTest, ReportsEveryTenthLine) {
  TLines plain = {"object F: TF"};
  for (int i = 1; i < 24; ++i) plain.push_back("  Prop" + std::to_string(i) + " = " + std::to_string(i));
  plain.push_back("end");
  ASSERT_EQ(plain.size(), 25u);
  // A collection over line 10: the walk over its items shows no line.
  TLines collection = {"object F: TF"};
  // Seven properties put "LangProps = <" at index 8 and its "end>" at index 12, so index 10 falls
  // inside. The later properties start at 13 to keep each number equal to its line index.
  for (int i = 1; i < 8; ++i) collection.push_back("  Prop" + std::to_string(i) + " = 1");
  collection.insert(collection.end(), {"  LangProps = <", "    item", "      P = 'A'", "      I = 1", "    end>"});
  for (int i = 13; i < 24; ++i) collection.push_back("  Prop" + std::to_string(i) + " = 1");
  collection.push_back("end");
  const struct {
    const char* Name;
    TLines Text;
    std::vector<int32_t> Shown;
  } cases[] = {
      {"25 lines", plain, {0, 10, 20}},
      {"a collection over line 10", collection, {0, 20}},
      {"one line", {"object F: TF end"}, {0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TLines lines = c.Text;
    TBindingList entries;
    TPassRecorder observer;
    TCutOutput output{entries, &observer};
    CutFormText(lines, output);
    EXPECT_EQ(observer.Lines, c.Shown);
    EXPECT_TRUE(observer.Files.empty());
  }
}

// The whole pass on form files.

TLines TrimmedLines(const TLines& lines) {
  // Only leading spaces go. A line of nothing but spaces becomes an empty string instead of being
  // dropped, so the number of lines stays the same.
  TLines trimmed;
  for (const std::string& line : lines) {
    const size_t first = line.find_first_not_of(' ');
    trimmed.push_back(first == std::string::npos ? std::string() : line.substr(first));
  }
  return trimmed;
}

// The text with each LangProps property's lines left out, every line trimmed:
// what the cut text reads once the indentation is set aside.
TLines WithoutLangPropsLines(const TLines& lines) {
  TLines kept;
  bool inside = false;
  for (const std::string& line : TrimmedLines(lines)) {
    if (!inside && line.starts_with("LangProps = <")) {
      // "LangProps = <>" is complete on its own line; any other match opens a collection, skipped
      // up to and including the first line that ends in "end>".
      inside = line != "LangProps = <>";
      continue;
    }
    if (inside) {
      inside = !line.ends_with("end>");
      continue;
    }
    kept.push_back(line);
  }
  return kept;
}

// One converter runs over all the fixtures, so the run list has to grow file by file in call
// order, and expected is built up in step.
TEST(FormConverterFileTest, FixtureFormsAreCutInPlace) {
  const std::vector<std::string> names = FixtureNames("forms", ".dfm");
  ASSERT_GE(names.size(), 13u);
  TTempDir dir;
  // The user's own files that a form pass must never touch.
  WriteBytes(dir / "__temp.txt", std::string("own __temp.txt\r\n"));
  for (const std::string& name : names) {
    WriteBytes(dir / (name + ".dfm"), ReadBytes(DataPath("forms/" + name + ".dfm")));
    WriteBytes(dir / (name + ".txt"), "own text of " + name + "\r\n");
  }
  // Form3 under another file name tells the two names apart: the observer is given Main, from the
  // file, while the bindings are still those of the Form3 fixture.
  WriteBytes(dir / "Main.dfm", ReadBytes(DataPath("forms/Form3.dfm")));
  WriteBytes(dir / "Main.txt", std::string("object Main\r\n"));
  // Taken once all files are in place, so the later comparison notices a file that the pass leaves
  // behind or removes.
  const std::vector<std::string> entriesBefore = dir.Entries();

  TBindingList runList = {TBinding{"Earlier.Entry", 7}};
  TBindingList expected = runList;
  TPassRecorder observer;
  TFormConverter converter(runList, &observer);
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    converter.ConvertFormFile(dir / (name + ".dfm"));
    EXPECT_EQ(converter.FormName(), name);
    EXPECT_TRUE(ReadBytes(dir / (name + ".dfm")) == ReadBytes(DataPath("forms/" + name + ".expected.dfm")));
    const TBindingList bindings = ReadBindings(DataPath("forms/" + name + ".bindings.tsv"));
    expected.insert(expected.end(), bindings.begin(), bindings.end());
  }
  converter.ConvertFormFile(dir / "Main.dfm");
  EXPECT_TRUE(ReadBytes(dir / "Main.dfm") == ReadBytes(DataPath("forms/Form3.expected.dfm")));
  const TBindingList mainBindings = ReadBindings(DataPath("forms/Form3.bindings.tsv"));
  expected.insert(expected.end(), mainBindings.begin(), mainBindings.end());

  EXPECT_TRUE(runList == expected);
  std::vector<std::string> captions = names;
  captions.push_back("Main");
  EXPECT_EQ(observer.Files, captions);
  EXPECT_EQ(dir.Entries(), entriesBefore);
  EXPECT_EQ(AsString(ReadBytes(dir / "__temp.txt")), "own __temp.txt\r\n");
  EXPECT_EQ(AsString(ReadBytes(dir / "Main.txt")), "object Main\r\n");
  for (const std::string& name : names)
    EXPECT_EQ(AsString(ReadBytes(dir / (name + ".txt"))), "own text of " + name + "\r\n");
}

TEST(FormConverterFileTest, DotInTheDirectoryName) {
  TTempDir dir;
  std::filesystem::create_directory(dir / "my.project");
  // Cutting the path at the dot in the directory name, instead of the one before "dfm", would
  // leave "my", and a text file named from that would land on this my.txt.
  WriteBytes(dir / "my.txt", std::string("beside the project"));
  const std::string form = dir / "my.project/Form2.dfm";
  WriteBytes(form, ReadBytes(DataPath("forms/Form2.dfm")));
  TBindingList runList;
  TPassRecorder observer;
  TFormConverter converter(runList, &observer);
  converter.ConvertFormFile(form);
  EXPECT_EQ(observer.Files, std::vector<std::string>{"Form2"});
  EXPECT_EQ(runList, ReadBindings(DataPath("forms/Form2.bindings.tsv")));
  EXPECT_TRUE(ReadBytes(form) == ReadBytes(DataPath("forms/Form2.expected.dfm")));
  EXPECT_EQ(AsString(ReadBytes(dir / "my.txt")), "beside the project");
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"my.project", "my.txt"}));
}

TEST(FormConverterFileTest, BindingsFormKeepsWhatIsNotTheProperty) {
  const TBytes form = ReadBytes(DataPath("forms-extra/Bindings.dfm"));
  TBindingList entries;
  TFormConverter converter(entries, nullptr);
  const TBytes cut = converter.CutFormFile(form).Join();
  EXPECT_EQ(entries, ReadBindings(DataPath("forms-extra/Bindings.tsv")));

  const TLines before = SplitLines(FormFileToText(form));
  const TLines after = SplitLines(FormFileToText(cut));
  EXPECT_EQ(CountLines(before, IsLangPropsLine), 2u);
  EXPECT_EQ(CountLines(after, IsLangPropsLine), 0u);
  const auto isCaption = [](const std::string& l) { return l.ends_with("= 'LangProps'"); };
  // The leading space and the colon pick out a component declared with that name, as in "object
  // LangProps: TLabel".
  const auto isComponent = [](const std::string& l) { return l.find(" LangProps: ") != std::string::npos; };
  // At least one must be there, or the equality below could hold as 0 == 0.
  EXPECT_GE(CountLines(after, isCaption), 1u);
  EXPECT_EQ(CountLines(after, isCaption), CountLines(before, isCaption));
  EXPECT_GE(CountLines(after, isComponent), 1u);
  EXPECT_EQ(CountLines(after, isComponent), CountLines(before, isComponent));
  // The whole text is compared with a separate line filter, so a neighbouring line lost or altered
  // shows up as well.
  EXPECT_EQ(TrimmedLines(after), WithoutLangPropsLines(before));
}

TEST(FormConverterFileTest, FormWithoutLangPropsIsNotRewritten) {
  TTempDir dir;
  const std::string form = dir / "Form7.dfm";
  WriteBytes(form, ReadBytes(DataPath("forms/Form7.dfm")));
  struct stat before {};
  ASSERT_EQ(::stat(form.c_str(), &before), 0);
  TBindingList runList;
  TFormConverter converter(runList, nullptr);
  converter.ConvertFormFile(form);
  struct stat after {};
  ASSERT_EQ(::stat(form.c_str(), &after), 0);
  // Renaming a new file over the old one would give the path another inode, so equal numbers show
  // that no new file took its place.
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_TRUE(runList.empty());
  EXPECT_TRUE(ReadBytes(form) == ReadBytes(DataPath("forms/Form7.dfm")));
}

struct TFileFailureCase {
  const char* Name;
  TBytes Form;
  const char* Message;  // null: any message
  TBindingList Entries;
};

TEST(FormConverterFileTest, FailuresLeaveTheFileAsItWas) {
  std::vector<TFileFailureCase> cases;
  for (const TFailureCase& c : kFailureCases) {
    if (!c.FormText) continue;
    cases.push_back({c.Name, TextToFormFile(JoinLines(c.Text)), c.Message, c.Entries});
  }
  // A form file in text form is converted (text_saved_form_test.cpp); these
  // are neither form.
  for (const char* name : {"BadSignature", "BadType", "Truncated", "BadValue", "Empty"}) {
    // A null message accepts any Exception, and the empty entries say that the failure comes
    // before a binding is gathered.
    cases.push_back({name, ReadBytes(DataPath(std::string("forms-extra/") + name + ".dfm")), nullptr, {}});
  }
  for (const TFileFailureCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TTempDir dir;
    const std::string form = dir / "Form1.dfm";
    WriteBytes(form, c.Form);
    TBindingList runList = {TBinding{"Earlier.Entry", 7}};
    TBindingList expected = runList;
    expected.insert(expected.end(), c.Entries.begin(), c.Entries.end());
    TFormConverter converter(runList, nullptr);
    try {
      converter.ConvertFormFile(form);
      ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
      if (c.Message) {
        EXPECT_EQ(e.Message(), c.Message);
      }
    }
    EXPECT_EQ(runList, expected);
    EXPECT_TRUE(ReadBytes(form) == c.Form);
    // Only the form may remain in the directory, so a working file left behind by the failed pass
    // is noticed too.
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"Form1.dfm"});
  }
}

TEST(FormConverterFileTest, FailedReplacementLeavesTheFile) {
  test::TFaultyDisk disk;
  TTempDir dir;
  const std::string form = dir / "Form2.dfm";
  const TBytes original = ReadBytes(DataPath("forms/Form2.dfm"));
  WriteBytes(form, original);
  TBindingList runList;
  TFormConverter converter(runList, nullptr);
  for (const bool rename : {true, false}) {
    // The faults are set after the original is written, so that they strike the converter and not
    // the setup. Each round clears them and arms one: a rename limit of 0, then a write limit of
    // 100. The second round also shows that the converter can be called again after a failure.
    disk.Faults() = {};
    disk.Faults().FailRenameAfter = rename ? 0 : -1;
    disk.Faults().FailWriteAfter = rename ? -1 : 100;
    EXPECT_THROW(converter.ConvertFormFile(form), Exception);
    EXPECT_TRUE(ReadBytes(form) == original);
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"Form2.dfm"});
  }
}

TEST(FormConverterFileTest, MissingFile) {
  TTempDir dir;
  TBindingList runList;
  TFormConverter converter(runList, nullptr);
  try {
    // Only EFOpenError is caught, so an exception of another type leaves the body and fails the
    // test.
    converter.ConvertFormFile(dir / "None.dfm");
    ADD_FAILURE() << "no exception";
  } catch (const EFOpenError& e) {
    EXPECT_TRUE(e.Message().starts_with("Cannot open file " + (dir / "None.dfm") + ": ")) << e.Message();
  }
  EXPECT_TRUE(dir.Entries().empty());
}

}  // namespace
}  // namespace orv
