// Damaged binary form files and values the text form cannot keep: refused
// with EReadError, never a crash, never a silent change.

#include <gtest/gtest.h>

#include <string>

#include "formstream/form_binary_reader.h"
#include "formstream/form_binary_writer.h"
#include "formstream/form_stream.h"
#include "formstream/form_tree.h"
#include "test_support.h"

namespace orv {
namespace {

using test::DataPath;
using test::ReadBytes;

// Turns the outcome into one string, so that a test compares a whole message with one EXPECT_EQ
// and "no error" stands for a conversion that went through. Just EReadError is caught: an
// exception of another type leaves this function and fails the test that called it.
std::string ErrorOf(TByteSpan form) {
  try {
    FormFileToText(form);
  } catch (const EReadError& e) {
    return e.what();
  }
  return "no error";
}

// A form file around an object stream (starting after "TPF0").
TBytes FormFile(const std::string& stream) {
  // The name "TA" with its closing zero and the size that follows bring the header to 12 bytes.
  // "TPF0" takes offsets 12 to 15, so the object stream begins at offset 16, from which the
  // offsets in the expected messages are counted.
  TBytes file = {0xFF, 10, 0, 'T', 'A', 0, 0x30, 0x10};
  // The size covers "TPF0" as well as the stream and is stored low byte first: a stream of 6 bytes
  // gives 10, written as 0A 00 00 00.
  const auto size = static_cast<uint32_t>(stream.size() + 4);
  for (int i = 0; i < 4; ++i) file.push_back(static_cast<uint8_t>(size >> (8 * i)));
  for (char c : "TPF0" + stream) file.push_back(static_cast<uint8_t>(c));
  return file;
}

// An object "A: TA" with one property P whose value is the given bytes.
TBytes WithValue(const std::string& value) {
  // The literal is split because a hex escape takes every hex digit that follows: "\x01A" would be
  // one character. These 7 bytes fill offsets 16 to 22, so the type byte of the value is at offset
  // 23.
  return FormFile(std::string("\x02TA\x01"
                              "A\x01P",
                              7) +
                  value + '\0' + '\0' + '\0');
}

TEST(FormDamageTest, RefusesTheDamagedFixtures) {
  struct Case {
    const char* file;
    const char* message;
  };
  const Case cases[] = {
      {"Empty", "Invalid stream format"},
      {"TextForm", "Invalid stream format"},
      {"BadSignature", "Invalid stream format"},
      {"BadType", "Invalid stream format"},
      {"Truncated", "Invalid stream format: the stream ends inside a string (5 bytes needed, 1 left) at offset 30"},
      {"BadValue", "Invalid stream format: unknown value type 99 at offset 24"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ErrorOf(ReadBytes(DataPath(std::string("forms-extra/") + c.file + ".dfm"))), c.message) << c.file;
}

// Each proper prefix, from no bytes at all to one byte short, must be refused. The full length is
// left out because the whole form converts.
TEST(FormDamageTest, EveryTruncationIsRefused) {
  for (const char* file : {"forms-extra/Shapes.dfm", "forms-extra/Scalars.dfm", "forms/Form1.dfm"}) {
    const TBytes form = ReadBytes(DataPath(file));
    for (size_t length = 0; length < form.size(); ++length)
      EXPECT_NE(ErrorOf(TByteSpan(form).first(length)), "no error") << file << " cut to " << length;
  }
}

// Any byte changed: converted or refused with EReadError, and what converts
// reads back from its text.
TEST(FormDamageTest, EveryChangedByteIsReadSafely) {
  const TBytes form = ReadBytes(DataPath("forms-extra/Shapes.dfm"));
  for (size_t at = 0; at < form.size(); ++at) {
    // A value may equal the byte already there; the form is then undamaged and simply converts.
    for (int value : {0x00, 0x01, 0x07, 0x0E, 0x7F, 0xF2, 0xFF}) {
      TBytes damaged = form;
      damaged[at] = static_cast<uint8_t>(value);
      try {
        // The inner call may throw EReadError, which is an accepted outcome. If it gives a text,
        // that text must parse. The resulting bytes are not compared, since damage may change a
        // value and still leave a readable form.
        TextToFormFile(FormFileToText(damaged));
      } catch (const EReadError&) {
      }
    }
  }
}

TEST(FormDamageTest, SaysWhatAndWhere) {
  struct Case {
    const char* name;
    TBytes form;
    const char* message;
  };
  // Each byte 01 opens one more list. The object is the first level and the lists at offsets 23 to
  // 1021 are the next 999, so the list at offset 1022 is the first one past 1000 levels.
  std::string deepLists(100000, '\x01');
  // In the values built by WithValue, the bytes left include its three closing zeros: "abc" and
  // three zeros make 6. A wide string counts units of two bytes, so the length 0x7FFFFFFF needs
  // 4294967294 bytes, a product that must not overflow.
  const Case cases[] = {
      {"a long string longer than the file",
       WithValue(std::string("\x0C\xFF\xFF\xFF\xFF"
                             "abc",
                             8)),
       "the stream ends inside a string (4294967295 bytes needed, 6 left) at offset 28"},
      {"a wide string longer than the file",
       WithValue(std::string("\x12\xFF\xFF\xFF\x7F"
                             "ab",
                             7)),
       "the stream ends inside a wide string (4294967294 bytes needed, 5 left) at offset 28"},
      {"binary data longer than the file", WithValue(std::string("\x0A\x10\x00\x00\x00", 5)),
       "the stream ends inside binary data (16 bytes needed, 3 left) at offset 28"},
      {"nesting too deep", WithValue(deepLists), "objects and values nest deeper than 1000 levels at offset 1022"},
      {"an item without a list marker", WithValue(std::string("\x0E\x02\x05\x06", 4)),
       "a collection item does not begin with a list marker at offset 26"},
      {"a position that is no integer", FormFile(std::string("\xF2\x06\x01x\x02TA\x00\x00\x00", 10)),
       "the child position is not an integer (value type 6) at offset 17"},
      {"unknown object flags", FormFile(std::string("\xF8\x02TA\x00\x00\x00", 7)),
       "unknown object flags 8 at offset 16"},
      {"bytes after the form", FormFile(std::string("\x02TA\x00\x00\x00xyz", 9)),
       "3 bytes follow the end of the top object at offset 22"},
      {"no end of the resource name", {0xFF, 10, 0, 'T', 'A'}, "the resource name has no end at offset 5"},
  };
  for (const Case& c : cases) EXPECT_EQ(ErrorOf(c.form), std::string("Invalid stream format: ") + c.message) << c.name;
}

// These forms are well formed as binary, and the refusal comes when a value has to be put into
// text. The message therefore names the property or object instead of an offset.
TEST(FormDamageTest, RefusesWhatTheTextCannotKeep) {
  struct Case {
    const char* name;
    TBytes form;
    const char* message;
  };
  // The unnormal has exponent 3FFF but a clear top mantissa bit. In the broken UTF-8, C3 announces
  // a continuation byte and 28 is not one. The identifier true would come back from the text as
  // the Boolean, and the child prefix F5 carries flags 5, inherited (1) with inline (4).
  const Case cases[] = {
      {"NaN", WithValue(std::string("\x05\x00\x00\x00\x00\x00\x00\x00\xC0\xFF\x7F", 11)),
       "a floating-point value that is not a finite number (property P of A)"},
      {"an unnormal", WithValue(std::string("\x05\x00\x00\x00\x00\x00\x00\x00\x40\xFF\x3F", 11)),
       "a floating-point value that is not a finite number (property P of A)"},
      {"a double infinity", WithValue(std::string("\x15\x00\x00\x00\x00\x00\x00\xF0\x7F", 9)),
       "a floating-point value that is not a finite number (property P of A)"},
      {"broken UTF-8", WithValue(std::string("\x14\x02\x00\x00\x00\xC3\x28", 7)),
       "a UTF-8 string that is not UTF-8 (property P of A)"},
      {"an identifier that reads as True", WithValue(std::string("\x07\x04true", 6)),
       "the identifier value true (property P of A)"},
      {"a property name with a space",
       FormFile(std::string("\x02TA\x01"
                            "A\x03"
                            "a b\x08\x00\x00",
                            12)),
       "a property name 'a b' that is not an identifier (property a b of A)"},
      {"inherited and inline",
       FormFile(std::string("\x02TA\x01"
                            "A\x00\xF5\x02TB\x01"
                            "B\x00\x00\x00\x00",
                            15)),
       "an object both inherited and inline (A.B)"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ErrorOf(c.form), std::string("Invalid stream format: ") + c.message + " cannot be written as text")
        << c.name;
}

// Shapes that only a damaged form holds, which the text form refuses, must
// still come back from the binary writer as they were read.
TEST(FormDamageTest, OddShapesWrittenAsBinaryReadBackTheSame) {
  const std::pair<const char*, TBytes> cases[] = {
      // Without its prefix byte the zero length of the class would end the children.
      {"a child with an empty class name", FormFile(std::string("\x02TA\x01"
                                                                "A\x00\xF0\x00\x00\x00\x00\x00",
                                                                12))},
      {"a top object with an empty class name", FormFile(std::string("\x00\x00\x00\x00", 4))},
  };
  for (const auto& [name, form] : cases) {
    SCOPED_TRACE(name);
    TFormTreeBuilder read;
    ReadFormFile(form, read);
    // The same bytes are read twice, once into a tree and once straight into the writer, so the
    // writer gets the events of the reader and not those of a tree walk.
    TFormBinaryWriter writer;
    ReadFormFile(form, writer);
    const TBytes written = writer.Take();
    TFormTreeBuilder again;
    // A lost prefix byte would make the written form unreadable or differently shaped. The
    // assertion reports the first case as a failure and keeps the comparison below from using a
    // half-built tree.
    ASSERT_NO_THROW(ReadFormFile(written, again));
    EXPECT_TRUE(again.Root() == read.Root());
  }
}

}  // namespace
}  // namespace orv
