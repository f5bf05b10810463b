// The direct way of cutting a binary form file against the way through its
// text: where the direct way takes a form it must give what the text way
// gives, byte for byte, with the same bindings and line reports, or the
// same error for a damaged form; where it cannot be sure, it must say why
// and leave no trace.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/errors.h"
#include "formpass/cut_ways.h"
#include "formpass/form_converter.h"
#include "formstream/form_binary_writer.h"
#include "formstream/text_saved_form.h"
#include "test_support.h"

namespace orv {
namespace {

using test::DataPath;
using test::ReadBytes;

class TLineLog : public TFormPassObserver {
 public:
  void FileChanged(const std::string&) override {}
  void LineChanged(int32_t line) override { Lines.push_back(line); }
  std::vector<int32_t> Lines;
};

struct TCut {
  TBytes Bytes;
  TBindingList Entries;
  std::vector<int32_t> Lines;
  std::string FormName;
  std::string Error;
};

TCut CutByText(TByteSpan form) {
  TCut cut;
  TLineLog log;
  TCutOutput output{cut.Entries, &log};
  try {
    cut.Bytes = CutFormFileByText(form, output).Join();
  } catch (const Exception& e) {
    cut.Error = e.what();
  }
  cut.Lines = log.Lines;
  cut.FormName = output.FormName;
  return cut;
}

// What the direct way makes of Form: its cut or its error, or nothing when
// it leaves the form to the text way; then Refusal says why.
std::optional<TCut> CutDirectly(TByteSpan form, std::string* refusal = nullptr) {
  TCut cut;
  cut.Entries.push_back(TBinding{"Earlier.Caption", 1});
  TLineLog log;
  TCutOutput output{cut.Entries, &log};
  try {
    std::variant<TPiecedBytes, TCutRefusal> bytes = CutBinaryFormFile(form, output);
    if (const TCutRefusal* refused = std::get_if<TCutRefusal>(&bytes)) {
      // Left to the text way: nothing appended, nothing reported.
      EXPECT_EQ(cut.Entries.size(), 1u);
      EXPECT_TRUE(log.Lines.empty());
      EXPECT_NE(refused->Reason, "");
      if (refusal) *refusal = refused->Reason;
      return std::nullopt;
    }
    cut.Bytes = std::get<TPiecedBytes>(std::move(bytes)).Join();
  } catch (const Exception& e) {
    cut.Error = e.what();
  }
  cut.Entries.erase(cut.Entries.begin());
  cut.Lines = log.Lines;
  cut.FormName = output.FormName;
  return cut;
}

// Checks the two ways against each other; gives whether the direct way took
// the form.
bool SameBothWays(TByteSpan form) {
  const TCut byText = CutByText(form);
  std::string refusal;
  const std::optional<TCut> direct = CutDirectly(form, &refusal);
  if (direct) {
    if (direct->Error.empty()) {
      EXPECT_EQ(byText.Error, "") << "the direct way took a form that the text way refuses";
    } else {
      EXPECT_EQ(direct->Error, byText.Error) << "the direct way reports a damaged form otherwise";
    }
    EXPECT_TRUE(direct->Bytes == byText.Bytes) << "different bytes";
    EXPECT_EQ(direct->Entries, byText.Entries);
    EXPECT_EQ(direct->Lines, byText.Lines);
    EXPECT_EQ(direct->FormName, byText.FormName);
  }
  // And CutFormFile, whichever way it goes, gives the same as the text way.
  TCut either;
  TLineLog log;
  TFormConverter converter(either.Entries, &log);
  try {
    either.Bytes = converter.CutFormFile(form).Join();
  } catch (const Exception& e) {
    either.Error = e.what();
  }
  EXPECT_EQ(either.Error, byText.Error) << refusal;
  EXPECT_TRUE(either.Bytes == byText.Bytes);
  EXPECT_EQ(either.Entries, byText.Entries);
  EXPECT_EQ(log.Lines, byText.Lines);
  return direct.has_value();
}

TEST(FormConverterDirectTest, FixturesGiveTheSameBothWays) {
  for (const char* dir : {"forms", "forms-extra"}) {
    for (const auto& entry : std::filesystem::directory_iterator(DataPath(dir))) {
      const std::string path = entry.path().string();
      if (!path.ends_with(".dfm")) continue;
      SCOPED_TRACE(path);
      const TBytes form = ReadBytes(path);
      if (IsTextFormFile(form)) continue;  // a text form file never goes the binary ways
      const bool direct = SameBothWays(form);
      // The generated forms and the hand-made ones with bindings are what
      // real projects hold: they must not fall back to the long way.
      const std::string name = entry.path().filename().string();
      if (name.starts_with("Form") || name.starts_with("Large") || name == "Bindings.dfm" || name == "Scalars.dfm" ||
          name == "Shapes.dfm" || name == "Strings.dfm") {
        EXPECT_TRUE(direct);
      }
    }
  }
}

// Forms written part by part, so that the value types are the ones given.
using TParts = std::function<void(TFormHandler&)>;

TBytes MakeForm(const TParts& properties, const TParts& children = nullptr) {
  TFormBinaryWriter writer;
  TObjectHeader top;
  top.ClassName = "TForm1";
  top.Name = "Form1";
  writer.BeginObject(top);
  properties(writer);
  writer.EndProperties();
  if (children) children(writer);
  writer.EndObject();
  return writer.Take();
}

void Str(TFormHandler& h, std::string_view name, std::string_view text, TValueType type = TValueType::String) {
  h.Property(name);
  h.Text(type, text);
}

void Int(TFormHandler& h, std::string_view name, int64_t value, TValueType type = TValueType::Int8) {
  h.Property(name);
  h.Integer(type, value);
}

// One LangProps item: Prop = 'text', LangID = ident.
void Item(TFormHandler& h, std::string_view text, int64_t ident, TValueType identType = TValueType::Int8) {
  h.BeginItem(TItemOrder{});
  Str(h, "Prop", text);
  Int(h, "LangID", ident, identType);
  h.EndItem();
}

void LangProps(TFormHandler& h, int items, std::string_view prefix = "Label") {
  h.Property("LangProps");
  h.BeginCollection();
  for (int i = 0; i < items; ++i) Item(h, std::string(prefix) + std::to_string(i) + ".Caption", i + 1);
  h.EndCollection();
}

// Every kind of value, in types that the text does not keep.
void EveryValue(TFormHandler& h) {
  Int(h, "Small32", 5, TValueType::Int32);
  Int(h, "Small64", -300, TValueType::Int64);
  Int(h, "Big", 1LL << 40, TValueType::Int64);
  Str(h, "Short", "short", TValueType::LString);
  Str(h, "Long", std::string(300, 'x'), TValueType::LString);
  Str(h, "Quotes", "it's\r\n\x01\xe4", TValueType::String);
  Str(h, "WideAscii", std::string("a\0b\0", 4), TValueType::WString);
  Str(h, "Wide", std::string("a\0\xe4\0\x01\x04", 6), TValueType::WString);
  Str(h, "Utf8", "gr\xc3\xbc\xc3\x9f", TValueType::Utf8String);
  Str(h, "Utf8Ascii", "plain", TValueType::Utf8String);
  h.Property("Half");
  h.Float(TValueType::Single, TFloatBits{0x3FC00000, 0});
  h.Property("Tenth");
  h.Float(TValueType::Double, TFloatBits{0x3FB999999999999AULL, 0});
  h.Property("When");
  h.Float(TValueType::Date, TFloatBits{0x40E5F91000000000ULL, 0});
  h.Property("Ext");
  h.Float(TValueType::Extended, TFloatBits{0xC000000000000000ULL, 0x3FFF});
  h.Property("Price");
  h.Currency(123400);
  h.Property("Data");
  h.Binary(std::string(70, '\x5A'));
  h.Property("Options");
  h.BeginSet();
  h.SetElement("akLeft");
  h.SetElement("akTop");
  h.EndSet();
  h.Property("Rows");
  h.BeginList();
  h.Text(TValueType::String, "one");
  h.BeginList();
  h.Integer(TValueType::Int16, 2);
  h.Binary("ab");
  h.EndList();
  h.Ident("clRed");
  h.Scalar(TValueType::True);
  h.Scalar(TValueType::Nil);
  h.EndList();
  h.Property("Nothing");
  h.Scalar(TValueType::Null);
  h.Property("Columns");
  h.BeginCollection();
  h.BeginItem(TItemOrder{true, TValueType::Int32, 3});
  Str(h, "Title", "A");
  LangProps(h, 1, "Column");
  h.EndItem();
  h.EndCollection();
}

struct TDirectCase {
  const char* Name;
  TParts Properties;
  TParts Children;
  const char* Refusal;  // null: the direct way must take it; else why it leaves the form to the text way
};

TEST(FormConverterDirectTest, HandMadeFormsGiveTheSameBothWays) {
  const TDirectCase cases[] = {
      {"no LangProps", [](TFormHandler& h) { Str(h, "Caption", "Main"); }, nullptr, nullptr},
      {"bindings", [](TFormHandler& h) { Str(h, "Caption", "Main"), LangProps(h, 2); }, nullptr, nullptr},
      {"empty LangProps", [](TFormHandler& h) { LangProps(h, 0); }, nullptr, nullptr},
      {"LangProps that is no collection", [](TFormHandler& h) { Str(h, "LangProps", "x"); }, nullptr, nullptr},
      {"every kind of value around cuts", [](TFormHandler& h) { EveryValue(h), LangProps(h, 2); }, nullptr, nullptr},
      {"every kind of value, one cut in an item", EveryValue, nullptr, nullptr},
      {"two cuts and one in a child",
       [](TFormHandler& h) { LangProps(h, 1), Int(h, "Left", 3), LangProps(h, 30, "Edit"); },
       [](TFormHandler& h) {
         TObjectHeader child;
         child.ClassName = "TFrame1";
         child.Name = "Frame1";
         child.Flags = kObjectInline | kObjectHasPosition;
         child.PositionType = TValueType::Int32;
         child.Position = 2;
         h.BeginObject(child);
         LangProps(h, 40, "Button");
         h.EndProperties();
         h.EndObject();
       },
       nullptr},
      {"a long form: line reports around cuts",
       [](TFormHandler& h) {
         for (int i = 0; i < 7; ++i) Int(h, "P" + std::to_string(i), i);
         LangProps(h, 9);
         Str(h, "Hint", "x");
         LangProps(h, 3);
         Str(h, "Data", std::string(200, 'y'));
         LangProps(h, 5);
       },
       nullptr, nullptr},
      {"identifiers as 16, 32 and 64-bit integers",
       [](TFormHandler& h) {
         h.Property("LangProps");
         h.BeginCollection();
         Item(h, "A.Caption", 300, TValueType::Int16);
         Item(h, "B.Caption", -70000, TValueType::Int32);
         Item(h, "C.Caption", 9, TValueType::Int64);
         h.EndCollection();
       },
       nullptr, nullptr},
      {"an item with an order",
       [](TFormHandler& h) {
         h.Property("LangProps");
         h.BeginCollection();
         h.BeginItem(TItemOrder{true, TValueType::Int8, 1});
         Str(h, "Prop", "A.Caption");
         Int(h, "LangID", 1);
         h.EndItem();
         h.EndCollection();
       },
       nullptr, "a LangProps item with an order value"},
      {"an item of three properties",
       [](TFormHandler& h) {
         h.Property("LangProps");
         h.BeginCollection();
         h.BeginItem(TItemOrder{});
         Str(h, "Prop", "A.Caption");
         Int(h, "LangID", 1);
         Int(h, "Extra", 2);
         h.EndItem();
         h.EndCollection();
       },
       nullptr, "a LangProps item of more than two properties"},
      {"an item of one property",
       [](TFormHandler& h) {
         h.Property("LangProps"), h.BeginCollection(), h.BeginItem(TItemOrder{});
         Str(h, "Prop", "A.Caption");
         h.EndItem(), h.EndCollection();
       },
       nullptr, "a LangProps item of fewer than two properties"},
      {"a wide text as the name",
       [](TFormHandler& h) {
         h.Property("LangProps"), h.BeginCollection(), h.BeginItem(TItemOrder{});
         Str(h, "Prop", "\x2D\x4E", TValueType::WString);  // U+4E2D, which the text writes #20013
         Int(h, "LangID", 1);
         h.EndItem(), h.EndCollection();
       },
       nullptr, "a LangProps item whose first value is not an 8-bit text of one token"},
      {"a list as an item's value",
       [](TFormHandler& h) {
         h.Property("LangProps"), h.BeginCollection(), h.BeginItem(TItemOrder{});
         Str(h, "Prop", "A.Caption");
         h.Property("LangID"), h.BeginList(), h.EndList();
         h.EndItem(), h.EndCollection();
       },
       nullptr, "an object, or a value other than a text or an integer, inside a LangProps collection"},
      {"a name with a blank",
       [](TFormHandler& h) { h.Property("LangProps"), h.BeginCollection(), Item(h, "A B", 1), h.EndCollection(); },
       nullptr, "a LangProps item whose first value is not an 8-bit text of one token"},
      {"a name with a quote",
       [](TFormHandler& h) { h.Property("LangProps"), h.BeginCollection(), Item(h, "A'B", 1), h.EndCollection(); },
       nullptr, "a LangProps item whose first value is not an 8-bit text of one token"},
      {"a name with a delimiter",
       [](TFormHandler& h) { h.Property("LangProps"), h.BeginCollection(), Item(h, "A:B", 1), h.EndCollection(); },
       nullptr, "a LangProps item whose first value is not an 8-bit text of one token"},
      {"a name with another delimiter",
       [](TFormHandler& h) { h.Property("LangProps"), h.BeginCollection(), Item(h, "A=B", 1), h.EndCollection(); },
       nullptr, "a LangProps item whose first value is not an 8-bit text of one token"},
      {"a name with a control character",
       [](TFormHandler& h) { h.Property("LangProps"), h.BeginCollection(), Item(h, "A\x1F", 1), h.EndCollection(); },
       nullptr, "a LangProps item whose first value is not an 8-bit text of one token"},
      {"an empty name",
       [](TFormHandler& h) { h.Property("LangProps"), h.BeginCollection(), Item(h, "", 1), h.EndCollection(); },
       nullptr, "a LangProps item whose first value is not an 8-bit text of one token"},
      {"an identifier beyond 32 bits",
       [](TFormHandler& h) {
         h.Property("LangProps"), h.BeginCollection(), Item(h, "A.Caption", 1LL << 32, TValueType::Int64);
         h.EndCollection();
       },
       nullptr, "a LangProps item whose second value is beyond 32 bits"},
      {"an identifier value that reads as a keyword", [](TFormHandler& h) { h.Property("Color"), h.Ident("true"); },
       nullptr, "the identifier value true, a keyword in the text"},
      {"a float that is no number",
       [](TFormHandler& h) {
         h.Property("X"), h.Float(TValueType::Double, TFloatBits{0x7FF8000000000000ULL, 0});
       },
       nullptr, "a value that the text writer refuses"},
      {"a UTF-8 string that is not UTF-8", [](TFormHandler& h) { Str(h, "Caption", "\xff", TValueType::Utf8String); },
       nullptr, "a value that the text writer refuses"},
      {"a property name that is no identifier", [](TFormHandler& h) { Int(h, "1st", 1), LangProps(h, 1); }, nullptr,
       "a property name that is not an identifier: 1st"},
  };
  for (const TDirectCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TBytes form = MakeForm(c.Properties, c.Children);
    EXPECT_EQ(SameBothWays(form), c.Refusal == nullptr);
    std::string refusal;
    const std::optional<TCut> direct = CutDirectly(form, &refusal);
    if (c.Refusal) EXPECT_EQ(refusal, c.Refusal);
    if (direct) {
      const bool cuts = CutByText(form).Bytes != form;
      EXPECT_EQ(!direct->Entries.empty() || std::string(c.Name) == "empty LangProps", cuts) << "what was cut";
    }
  }
}

// A class name of 240 bytes or more needs the object's prefix byte, which
// the text gives only an object with flags: a form whose child has the byte
// without flags does not come back from its text. The direct way leaves it
// to the text way, which keeps such a form without bindings as it is and
// refuses to write one with them.
TEST(FormConverterDirectTest, AClassNameThatTheTextCannotGiveBack) {
  const std::string className = "T" + std::string(239, 'x');
  for (const bool bindings : {false, true}) {
    SCOPED_TRACE(bindings);
    TBytes form = MakeForm([&](TFormHandler& h) { bindings ? LangProps(h, 1) : Str(h, "Caption", "Main"); },
                           [&](TFormHandler& h) {
                             TObjectHeader child;
                             child.ClassName = className;
                             child.Name = "Child1";
                             child.Flags = kObjectInherited;
                             h.BeginObject(child);
                             h.EndProperties();
                             h.EndObject();
                           });
    // The child's prefix byte, its flag taken away.
    const uint8_t inherited[] = {0xF1, 240};
    const auto prefix = std::search(form.begin(), form.end(), std::begin(inherited), std::end(inherited));
    ASSERT_NE(prefix, form.end());
    *prefix = 0xF0;

    std::string refusal;
    EXPECT_FALSE(CutDirectly(form, &refusal));
    EXPECT_EQ(refusal, "a class name of 240 bytes or more without object flags");
    EXPECT_FALSE(SameBothWays(form));
    EXPECT_EQ(CutByText(form).Error.empty(), !bindings);
  }
}

// Strings and names of bytes above 127, UTF-8 or not, around LangProps
// properties: whichever way the cut goes, directly or through the text, the
// form loses the properties and not a byte more.
TEST(FormConverterDirectTest, CutKeepsEveryByteOutsideTheProperty) {
  // The values around the cuts; the cuts themselves when Cut holds.
  using TCutParts = std::function<void(TFormHandler&, bool cut)>;
  const auto around = [](TFormHandler& h) {
    Str(h, "Caption", "\xC3\xA9t\xC3\xA9");  // UTF-8
    Str(h, "Hint", "\xE9t\xE9\xFF\xC3");     // not UTF-8
    Str(h, "Note", std::string(100, 'x') + "\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC", TValueType::String);
    Str(h, "Legenda\xC3\xA7\xC3\xA3o", "\xD0\x9A\xD0\xBD");
    Str(h, "Long", std::string(300, '\xC3'), TValueType::LString);
    h.Property("Action");
    h.Ident("ButtonDin\xC3\xA2mico");
    h.Property("Options");
    h.BeginSet();
    h.SetElement("\xC3\xA9l\xC3\xA9ve");
    h.EndSet();
  };
  const auto child = [](TFormHandler& h, const TParts& properties) {
    TObjectHeader header;
    header.ClassName = "TBot\xC3\xA3o";
    header.Name = "ButtonDin\xC3\xA2mico";
    h.BeginObject(header);
    properties(h);
    h.EndProperties();
    h.EndObject();
  };
  // A LangProps item whose name is a wide text: the text reads it back as
  // an 8-bit one, but the direct way gives up on it.
  const auto wideItem = [](TFormHandler& h) {
    h.Property("LangProps"), h.BeginCollection(), h.BeginItem(TItemOrder{});
    Str(h, "Prop", std::string("A\0.\0C\0", 6), TValueType::WString);
    Int(h, "LangID", 7);
    h.EndItem(), h.EndCollection();
  };
  struct Case {
    const char* Name;
    TCutParts Properties;
    TCutParts Children;
    bool Direct;
    TBindingList Entries;
  };
  const Case cases[] = {
      {"the direct way",
       [&](TFormHandler& h, bool cut) {
         around(h);
         if (cut) LangProps(h, 2);
       },
       [&](TFormHandler& h, bool cut) {
         child(h, [&](TFormHandler& object) {
           if (cut) LangProps(object, 1, "Bot\xC3\xA3o");
           around(object);
         });
       },
       true,
       {{"Form1.Label0.Caption", 1}, {"Form1.Label1.Caption", 2}, {"Form1.Bot\xC3\xA3o0.Caption", 1}}},
      {"through the text",
       [&](TFormHandler& h, bool cut) {
         if (cut) wideItem(h);
         around(h);
       },
       [&](TFormHandler& h, bool cut) {
         child(h, [&](TFormHandler& object) {
           around(object);
           if (cut) LangProps(object, 1);
         });
       },
       false,
       {{"Form1.A.C", 7}, {"Form1.Label0.Caption", 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const auto make = [&](bool cut) {
      return MakeForm([&](TFormHandler& h) { c.Properties(h, cut); }, [&](TFormHandler& h) { c.Children(h, cut); });
    };
    const TBytes form = make(true);
    const TBytes expected = make(false);
    EXPECT_EQ(SameBothWays(form), c.Direct);
    const TCut byText = CutByText(form);
    EXPECT_TRUE(byText.Bytes == expected);
    EXPECT_EQ(byText.Entries, c.Entries);
    TBindingList entries;
    TFormConverter converter(entries, nullptr);
    EXPECT_TRUE(converter.CutFormFile(form).Join() == expected);
    EXPECT_EQ(entries, c.Entries);
  }
}

// A damaged stream is no construct to leave to the text way: the direct way
// reports it, with the error the text way gives. Behind a construct that it
// leaves to the text way, the text way reports it.
TEST(FormConverterDirectTest, DamagedFormsGiveTheErrorOfTheTextWay) {
  const TBytes form = MakeForm([](TFormHandler& h) { Str(h, "Caption", "Main"), LangProps(h, 3); });
  for (size_t size = 0; size < form.size(); size += 7) {
    SCOPED_TRACE(size);
    const TBytes cutShort(form.begin(), form.begin() + static_cast<std::ptrdiff_t>(size));
    EXPECT_NE(CutByText(cutShort).Error, "");
    EXPECT_TRUE(SameBothWays(cutShort));
  }
  const TBytes ordered = MakeForm([](TFormHandler& h) {
    h.Property("LangProps"), h.BeginCollection(), h.BeginItem(TItemOrder{true, TValueType::Int8, 1});
    Str(h, "Prop", "A.Caption");
    Int(h, "LangID", 1);
    h.EndItem(), h.EndCollection();
    Str(h, "Caption", "Main");
  });
  for (size_t size = 0; size < ordered.size(); ++size) {
    SCOPED_TRACE(size);
    const TBytes cutShort(ordered.begin(), ordered.begin() + static_cast<std::ptrdiff_t>(size));
    EXPECT_NE(CutByText(cutShort).Error, "");
    SameBothWays(cutShort);
  }
}

}  // namespace
}  // namespace orv
