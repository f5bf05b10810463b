// The outline of a form, noted while the form is read: from its text and
// from its binary form file alike.

#include "formstream/form_outline.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formstream/form_binary_reader.h"
#include "formstream/form_stream.h"
#include "formstream/form_text_parser.h"

namespace orv {
namespace {

// Objects at several depths, a frame placed inline with an object of it
// that the form changes, a collection whose items have properties, a
// property with a dot, an object without a name.
constexpr const char* kNestedForm =
    "object Main: TMain\n"
    "  Caption = 'Main'\n"
    "  Font.Name = 'Arial'\n"
    "  Items = <\n"
    "    item\n"
    "      Width = 10\n"
    "    end>\n"
    "  object Panel1: TPanel\n"
    "    Caption = 'Panel'\n"
    "    object btOk: TButton\n"
    "      Hint.Text = 'x'\n"
    "    end\n"
    "  end\n"
    "  inline Frame1: TAddressFrame\n"
    "    inherited edStreet: TEdit\n"
    "    end\n"
    "  end\n"
    "  object TTimer\n"
    "  end\n"
    "end\n";

constexpr const char* kInheritedForm =
    "inherited Child: TChild\n"
    "  Caption = 'Child'\n"
    "  inherited btOk: TButton\n"
    "  end\n"
    "  object btExtra: TButton\n"
    "  end\n"
    "end\n";

TFormOutline FromText(const std::string& text) {
  TFormOutline outline;
  ParseFormText(text, outline);
  return outline;
}

TFormOutline FromBinary(const std::string& text) {
  TFormOutline outline;
  ReadFormFile(TextToFormFile(text), outline);
  return outline;
}

TEST(FormOutlineTest, NotesTheObjectsAndTheTopProperties) {
  struct Case {
    const char* Name;
    const char* Text;
    const char* ClassName;
    const char* FormName;
    bool Inherited;
    std::vector<const char*> Objects;     // HasObject holds
    std::vector<const char*> Properties;  // HasTopProperty holds
    std::vector<const char*> Neither;     // neither holds
  };
  const Case cases[] = {
      {"nested, a frame, a collection",
       kNestedForm,
       "TMain",
       "Main",
       false,
       {"Panel1", "btOk", "Frame1", "edStreet", "BTOK", "panel1", "EDSTREET"},
       {"Caption", "Font", "caption", "Items"},
       // "Panel\x11" is looked up by the hash of "Panel1".
       {"Main", "Name", "Width", "Hint", "TButton", "btO", "btOkX", "", "Font.Name", "edStreet1", "Panel\x11"}},
      {"inherited", kInheritedForm, "TChild", "Child", true, {"btOk", "btExtra"}, {"Caption"}, {"Child", "Panel1"}},
      {"no name: the class names the form",
       "object TData\n  object Query1: TQuery\n  end\nend\n",
       "TData",
       "TData",
       false,
       {"Query1"},
       {},
       {"TData"}},
  };
  for (const Case& c : cases) {
    for (const bool binary : {false, true}) {
      SCOPED_TRACE(std::string(c.Name) + (binary ? ", binary" : ", text"));
      const TFormOutline outline = binary ? FromBinary(c.Text) : FromText(c.Text);
      EXPECT_TRUE(outline.Complete());
      EXPECT_EQ(outline.ClassName(), c.ClassName);
      EXPECT_EQ(outline.FormName(), c.FormName);
      EXPECT_EQ(outline.Inherited(), c.Inherited);
      for (const char* name : c.Objects) EXPECT_TRUE(outline.HasObject(name)) << name;
      for (const char* name : c.Properties) EXPECT_TRUE(outline.HasTopProperty(name)) << name;
      for (const char* name : c.Neither) EXPECT_FALSE(outline.HasObject(name) || outline.HasTopProperty(name)) << name;
    }
  }
}

// A form read only in part (the reader stopped at damage) is not complete,
// and one outline serves the next form once cleared.
TEST(FormOutlineTest, IsCompleteOnlyOnceTheTopObjectEnds) {
  TFormOutline outline;
  EXPECT_THROW(ParseFormText("object Main: TMain\n  object Panel1: TPanel\n  end\n  Caption = \n", outline),
               EParserError);
  EXPECT_FALSE(outline.Complete());

  outline.Clear();
  ParseFormText(kInheritedForm, outline);
  EXPECT_TRUE(outline.Complete());
  EXPECT_TRUE(outline.HasObject("btExtra"));
  EXPECT_FALSE(outline.HasObject("Panel1"));
}

// The text and the binary writer see the same form when both read it at once.
TEST(FormOutlineTest, WatchesAConversionOnTheSameReading) {
  TFormOutline fromText;
  const TBytes formFile = TextToFormFile(kNestedForm, fromText);
  EXPECT_TRUE(formFile == TextToFormFile(kNestedForm));
  TFormOutline fromBinary;
  EXPECT_EQ(FormFileToText(formFile, fromBinary), FormFileToText(formFile));
  for (const TFormOutline* outline : {&fromText, &fromBinary}) {
    EXPECT_TRUE(outline->HasObject("edStreet"));
    EXPECT_TRUE(outline->HasTopProperty("Font"));
    EXPECT_EQ(outline->ObjectCount(), 4u);
  }
}

TEST(FormOutlineTest, RecodesItsNames) {
  TFormOutline outline = FromText("object Main: TMain\n  Caption = 'x'\n  object Panel1: TPanel\n  end\nend\n");
  outline.RecodeNames([](std::string_view name) { return std::string(name) + "_"; });
  EXPECT_EQ(outline.FormName(), "Main_");
  EXPECT_TRUE(outline.HasObject("PANEL1_"));
  EXPECT_FALSE(outline.HasObject("Panel1"));
  EXPECT_TRUE(outline.HasTopProperty("Caption_"));
}

}  // namespace
}  // namespace orv
