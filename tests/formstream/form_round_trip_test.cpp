// Round trips through the text form that compare values: the hand-made
// fixtures of tests/data/forms-extra, and random value trees. And the lines
// of the text counted without writing it, against the text written.

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

#include "formstream/extended_float.h"
#include "formstream/form_binary_reader.h"
#include "formstream/form_binary_writer.h"
#include "formstream/form_stream.h"
#include "formstream/form_text_writer.h"
#include "formstream/form_tree.h"
#include "test_support.h"

namespace orv {
namespace {

using test::DataPath;
using test::ReadBytes;

// The builder ends with this function, so its tree is moved out instead of copied.
TFormObject ReadTree(TByteSpan form) {
  TFormTreeBuilder builder;
  ReadFormFile(form, builder);
  return std::move(builder.Root());
}

// The counterpart of ReadTree: the walk feeds the writer the same kind of events that ReadFormFile
// takes from a file, so tests can encode trees that never were a file.
TBytes WriteTree(const TFormObject& root) {
  TFormBinaryWriter writer;
  WalkFormTree(root, writer);
  return writer.Take();
}

// UTF-8 to UTF-16 little-endian; the test only feeds it valid UTF-8.
std::string Utf8ToWide(const std::string& bytes) {
  std::string wide;
  auto put = [&](uint32_t unit) {
    wide.push_back(static_cast<char>(unit & 0xFF));
    wide.push_back(static_cast<char>(unit >> 8));
  };
  for (size_t i = 0; i < bytes.size();) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    // The lead byte tells how many continuation bytes follow. The input must be valid, because the
    // loop below reads them without looking at the end of the string.
    const int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
    // The shifted mask keeps the payload bits of the lead byte: 1F, 0F or 07 for one, two or three
    // further bytes. For D0 90 the lead gives 10 hex, and 10 shifted by 6 with 10 added is 0410.
    uint32_t code = extra == 0 ? c : c & (0x3Fu >> extra);
    for (int j = 1; j <= extra; ++j) code = (code << 6) | (static_cast<unsigned char>(bytes[i + j]) & 0x3Fu);
    i += static_cast<size_t>(extra) + 1;
    if (code >= 0x10000) {
      // Codes past FFFF need a surrogate pair: 1F600 less 10000 is F600, whose upper bits give
      // D83D and whose lower ten bits give DE00.
      put(0xD800 + ((code - 0x10000) >> 10));
      put(0xDC00 + ((code - 0x10000) & 0x3FF));
    } else {
      put(code);
    }
  }
  return wide;
}

// The value as the text form gives it back: integers in their smallest type,
// a double as the equal extended, a UTF-8 string as a wide string, a wide
// string without characters above 127 as an 8-bit string.
void Normalize(TFormValue& value);

void Normalize(std::vector<TFormProperty>& properties) {
  for (TFormProperty& property : properties) Normalize(property.Value);
}

// The cases fall through on purpose, from UTF-8 to wide to long to short string, so that one value
// may take several steps: a UTF-8 string of 300 ASCII letters ends as an LString, one of 20 as a
// String. Types not listed come back unchanged.
void Normalize(TFormValue& value) {
  switch (value.Type) {
    case TValueType::Int8:
    case TValueType::Int16:
    case TValueType::Int32:
    case TValueType::Int64:
      value.Type = SmallestIntegerType(value.Integer);
      break;
    case TValueType::Double:
      value.Type = TValueType::Extended;
      // Float.Low holds the 64 bits of the double, which are widened to the extended of equal
      // value.
      value.Float = DoubleToExtended(value.Float.Low);
      break;
    case TValueType::Utf8String:
      value.Type = TValueType::WString;
      value.Bytes = Utf8ToWide(value.Bytes);
      [[fallthrough]];
    case TValueType::WString: {
      std::string narrow;
      for (size_t i = 0; i + 1 < value.Bytes.size(); i += 2) {
        // One unit above 127 keeps the whole string wide. The narrow copy is built aside, so this
        // return leaves value.Bytes complete.
        if (value.Bytes[i + 1] != 0 || static_cast<unsigned char>(value.Bytes[i]) > 127) return;
        narrow.push_back(value.Bytes[i]);
      }
      value.Bytes = narrow;
      value.Type = TValueType::LString;
      [[fallthrough]];
    }
    case TValueType::LString:
      // A String holds at most 255 bytes, so longer text stays an LString. Bytes above 127 are no
      // reason to widen a string that was 8-bit from the start.
      if (value.Bytes.size() <= 255) value.Type = TValueType::String;
      break;
    case TValueType::List:
      for (TFormValue& element : value.List) Normalize(element);
      break;
    case TValueType::Collection:
      for (TFormItem& item : value.Items) {
        // An item's order number is written as a plain integer in the text, so its width is lost
        // just as that of an integer value is.
        item.Order.Type = SmallestIntegerType(item.Order.Value);
        Normalize(item.Properties);
      }
      break;
    default:
      break;
  }
}

// Child positions lose their width in the same way. The walk goes through the whole tree, since a
// single wider integer at any depth would make the comparison fail.
void Normalize(TFormObject& object) {
  object.PositionType = SmallestIntegerType(object.Position);
  Normalize(object.Properties);
  for (TFormObject& child : object.Children) Normalize(child);
}

TEST(FormRoundTripTest, HandMadeFormsKeepTheirValues) {
  struct Case {
    const char* file;
    bool sameBytes;  // Scalars holds a double and UTF-8 and ASCII-only wide strings, which come back as other types
  };
  const Case cases[] = {{"Scalars", false}, {"Shapes", true}, {"Strings", true}, {"Bindings", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const TBytes form = ReadBytes(DataPath(std::string("forms-extra/") + c.file + ".dfm"));
    const TBytes back = TextToFormFile(FormFileToText(form));
    TFormObject expected = ReadTree(form);
    // Only the expected tree is normalized. What comes back from the text must already be in
    // normal form, so a type left too wide by the parser shows up as a difference.
    Normalize(expected);
    EXPECT_TRUE(ReadTree(back) == expected);
    if (c.sameBytes) {
      EXPECT_EQ(back, form);
    }
  }
  // The types the text form keeps.
  const TFormObject scalars = ReadTree(TextToFormFile(FormFileToText(ReadBytes(DataPath("forms-extra/Scalars.dfm")))));
  // Stops the test before the indexing below could run past the end.
  ASSERT_GE(scalars.Properties.size(), 4u);
  EXPECT_EQ(scalars.Properties[0].Value.Type, TValueType::Single);
  EXPECT_EQ(scalars.Properties[1].Value.Type, TValueType::Currency);
  // Currency is kept as an integer count of ten-thousandths, so 123400 is 12.34.
  EXPECT_EQ(scalars.Properties[1].Value.Integer, 123400);
  EXPECT_EQ(scalars.Properties[3].Value.Type, TValueType::Date);
}

// A generator of random forms over every value type and shape.
class TRandomForm {
 public:
  // The seed alone decides the sequence of draws, which is why the tests print it: running that
  // seed again builds the failing form again.
  explicit TRandomForm(uint64_t seed) : FRandom(seed) {}

  TFormObject Object(int depth) {
    TFormObject object;
    // Zero is listed three times to make plain objects more common. Flags 5 and 7 are left out
    // because they join inherited with inline, which the text form refuses.
    object.Flags = static_cast<uint8_t>(Pick({0, 0, 0, 1, 2, 3, 4, 6}));
    object.PositionType = Pick({TValueType::Int8, TValueType::Int16, TValueType::Int32, TValueType::Int64});
    // The position is filled even when the flags carry no position bit.
    object.Position = Integer(object.PositionType);
    object.ClassName = "T" + Ident();
    if (Below(5) != 0) object.Name = Ident();
    for (int i = Below(6); i > 0; --i) object.Properties.push_back(Property(depth));
    // Children stop at depth 3, and each object has at most three of them, which bounds the size
    // of the tree.
    if (depth < 3)
      for (int i = Below(4); i > 0; --i) object.Children.push_back(Object(depth + 1));
    return object;
  }

 private:
  // Gives 0 to n - 1, so n must be above zero. The slight bias of the remainder does not matter
  // here.
  int Below(int n) { return static_cast<int>(FRandom() % static_cast<uint64_t>(n)); }
  template <typename T>
  T Pick(std::initializer_list<T> choices) {
    // Repeating a choice in the list raises its weight.
    return choices.begin()[Below(static_cast<int>(choices.size()))];
  }

  std::string Ident() {
    static const char kStart[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_";
    static const char kRest[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_0123456789.";
    // The sizeof counts the closing zero of the array, hence the - 1, without which a name could
    // hold a zero byte.
    std::string name(1, kStart[Below(sizeof kStart - 1)]);
    for (int i = Below(12); i > 0; --i) name.push_back(kRest[Below(sizeof kRest - 1)]);
    if (name.size() == 4 || name.size() == 5) name.push_back('x');  // never True, False, Null, nil
    // Turns nil into nil_, and likewise end into end_, which as a property name would read as the
    // end of the object.
    if (name.size() == 3) name.push_back('_');
    return name;
  }

  int64_t Integer(TValueType type) {
    const int64_t value = static_cast<int64_t>(FRandom());
    switch (type) {
      case TValueType::Int8:
        // The cast keeps the low bits of the draw, so the whole range of the type turns up,
        // negative numbers included.
        return static_cast<int8_t>(value);
      case TValueType::Int16:
        return static_cast<int16_t>(value);
      case TValueType::Int32:
        return static_cast<int32_t>(value);
      default:
        // A third of the 64-bit values lie between -999 and 999. Plain 64-bit draws would hardly
        // ever be small enough for Normalize to pick a smaller type.
        return Below(3) == 0 ? value % 1000 : value;
    }
  }

  std::string Bytes(int maxLength) {
    std::string bytes(static_cast<size_t>(Below(maxLength + 1)), '\0');
    // One byte in three may be anything from 0 to 255, which brings in quotes, control characters
    // and bytes above 127 that the text has to escape or keep.
    for (char& c : bytes) c = static_cast<char>(Below(3) == 0 ? Below(256) : 'a' + Below(26));
    return bytes;
  }

  std::string Utf8() {
    std::string bytes;
    for (int i = Below(20); i > 0; --i) {
      uint32_t code =
          Pick<uint32_t>({static_cast<uint32_t>(32 + Below(95)), static_cast<uint32_t>(Below(32)),
                          static_cast<uint32_t>(0x80 + Below(0x780)), static_cast<uint32_t>(0xE000 + Below(0x2000)),
                          static_cast<uint32_t>(0x10000 + Below(0x100000))});
      if (code < 0x80) {
        bytes.push_back(static_cast<char>(code));
      } else if (code < 0x800) {
        // The first byte carries the bits above the low six: E9 becomes C3 A9.
        bytes.push_back(static_cast<char>(0xC0 | (code >> 6)));
        bytes.push_back(static_cast<char>(0x80 | (code & 0x3F)));
      } else if (code < 0x10000) {
        bytes.push_back(static_cast<char>(0xE0 | (code >> 12)));
        bytes.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        bytes.push_back(static_cast<char>(0x80 | (code & 0x3F)));
      } else {
        bytes.push_back(static_cast<char>(0xF0 | (code >> 18)));
        bytes.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        bytes.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        bytes.push_back(static_cast<char>(0x80 | (code & 0x3F)));
      }
    }
    return bytes;
  }

  TFloatBits FloatBits(TValueType type) {
    TFloatBits bits{FRandom(), 0};
    switch (type) {
      case TValueType::Single:
        bits.Low &= 0xFFFFFFFF;
        // An exponent of all ones means infinity or NaN, which the text form refuses. Flipping its
        // top bit turns FF into 7F, a finite number.
        if (((bits.Low >> 23) & 0xFF) == 0xFF) bits.Low ^= uint64_t{1} << 30;
        break;
      case TValueType::Extended:
        // Half of the exponents lie within about 40 of the bias 3FFF, giving numbers of everyday
        // size. The rest run from 0 to 7FFE and so never reach the exponent of infinity and NaN.
        bits.High = static_cast<uint16_t>(Below(2) == 0 ? 0x3FFF - 40 + Below(80) : Below(0x7FFF));
        bits.Low |= uint64_t{1} << 63;
        // An extended stores its leading bit: it must be set for a normal number and is clear for
        // exponent zero. The sign is added only afterwards, since with it High would no longer
        // compare equal to 0.
        if (bits.High == 0) bits.Low &= ~(uint64_t{1} << 63);
        if (Below(2) == 0) bits.High |= 0x8000;
        break;
      default:
        // The same step for doubles and dates: the exponent 7FF becomes 3FF.
        if (((bits.Low >> 52) & 0x7FF) == 0x7FF) bits.Low ^= uint64_t{1} << 62;
        break;
    }
    return bits;
  }

  TFormProperty Property(int depth) {
    TFormProperty property;
    property.Name = Ident();
    property.Value = Value(depth, false);
    return property;
  }

  TFormValue Value(int depth, bool inList) {
    TFormValue value;
    value.Type = static_cast<TValueType>(Below(kLastValueType + 1));
    // The text form refuses Null in a list. Past depth 4, lists and collections are replaced too,
    // which ends the recursion through Value and Property.
    if ((value.Type == TValueType::Null && inList) ||
        (depth > 4 && (value.Type == TValueType::List || value.Type == TValueType::Collection)))
      value.Type = TValueType::Nil;
    switch (value.Type) {
      case TValueType::Int8:
      case TValueType::Int16:
      case TValueType::Int32:
      case TValueType::Int64:
      case TValueType::Currency:
        value.Integer = Integer(value.Type);
        break;
      case TValueType::Extended:
      case TValueType::Single:
      case TValueType::Date:
      case TValueType::Double:
        value.Float = FloatBits(value.Type);
        break;
      case TValueType::String:
        value.Bytes = Bytes(255);
        break;
      case TValueType::LString:
      case TValueType::Binary:
        // A quarter of these may reach 600 bytes, to pass the 255-byte limit of a String. The
        // others are often short enough for Normalize to turn an LString into a String.
        value.Bytes = Bytes(Below(4) == 0 ? 600 : 40);
        break;
      case TValueType::Utf8String:
        value.Bytes = Utf8();
        break;
      case TValueType::WString:
        // Half of the wide strings are real UTF-16, the other half arbitrary bytes, which may hold
        // unpaired surrogates.
        value.Bytes = Below(2) == 0 ? Utf8ToWide(Utf8()) : Bytes(20) + Bytes(20);
        // A wide string is made of two-byte units, so an odd last byte is dropped.
        if (value.Bytes.size() % 2 != 0) value.Bytes.pop_back();
        break;
      case TValueType::Ident:
        value.Bytes = Ident();
        break;
      case TValueType::Set:
        for (int i = Below(4); i > 0; --i) value.Set.push_back(Ident());
        break;
      case TValueType::List:
        for (int i = Below(5); i > 0; --i) value.List.push_back(Value(depth + 1, true));
        break;
      case TValueType::Collection:
        for (int i = Below(4); i > 0; --i) {
          // The reference stays good while the item is filled, because nested values have item
          // lists of their own; only the next emplace_back on this list may move it.
          TFormItem& item = value.Items.emplace_back();
          item.Order.HasOrder = Below(2) == 0;
          item.Order.Type = Pick({TValueType::Int8, TValueType::Int16, TValueType::Int32});
          item.Order.Value = Integer(item.Order.Type);
          for (int j = Below(4); j > 0; --j) item.Properties.push_back(Property(depth + 1));
        }
        break;
      default:
        break;
    }
    return value;
  }

  // Each draw moves this state on, so adding or reordering a draw changes the form that every seed
  // stands for.
  std::mt19937_64 FRandom;
};

// Generate, encode, convert to text and back, decode, compare.
TEST(FormRoundTripTest, RandomFormsComeBackWithTheSameValues) {
  // The tree is encoded before it is normalized, so the conversion meets the original types and
  // widths. ASSERT stops at the first failing seed instead of reporting thousands.
  for (uint64_t seed = 1; seed <= 3000; ++seed) {
    TFormObject tree = TRandomForm(seed).Object(0);
    const TBytes form = WriteTree(tree);
    const std::string text = FormFileToText(form);
    const TBytes back = TextToFormFile(text);
    Normalize(tree);
    ASSERT_TRUE(ReadTree(back) == tree) << "seed " << seed << "\n" << text;
    // Once normalized, a form comes back byte for byte.
    ASSERT_EQ(FormFileToText(back), text) << "seed " << seed;
    // Compares bytes as well as values: the parser must choose the same encodings as a direct
    // write of the normalized tree.
    ASSERT_EQ(WriteTree(tree), back) << "seed " << seed;
  }
}

// The line breaks that TFormTextLineCount counts for a form, and those in
// the text that the writer writes for it.
struct TLineBreaks {
  int64_t Counted = 0;
  int64_t Written = 0;
};

// The form is read twice, once into the counter and once into the text writer, so both numbers
// come from the same bytes.
TLineBreaks LineBreaksOf(TByteSpan form) {
  TLineBreaks breaks;
  TFormTextLineCount count;
  ReadFormFile(form, count);
  breaks.Counted = count.LineBreaks();
  const std::string text = FormFileToText(form);
  // Each search resumes two characters on, behind the break just found.
  for (size_t at = 0; (at = text.find("\r\n", at)) != std::string::npos; at += 2) ++breaks.Written;
  return breaks;
}

// A writer told to view the bytes it is fed from leaves the long text and
// binary values where they are, and writes the same form file.
TEST(FormBinaryWriterTest, LongValuesOfTheFormReadAreViewsOfIt) {
  const size_t longest = TFormBinaryWriter::kViewedValue;
  TFormObject root;
  root.ClassName = "TForm1";
  root.Name = "Form1";
  auto add = [&](const char* name, TValueType type, std::string bytes) {
    TFormValue value;
    value.Type = type;
    value.Bytes = std::move(bytes);
    root.Properties.push_back({name, value});
  };
  // The sizes lie on both sides of the limit: a value of exactly kViewedValue bytes is viewed, one
  // byte less is copied.
  add("Picture", TValueType::Binary, std::string(3 * longest, 'p'));
  add("Short", TValueType::Binary, std::string(longest - 1, 's'));
  add("Text", TValueType::LString, std::string(longest, 't'));
  add("Wide", TValueType::WString, std::string(2 * longest, 'w'));
  const TBytes form = WriteTree(root);

  TFormBinaryWriter viewing;
  // Must come before the reading. The pieces then point into form, which therefore has to outlive
  // both the writer and the pieces.
  viewing.ViewValuesOf(form);
  ReadFormFile(form, viewing);
  TPiecedBytes pieces = viewing.TakePieces();
  size_t views = 0;
  for (const TByteSpan piece : pieces.Pieces()) {
    // A piece counts as a view when it begins inside the buffer of form; copied bytes lie in
    // memory of their own.
    if (piece.data() >= form.data() && piece.data() < form.data() + form.size()) ++views;
  }
  EXPECT_EQ(views, 3u) << "the picture, the text and the wide text";
  EXPECT_EQ(std::move(pieces).Join(), form);

  // Values that come from elsewhere are copied.
  TFormBinaryWriter elsewhere;
  elsewhere.ViewValuesOf(form);
  WalkFormTree(root, elsewhere);
  // The tree has its own copies of the strings, outside form, so no view splits the output and it
  // stays one piece.
  EXPECT_EQ(elsewhere.TakePieces().Pieces().size(), 1u);
}

TEST(FormTextLineCountTest, CountsTheLineBreaksTheWriterWrites) {
  std::vector<std::string> fixtures;
  // The extension of a name such as Form1.expected.dfm is also .dfm, so the cut forms are counted
  // too.
  for (const auto& entry : std::filesystem::directory_iterator(DataPath("forms")))
    if (entry.path().extension() == ".dfm") fixtures.push_back(entry.path().string());
  for (const char* name : {"Scalars", "Shapes", "Strings", "Bindings"})
    fixtures.push_back(DataPath(std::string("forms-extra/") + name + ".dfm"));
  for (const std::string& path : fixtures) {
    const TLineBreaks breaks = LineBreaksOf(ReadBytes(path));
    EXPECT_EQ(breaks.Counted, breaks.Written) << path;
  }
  // Random forms hold every shape: lists in lists, collections in lists,
  // items with and without an order, binary data of up to 600 bytes.
  for (uint64_t seed = 1; seed <= 1000; ++seed) {
    const TLineBreaks breaks = LineBreaksOf(WriteTree(TRandomForm(seed).Object(0)));
    ASSERT_EQ(breaks.Counted, breaks.Written) << "seed " << seed;
  }
}

}  // namespace
}  // namespace orv
