/*
 * Checks the counts taken from a run report and the summary line made of them, on reports filled
 * in by hand, so no conversion is run.
 */
#include "app/run_report.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

TEST(RunReportTest, CountsAndSummaryLines) {
  TRunReport report;
  // The form without bindings still counts as read, which makes 2 form files.
  report.FormFiles = {{"src/Form1.dfm", 3, true}, {"src/Form2.dfm", 0, false}};
  report.BindingsCollected = 3;
  // The flag marks a file left alone, so one entry falls into each count.
  report.LangFiles = {{"lang/En.lng", false, ""}, {"lang/De.lng", true, "already converted"}};
  EXPECT_EQ(report.LangFilesConverted(), 1u);
  EXPECT_EQ(report.FilesLeftAlone(), 1u);
  EXPECT_EQ(SummaryLine(report, false),
            "Converting complete: 2 form files read, 3 bindings collected, 1 language file converted, 1 file left "
            "alone");
  EXPECT_EQ(SummaryLine(report, true),
            "Dry run, nothing written: 2 form files read, 3 bindings collected, 1 language file to convert, 1 file "
            "to leave alone");

  // Zero takes the plural in all four counts.
  const TRunReport empty;
  EXPECT_EQ(SummaryLine(empty, false),
            "Converting complete: 0 form files read, 0 bindings collected, 0 language files converted, 0 files left "
            "alone");
}

}  // namespace
}  // namespace orv
