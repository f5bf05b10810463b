// What the form pass notes of a form beside its bindings: the outline of the
// form, from the reading that cuts it, whichever way the cut takes, and the
// places of the bindings of a form saved as text.

#include "formpass/form_survey.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "formpass/cut_ways.h"
#include "formpass/form_converter.h"
#include "formstream/form_binary_reader.h"
#include "formstream/form_stream.h"
#include "formstream/form_tree.h"
#include "project.h"

namespace orv {
namespace {

using test::AsBytes;
using test::AsString;
using test::DataPath;
using test::kBom;
using test::Latin1ToUtf8;
using test::ReadBytes;

// The names of the objects below the top of a form, from its tree.
void CollectNames(const TFormObject& object, std::vector<std::string>& names) {
  for (const TFormObject& child : object.Children) {
    if (!child.Name.empty()) names.push_back(child.Name);
    CollectNames(child, names);
  }
}

// Checks an outline against the tree of the same form.
void ExpectOutlineOf(const TFormOutline& outline, const TBytes& formFile) {
  TFormTreeBuilder tree;
  ReadFormFile(formFile, tree);
  std::vector<std::string> names;
  CollectNames(tree.Root(), names);
  EXPECT_TRUE(outline.Complete());
  EXPECT_EQ(outline.ClassName(), tree.Root().ClassName);
  EXPECT_EQ(outline.Name(), tree.Root().Name);
  for (const std::string& name : names) EXPECT_TRUE(outline.HasObject(name)) << name;
  for (const TFormProperty& property : tree.Root().Properties)
    EXPECT_TRUE(outline.HasTopProperty(property.Name.substr(0, property.Name.find('.')))) << property.Name;
}

// Every way of the cut notes the same outline as the form's tree holds: the
// direct cut of a binary form, the way through its text, and a form saved
// as text (as it is, and in UTF-8).
TEST(FormSurveyTest, EveryWayOfTheCutNotesTheOutline) {
  for (const std::string& name : test::FixtureNames("forms", ".dfm")) {
    SCOPED_TRACE(name);
    const TBytes binary = ReadBytes(DataPath("forms/" + name + ".dfm"));
    TBindingList entries;
    TFormOutline outline;
    TCutOutput output{entries, nullptr, {}, &outline};
    ASSERT_TRUE(std::holds_alternative<TPiecedBytes>(CutBinaryFormFile(binary, output)));
    ExpectOutlineOf(outline, binary);
    CutFormFileByText(binary, output);
    ExpectOutlineOf(outline, binary);

    TFormConverter converter(entries, nullptr);
    TFormSurvey survey;
    converter.SetSurvey(&survey);
    converter.CutFormFile(binary);
    ExpectOutlineOf(survey.Outline, binary);
    EXPECT_TRUE(survey.Places.empty());

    if (name == "Large1") continue;  // no text fixture
    const std::string text = AsString(ReadBytes(DataPath("forms/" + name + ".txt")));
    for (const std::string& saved : {text, kBom + Latin1ToUtf8(text)}) {
      entries.clear();
      converter.CutFormFile(AsBytes(saved));
      ExpectOutlineOf(survey.Outline, binary);
      EXPECT_EQ(survey.Places.size(), entries.size());
    }
  }
}

// The place of a binding is that of its item's first value, as the messages
// of the form pass count lines and columns; the form name and the byte-order
// mark do not shift it. A UTF-8 form's names are those of its bindings.
TEST(FormSurveyTest, PlacesOfTheBindingsOfAFormText) {
  const std::string form =
      "object Main: TMain\r\n"
      "  LangProps = <\r\n"
      "    item\r\n"
      "      Prop = 'Gr\xC3\xB6\xC3\x9F"
      "e1.Caption'\r\n"
      "      LangID = 12\r\n"
      "    end\r\n"
      "    item\r\n"
      "        Prop =   'Caption'\r\n"
      "      LangID = 13\r\n"
      "    end>\r\n"
      "  object Gr\xC3\xB6\xC3\x9F"
      "e1: TLabel\r\n"
      "  end\r\n"
      "end\r\n";
  // Only the byte-order mark makes a form text UTF-8: without it the bytes
  // are the code page's, and the names stay as they are.
  struct Case {
    const char* Name;
    std::string Saved;
    std::string Component;  // as the bindings and the outline give it
  };
  const Case cases[] = {
      {"code page", form, "Gr\xC3\xB6\xC3\x9F" "e1"},
      {"UTF-8", kBom + form, "Gr\xF6\xDF" "e1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TBindingList entries;
    TFormConverter converter(entries, nullptr);
    TFormSurvey survey;
    converter.SetSurvey(&survey);
    converter.CutFormFile(AsBytes(c.Saved));
    EXPECT_EQ(entries, (TBindingList{{"Main." + c.Component + ".Caption", 12}, {"Main.Caption", 13}}));
    EXPECT_EQ(survey.Places, (std::vector<TTextPlace>{{4, 14}, {8, 18}}));
    EXPECT_TRUE(survey.Outline.HasObject(c.Component));

    // The binary form of the same text has no places.
    entries.clear();
    converter.CutFormFile(TextToFormFile(form));
    EXPECT_EQ(entries.size(), 2u);
    EXPECT_TRUE(survey.Places.empty());
    EXPECT_TRUE(
        survey.Outline.HasObject("Gr\xC3\xB6\xC3\x9F"
                                 "e1"));
  }
}

}  // namespace
}  // namespace orv
