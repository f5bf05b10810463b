/*
 * Pins down two path helpers by tables of input and result: StripExt cuts at the first dot of the
 * whole string, and ExtractFileName keeps what follows the last slash.
 */
#include "formpass/strip_ext.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

// Dots in directories count too, so "/my.project/Form1.dfm" gives "/my".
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

TEST(StripExtTest, FileNamePart) {
  const struct {
    const char* FileName;
    const char* Expected;
  } cases[] = {
      {"/my.project/forms/Form1.dfm", "Form1.dfm"},
      {"Form1.dfm", "Form1.dfm"},
      {"/forms/", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ExtractFileName(c.FileName), c.Expected) << c.FileName;
}

}  // namespace
}  // namespace orv
