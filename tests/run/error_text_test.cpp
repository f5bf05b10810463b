/*
 * Checks how error messages are worded for the user. One test feeds plain strings to
 * ErrorMessageText and looks at the closing stop. The others pass an exception through
 * NameFileInError as an exception_ptr, rethrow the result, and compare its text, its class and the
 * file name it carries.
 */
#include "run/error_text.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "base/errors.h"
#include "formstream/form_text_parser.h"

namespace orv {
namespace {

// The last character alone decides, by its code against '.', which is 46: 'g' (103) and '/' (47)
// gain a stop, while ')' (41), ',' (44) and a blank (32) do not. The byte 0xfc must be compared as
// 252; as a signed char it would be -4 and gain none.
TEST(ErrorMessageTextTest, AppendsAStopAfterCharactersAboveIt) {
  struct Case {
    const char* name;
    std::string message;
    std::string text;
  } cases[] = {
      {"letter", "Cannot create file /x/Old.lng", "Cannot create file /x/Old.lng."},
      {"stop already", "Invalid stream format.", "Invalid stream format."},
      {"empty", "", ""},
      {"closing parenthesis", "value (3)", "value (3)"},  // ')' lies below '.'
      {"quote", "'x' is not a valid integer value", "'x' is not a valid integer value."},
      {"slash", "a/", "a/."},  // '/' is the code after '.'
      {"comma", "a,", "a,"},
      {"blank", "a ", "a "},
      {"ANSI letter", "M\xfc", "M\xfc."},  // codes above 127 count as above '.'
  };
  for (const Case& c : cases) EXPECT_EQ(ErrorMessageText(c.message), c.text) << c.name;
}

// Takes and returns a plain Exception by value, so an object of a derived class passed here would
// lose its class.
Exception WithPlace(Exception error, int32_t line, int32_t column) {
  error.SetPlace(line, column);
  return error;
}

// The message of Error once the file it concerns is named.
std::string NamedMessage(std::exception_ptr error, const std::string& fileName, bool placeInFile) {
  try {
    std::rethrow_exception(NameFileInError(std::move(error), fileName, placeInFile));
  } catch (const std::exception& e) {
    // The return value copies the text before the handler ends, since what() points into the
    // exception.
    return e.what();
  }
}

TEST(FileErrorMessageTest, NamesTheFileOnce) {
  struct TFailedFile {
    std::string Name;
    // True when line and column count in the file itself: the place 2, 18 then joins the name as
    // "src/A.dfm:2:18:". When false, it stays in the words of the message.
    bool TextIsFile;
  };
  const TFailedFile binary{"src/A.dfm", false};
  const TFailedFile text{"src/A.dfm", true};
  // Differs from the "l/en.lng" of the errors below only in case, which must still count as the
  // same file, so no second name is put in front.
  const TFailedFile lang{"L/En.lng", false};
  const EParserError syntax(2, 18, "unterminated string");
  struct Case {
    const char* name;
    // Refers to the locals above, which must outlive the table.
    const TFailedFile& file;
    std::exception_ptr error;
    std::string message;
  } cases[] = {
      {"platform text with a detail", binary,
       std::make_exception_ptr(EReadError("Invalid stream format: unknown value type 99 at offset 24")),
       "src/A.dfm: Invalid stream format: unknown value type 99 at offset 24"},
      {"platform text alone", binary, std::make_exception_ptr(EReadError()), "src/A.dfm: Invalid stream format"},
      {"syntax error in a form text", text, std::make_exception_ptr(syntax),
       "src/A.dfm:2:18: Syntax error: unterminated string"},
      // The text of a binary form is the program's, not the file's.
      {"syntax error in the text of a binary form", binary, std::make_exception_ptr(syntax),
       "src/A.dfm: Syntax error at line 2, column 18: unterminated string"},
      {"fault at a place of a form text", text,
       std::make_exception_ptr(WithPlace(Exception("Not a right Collecltion object"), 6, 7)),
       "src/A.dfm:6:7: Not a right Collecltion object"},
      {"no place known", text, std::make_exception_ptr(Exception("Not a right Collecltion object")),
       "src/A.dfm: Not a right Collecltion object"},
      {"the file named already", binary, std::make_exception_ptr(EFOpenError("src/A.dfm", "it is not a regular file")),
       "Cannot open file src/A.dfm: it is not a regular file"},
      // A language file is read under the name the model gives it.
      {"the file named already, by its other name", lang,
       std::make_exception_ptr(EFCreateError("l/en.lng", "it is read-only")),
       "Cannot create file l/en.lng: it is read-only"},
      {"a damaged file, named by its reader", lang,
       std::make_exception_ptr(
           EReadError("l/en.lng", "the string pool is empty", "The string pool of l/en.lng is empty")),
       "The string pool of l/en.lng is empty"},
      {"an error of the standard library", binary, std::make_exception_ptr(std::runtime_error("bad")),
       "src/A.dfm: bad"},
  };
  for (const Case& c : cases) EXPECT_EQ(NamedMessage(c.error, c.file.Name, c.file.TextIsFile), c.message) << c.name;
}

// The error keeps its class, so that a caller can still tell a read error
// from a write error.
TEST(FileErrorMessageTest, NamingKeepsTheClass) {
  std::exception_ptr named;
  try {
    throw EWriteError();
  } catch (...) {
    // Must be called inside the handler, as current_exception() is null outside one.
    named = NameFileInError(std::current_exception(), "L/En.lng", false);
  }
  try {
    std::rethrow_exception(named);
  } catch (const EWriteError& e) {
    EXPECT_EQ(e.Message(), "L/En.lng: Stream write error");
    // The name is kept as a field too, not only as a prefix of the message.
    EXPECT_EQ(e.FileName(), "L/En.lng");
  } catch (...) {
    ADD_FAILURE() << "another class";
  }
}

}  // namespace
}  // namespace orv
