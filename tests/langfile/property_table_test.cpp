#include "langfile/property_table.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "winlocale/collation.h"
#include "winlocale/collation_key_maker.h"
#include "base/errors.h"

namespace orv {
namespace {

struct TBinding {
  std::string Group;
  std::string Name;
  uint16_t Ident;
};

// The table as text: "Group: Name=Ident, ...; Group: ...".
std::string Dump(const TzLangProps& props) {
  std::string text;
  for (int32_t g = 0; g < props.GroupCount(); ++g) {
    if (g > 0) text += "; ";
    text += props.GroupName(g) + ":";
    for (const TzPropItem& item : props.GetGroup(g)) text += " " + item.Name + "=" + std::to_string(item.Ident);
  }
  return text;
}

TEST(LangPropsTest, FilesBindingsInOrderWithoutDuplicates) {
  struct Case {
    const char* Name;
    std::vector<TBinding> Added;
    const char* Expected;
  } cases[] = {
      {"same group and name in another case", {{"Form1", "Caption", 5}, {"FORM1", "caption", 7}}, "Form1: Caption=7"},
      {"groups in order whatever the arrival", {{"b", "x", 1}, {"A", "x", 2}, {"c", "x", 3}}, "A: x=2; b: x=1; c: x=3"},
      {"names in order",
       {{"F", "Text", 1}, {"F", "caption", 2}, {"F", "Hint", 3}, {"F", "Caption2", 4}},
       "F: caption=2 Caption2=4 Hint=3 Text=1"},
      {"the largest identifier", {{"F", "x", 65535}}, "F: x=65535"},
      {"empty group and name", {{"", "", 1}, {"A", "", 2}, {"", "b", 3}}, ": =1 b=3; A: =2"},
      {"back to an earlier group", {{"B", "x", 1}, {"A", "y", 2}, {"b", "z", 3}}, "A: y=2; B: x=1 z=3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TzLangProps props;
    for (const TBinding& b : c.Added) props.AddProp(b.Group, b.Name, b.Ident);
    EXPECT_EQ(Dump(props), c.Expected);
  }
}

TEST(LangPropsTest, RemembersTheLastGroup) {
  TzLangProps props;
  EXPECT_EQ(props.LastGroup(), -1);
  props.AddProp("M", "x", 1);
  EXPECT_EQ(props.LastGroup(), 0);
  props.AddProp("A", "x", 1);
  EXPECT_EQ(props.LastGroup(), 0);
  props.AddProp("m", "y", 1);  // not identical: searched, found at 1
  EXPECT_EQ(props.LastGroup(), 1);
  props.AddProp("Z", "y", 1);
  EXPECT_EQ(props.LastGroup(), 2);
  props.Clear();
  EXPECT_EQ(props.LastGroup(), -1);
  EXPECT_EQ(props.GroupCount(), 0);
  props.Clear();
  props.AddProp("Q", "q", 9);
  EXPECT_EQ(Dump(props), "Q: q=9");
}

TEST(LangPropsTest, GroupIndexOutOfRangeRaisesTheListError) {
  TzLangProps props;
  EXPECT_THROW(props.GetGroup(0), EListError);
  props.AddProp("A", "x", 1);
  try {
    props.GetGroup(1);
    ADD_FAILURE();
  } catch (const EListError& e) {
    EXPECT_EQ(e.Message(), "List index out of bounds (1)");
  }
  EXPECT_THROW(props.GroupName(-1), EListError);
}

// A copy shares the groups of its original until one of the two changes;
// a change to either leaves the other as it was, whichever changes first.
TEST(LangPropsTest, CopyIsIndependentOfItsOriginal) {
  struct Case {
    const char* Name;
    bool ChangeCopy;  // else the original changes
    std::vector<TBinding> Added;
    bool Clear;
    const char* Changed;
  } cases[] = {
      {"copy given a new name", true, {{"Form1", "Hint", 3}}, false, "Form1: Caption=1 Hint=3; Main: x=2"},
      {"original given a new group", false, {{"About", "y", 4}}, false, "About: y=4; Form1: Caption=1; Main: x=2"},
      {"copy given a new identifier", true, {{"FORM1", "caption", 9}}, false, "Form1: Caption=9; Main: x=2"},
      {"original emptied", false, {}, true, ""},
      {"copy emptied and refilled", true, {{"Z", "z", 5}}, true, "Z: z=5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TzLangProps original;
    original.AddProp("Form1", "Caption", 1);
    original.AddProp("Main", "x", 2);
    const std::string before = Dump(original);
    TzLangProps copy = original;
    EXPECT_EQ(&copy.GetGroup(0), &original.GetGroup(0)) << "the copy holds the bindings once more";

    TzLangProps& changed = c.ChangeCopy ? copy : original;
    const TzLangProps& other = c.ChangeCopy ? original : copy;
    if (c.Clear) changed.Clear();
    for (const TBinding& b : c.Added) changed.AddProp(b.Group, b.Name, b.Ident);
    EXPECT_EQ(Dump(changed), c.Changed);
    EXPECT_EQ(Dump(other), before);
  }
}

// Many bindings in random order end in the order of CompareText, each group
// and name once, with the identifier given last.
TEST(LangPropsTest, RandomBindingsEndSortedAndMerged) {
  std::mt19937 random(11);
  const char* const groups[] = {"Form1", "FORM1", "form2", "Main", "main", "About"};
  const char* const names[] = {"Caption", "caption", "Button1.Caption", "Hint", "HINT", "Edit.Text", "a", "B"};
  TzLangProps props;
  std::map<std::string, uint16_t> last;  // lower-case group/name -> identifier
  auto lower = [](std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  };
  for (int i = 0; i < 500; ++i) {
    const std::string g = groups[random() % 6];
    const std::string n = names[random() % 8];
    const uint16_t ident = static_cast<uint16_t>(random());
    props.AddProp(g, n, ident);
    last[lower(g) + "/" + lower(n)] = ident;
  }
  EXPECT_EQ(props.PropCount(), last.size());
  for (int32_t g = 0; g < props.GroupCount(); ++g) {
    if (g > 0) {
      EXPECT_LT(CompareText(props.GroupName(g - 1), props.GroupName(g)), 0);
    }
    const TzPropList& list = props.GetGroup(g);
    ASSERT_FALSE(list.empty());
    for (size_t i = 0; i < list.size(); ++i) {
      if (i > 0) {
        EXPECT_LT(CompareText(list[i - 1].Name, list[i].Name), 0);
      }
      EXPECT_EQ(list[i].Ident, last.at(lower(props.GroupName(g)) + "/" + lower(list[i].Name)));
    }
  }
}

// Filed at once, by keys, the bindings make the table that filing them one
// by one makes, in an empty table and in one that holds bindings already,
// with the same last group; the count is of bindings new to the table or
// given another identifier.
TEST(LangPropsTest, FilingAtOnceEqualsFilingOneByOne) {
  struct Case {
    const char* Name;
    std::vector<TBinding> Held;
    std::vector<TBinding> Added;
    size_t Changed;
  } cases[] = {
      {"nothing added", {{"A", "x", 1}}, {}, 0},
      {"into an empty table", {}, {{"b", "x", 1}, {"A", "x", 2}, {"B", "y", 3}, {"a", "X", 4}}, 3},
      {"case variants: first text, last identifier",
       {},
       {{"form", "Caption", 1}, {"FORM", "caption", 2}, {"Form", "CAPTION", 3}},
       1},
      {"a held name keeps its text", {{"F", "Caption", 1}}, {{"f", "CAPTION", 2}, {"F", "Hint", 3}}, 2},
      {"a held name given its own identifier again", {{"F", "Caption", 1}}, {{"F", "caption", 1}}, 0},
      {"new groups among held ones",
       {{"B", "x", 1}, {"D", "x", 2}},
       {{"E", "x", 3}, {"a", "x", 4}, {"c", "x", 5}, {"d", "y", 6}},
       4},
      {"empty group and name", {{"", "b", 1}}, {{"", "", 2}, {"A", "", 3}, {"", "B", 4}}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TzLangProps oneByOne, atOnce;
    for (const TBinding& b : c.Held) {
      oneByOne.AddProp(b.Group, b.Name, b.Ident);
      atOnce.AddProp(b.Group, b.Name, b.Ident);
    }
    std::vector<TzPropBinding> bindings;
    for (const TBinding& b : c.Added) {
      oneByOne.AddProp(b.Group, b.Name, b.Ident);
      bindings.push_back({b.Group, b.Name, b.Ident});
    }
    EXPECT_EQ(atOnce.AddProps(bindings), c.Changed);
    EXPECT_EQ(Dump(atOnce), Dump(oneByOne));
    EXPECT_EQ(atOnce.LastGroup(), oneByOne.LastGroup());
  }
}

// A block of bindings added again by the numbers its names were given files
// as adding its texts again does: each name takes the identifier of its last
// binding, and the last group is that of the last binding added, whichever
// block it came in.
TEST(LangPropsTest, ABlockAddedAgainFilesAsItsTextsWould) {
  const std::vector<TBinding> blocks[] = {
      {{"Main", "btOk.Caption", 1}, {"Main", "btOk.Hint", 2}, {"Dlg", "Caption", 3}},
      {{"MAIN", "BTOK.caption", 4}, {"Other", "Caption", 5}, {"Main", "btOk.Hint", 6}},
      {{"Dlg", "Caption", 7}},
  };
  const std::vector<size_t> orders[] = {{0, 0}, {0, 1, 0}, {1, 0, 1, 0}, {0, 2, 0, 1, 2}};
  for (const std::vector<size_t>& order : orders) {
    SCOPED_TRACE(::testing::PrintToString(order));
    TzPropBatch byTexts, byNumbers;
    std::map<size_t, std::vector<uint32_t>> numbers;  // per block added, its names' numbers
    for (const size_t block : order) {
      const auto seen = numbers.find(block);
      for (size_t i = 0; i < blocks[block].size(); ++i) {
        const TBinding& b = blocks[block][i];
        byTexts.Add(b.Group, b.Name, b.Ident);
        if (seen != numbers.end())
          byNumbers.AddAgain(seen->second[i], b.Ident);
        else
          numbers[block].push_back(byNumbers.Add(b.Group, b.Name, b.Ident));
      }
    }
    TzLangProps expected, table;
    EXPECT_EQ(byNumbers.FileInto(table), byTexts.FileInto(expected));
    EXPECT_EQ(Dump(table), Dump(expected));
    EXPECT_EQ(table.LastGroup(), expected.LastGroup());
  }
}

// A table's encoding is made once for it and the copies that share its
// groups, also when they ask on several threads at once; a copy that
// changes has its own, and the table keeps its. A failure is tried again.
TEST(LangPropsTest, EncodedOnceForTheCopiesThatShareIt) {
  TzLangProps table;
  table.AddProp("Main", "Caption", 1);
  std::atomic<int> made{0};
  const auto encode = [&](const TzLangProps& props) {
    ++made;
    return TBytes(props.PropCount(), 0);
  };
  std::vector<TzLangProps> copies(8, table);
  std::vector<std::shared_ptr<const TBytes>> encoded(copies.size());
  std::vector<std::thread> threads;
  for (size_t i = 0; i < copies.size(); ++i)
    threads.emplace_back([&, i] { encoded[i] = copies[i].Encoded(encode); });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(made, 1);
  for (const auto& bytes : encoded) EXPECT_EQ(bytes, encoded[0]);
  EXPECT_EQ(table.Encoded(encode), encoded[0]);

  copies[0].AddProp("Main", "Hint", 2);
  EXPECT_EQ(copies[0].Encoded(encode)->size(), 2u);
  EXPECT_EQ(table.Encoded(encode)->size(), 1u);
  EXPECT_EQ(made, 2);

  TzLangProps other;
  other.AddProp("Other", "Caption", 3);
  EXPECT_THROW(other.Encoded([](const TzLangProps&) -> TBytes { throw EWriteError("too long"); }), EWriteError);
  EXPECT_EQ(other.Encoded(encode)->size(), 1u);
}

// The same over many random bindings with case variants, letters outside
// ASCII and punctuation, in several locales, into an empty table and into
// one filed with half of them before; a copy that shares the groups is left
// as it was.
TEST(LangPropsTest, RandomBindingsFiledAtOnceEqualFiledOneByOne) {
  const char* const locales[] = {"C.UTF-8",     "de_DE.UTF-8", "sv_SE.ISO-8859-1", "tr_TR.UTF-8",
                                 "cs_CZ.UTF-8", "ru_RU.UTF-8", "ja_JP.UTF-8"};
  const char* const old = std::getenv("LC_ALL");
  const std::string saved = old ? old : "";  // Setenv may free what Old points to
  std::mt19937 random(29);
  const std::string alphabet = std::string("aAiIsS1._ -\x01") + "\xC4\xE4\xDD\xFD\xDF\xE9\x82\xA0";
  auto text = [&] {
    std::string t;
    for (int k = static_cast<int>(random() % 5); k > 0; --k) t += alphabet[random() % alphabet.size()];
    return t;
  };
  for (const char* locale : locales) {
    SCOPED_TRACE(locale);
#ifndef _WIN32
    ::setenv("LC_ALL", locale, 1);
#endif
    std::vector<std::string> groups, names;
    for (int i = 0; i < 2000; ++i) {
      groups.push_back(i % 3 == 0 ? text() : "Form" + std::to_string(random() % 4));
      names.push_back(text());
    }
    for (const size_t held : {size_t{0}, groups.size() / 2}) {
      TzLangProps oneByOne, atOnce;
      for (size_t i = 0; i < held; ++i) {
        oneByOne.AddProp(groups[i], names[i], static_cast<uint16_t>(i));
        atOnce.AddProp(groups[i], names[i], static_cast<uint16_t>(i));
      }
      const TzLangProps copy = atOnce;
      const std::string before = Dump(copy);
      std::vector<TzPropBinding> bindings;
      for (size_t i = held; i < groups.size(); ++i) {
        const uint16_t ident = static_cast<uint16_t>(random() % 50);
        oneByOne.AddProp(groups[i], names[i], ident);
        bindings.push_back({groups[i], names[i], ident});
      }
      atOnce.AddProps(bindings);
      EXPECT_EQ(Dump(atOnce), Dump(oneByOne)) << held << " held";
      EXPECT_EQ(atOnce.LastGroup(), oneByOne.LastGroup());
      EXPECT_EQ(Dump(copy), before);

      // The same with the keys of every other binding made on another
      // thread and given with its texts.
      std::vector<std::string> groupKeys(bindings.size()), nameKeys(bindings.size());
      const std::unique_ptr<TKeyMaker> maker = KeyMakerForAnotherThread();
      std::thread([&] {
        const std::unique_ptr<TKeyMaker> own = maker->Another();
        for (size_t i = 0; i < bindings.size(); i += 2) {
          groupKeys[i] = own->Key(bindings[i].Group);
          nameKeys[i] = own->Key(bindings[i].Name);
        }
      }).join();
      TzPropBatch keyed;
      for (size_t i = 0; i < bindings.size(); ++i)
        keyed.Add(bindings[i].Group, bindings[i].Name, bindings[i].Ident, groupKeys[i], nameKeys[i]);
      TzLangProps withKeys = copy;
      keyed.FileInto(withKeys);
      EXPECT_EQ(Dump(withKeys), Dump(oneByOne)) << held << " held, keys given";
      EXPECT_EQ(withKeys.LastGroup(), oneByOne.LastGroup());
    }
  }
#ifndef _WIN32
  if (old)
    ::setenv("LC_ALL", saved.c_str(), 1);
  else
    ::unsetenv("LC_ALL");
#endif
}

}  // namespace
}  // namespace orv
