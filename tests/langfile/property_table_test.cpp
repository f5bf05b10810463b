#include "langfile/property_table.h"

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <random>

#include "winlocale/collation.h"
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

}  // namespace
}  // namespace orv
