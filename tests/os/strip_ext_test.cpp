/*
 * Checks that StripExt cuts at the first dot of the whole string, directories included, and
 * returns a name without a dot unchanged.
 */
#include "os/strip_ext.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

TEST(StripExtTest, CutsBeforeTheFirstDot) {
  const struct {
    const char* Name;
    const char* Expected;
  } cases[] = {
      {"Form1.dfm", "Form1"},           {"Form1.old.dfm", "Form1"}, {"Form1", "Form1"}, {".dfm", ""}, {"", ""},
      {"/my.project/Form1.dfm", "/my"},
  };
  for (const auto& c : cases) EXPECT_EQ(StripExt(c.Name), c.Expected) << c.Name;
}

}  // namespace
}  // namespace orv
