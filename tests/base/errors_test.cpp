#include "base/errors.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

TEST(ErrorsTest, PlatformMessagesReadAsThePlatformWritesThem) {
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
      {"integer", EConvertError::InvalidInteger("12x").Message(), "'12x' is not a valid integer value"},
      {"index", EListError(3).Message(), "List index out of bounds (3)"},
      {"negative index", EListError(-1).Message(), "List index out of bounds (-1)"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.message, c.expected) << c.name;
}

TEST(ErrorsTest, EveryPlatformErrorIsAnException) {
  EXPECT_THROW(throw EListError(0), Exception);
  EXPECT_THROW(throw EFCreateError("x"), Exception);
  EXPECT_THROW(CheckListIndex(2, 2), EListError);
  EXPECT_THROW(CheckListIndex(-1, 2), EListError);
  EXPECT_NO_THROW(CheckListIndex(1, 2));
}

}  // namespace
}  // namespace orv
