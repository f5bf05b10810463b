/*
 * Checks the wording of the error types and how a message is put together from file, place and
 * detail. The tables hold finished errors next to the text expected of them. Two helpers attach a
 * file or a place to an error the way a caller does after catching one. The last test makes sure
 * that handlers for the base type catch the derived errors, and checks the bounds of the list
 * index.
 */
#include "base/errors.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

TEST(ErrorsTest, PlatformMessagesReadAsThePlatformWritesThem) {
  // The messages are taken when the table is built, so errors of different types fit into one
  // table of strings. An empty reason gives the same text as no reason, without a trailing colon.
  struct Case {
    const char* name;
    std::string message;
    const char* expected;
  } cases[] = {
      {"open", EFOpenError("C:\\a.dfm").Message(), "Cannot open file C:\\a.dfm"},
      {"create", EFCreateError("/x/english.lng").Message(), "Cannot create file /x/english.lng"},
      {"stream", EReadError().Message(), "Invalid stream format"},
      {"write", EWriteError().Message(), "Stream write error"},
      // With the reason after the platform's text.
      {"open, with why", EFOpenError("/x/a.dfm", "No such file or directory").Message(),
       "Cannot open file /x/a.dfm: No such file or directory"},
      {"create, with why", EFCreateError("L/En.lng", "it is read-only").Message(),
       "Cannot create file L/En.lng: it is read-only"},
      {"create, no why", EFCreateError("L/En.lng", "").Message(), "Cannot create file L/En.lng"},
      {"write, with file and why", EWriteError("L/En.lng", "No space left on device").Message(),
       "Stream write error: L/En.lng: No space left on device"},
      {"read, with file and why", EReadError::CannotRead("/x/a.dfm", "Input/output error").Message(),
       "Cannot read file /x/a.dfm: Input/output error"},
      {"integer", EConvertError::InvalidInteger("12x").Message(), "'12x' is not a valid integer value"},
      {"index", EListError(3).Message(), "List index out of bounds (3)"},
      {"negative index", EListError(-1).Message(), "List index out of bounds (-1)"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.message, c.expected) << c.name;
}

// Takes and returns the base type by value. A derived error passed in is cut down to its Exception
// part, so the message has to come from what the base holds and not from an override.
Exception Named(Exception error, const std::string& fileName, bool placeInFile) {
  error.SetFile(fileName, placeInFile);
  return error;
}

// Sets the place alone. Whether it shows in the message depends on the file and on the flag given
// to SetFile.
Exception Placed(Exception error, int32_t line, int32_t column) {
  error.SetPlace(line, column);
  return error;
}

// The file and the place are fields; the message is made of them, the file
// named by the raiser in its own words or put before the detail by the
// caller that knows it, never twice.
TEST(ErrorsTest, TheMessageIsMadeOfTheFields) {
  // The place appears in the message just when a file is named and the flag says the place is in
  // that file: "a.dfm:3:4: bad item". It makes no difference whether file or place is set first.
  // Once a file is named, by a caller or by the raiser, a later SetFile changes nothing, so
  // "b.dfm" does not replace "a.dfm".
  struct Case {
    const char* name;
    Exception error;
    std::string message;
    std::string fileName;
    std::string detail;
    bool placeInFile = false;  // the message shows the place as one in the file
  } cases[] = {
      {"no file", Exception("Not a right Collecltion object"), "Not a right Collecltion object", "",
       "Not a right Collecltion object"},
      {"a place without a file", Placed(Exception("bad item"), 3, 4), "bad item", "", "bad item"},
      {"file named", Named(Exception("bad item"), "a.dfm", false), "a.dfm: bad item", "a.dfm", "bad item"},
      {"place in another text", Named(Placed(Exception("bad item"), 3, 4), "a.dfm", false), "a.dfm: bad item", "a.dfm",
       "bad item"},
      {"place in the file", Named(Placed(Exception("bad item"), 3, 4), "a.dfm", true), "a.dfm:3:4: bad item", "a.dfm",
       "bad item", true},
      {"place in the file, given after it", Placed(Named(Exception("bad item"), "a.dfm", true), 3, 4),
       "a.dfm:3:4: bad item", "a.dfm", "bad item", true},
      {"named once", Named(Named(Exception("bad item"), "a.dfm", false), "b.dfm", false), "a.dfm: bad item", "a.dfm",
       "bad item"},
      {"named by the raiser", Named(EFOpenError("a.dfm", "it is a directory"), "A.DFM", false),
       "Cannot open file a.dfm: it is a directory", "a.dfm", "it is a directory"},
      {"named by the raiser in its own words", Named(EReadError("a.lng", "x", "The pool of a.lng is cut"), "b", false),
       "The pool of a.lng is cut", "a.lng", "x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.error.Message(), c.message);
    // what() has to follow the fields too, since handlers for standard exceptions see nothing
    // else.
    EXPECT_STREQ(c.error.what(), c.message.c_str());
    EXPECT_EQ(c.error.FileName(), c.fileName);
    EXPECT_EQ(c.error.Detail(), c.detail);
    EXPECT_EQ(c.error.PlaceInFile(), c.placeInFile);
  }
}

TEST(ErrorsTest, EveryPlatformErrorIsAnException) {
  EXPECT_THROW(throw EListError(0), Exception);
  EXPECT_THROW(throw EFCreateError("x"), Exception);
  // Valid indexes run from 0 to count - 1, so with a count of 2 the index 2 is already out of
  // bounds and 1 is the last good one.
  EXPECT_THROW(CheckListIndex(2, 2), EListError);
  EXPECT_THROW(CheckListIndex(-1, 2), EListError);
  EXPECT_NO_THROW(CheckListIndex(1, 2));
}

}  // namespace
}  // namespace orv
