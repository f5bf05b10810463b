// The command line program itself, run as a user runs it, through the shell.
// The Windows build runs orvconv.exe under Wine from ctest instead
// (cmake/orvconv-wine-test.cmake).

#ifndef _WIN32

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "langfile/lang_file.h"
#include "project.h"
#include "run_program.h"

namespace orv {
namespace {

using test::DataPath;
using test::ReadBytes;
using test::RunOrvconv;
using test::TOutcome;
using test::TProject;

// The three runs share one project on disk, so their order matters. The dry run has to leave the
// sources as they were, or the real run would have nothing to convert, and the last run needs the
// language file that the second one converted.
TEST(OrvconvTest, ConvertsAProjectAndReportsEachFile) {
  TProject project;
  project.AddForm("forms/Form1.dfm", "Form1.dfm");
  project.AddLang("lang/Example.lng", "Example.lng");
  const std::vector<std::string> args = {"--source", project.Source(), "--lang", project.Lang()};

  TOutcome dry = RunOrvconv({"--source", project.Source(), "--lang", project.Lang(), "--dry-run"});
  EXPECT_EQ(dry.Status, 0) << dry.Err;
  EXPECT_EQ(dry.Out, "form file " + project.Source() + "/Form1.dfm: 5 bindings\n" + "language file " + project.Lang() +
                         "/Example.lng: to be converted\n" +
                         "Dry run, nothing written: 1 form file read, 5 bindings collected, 1 language file to "
                         "convert, 0 files to leave alone\n");
  // Compared with the test data byte for byte: the dry run has counted 5 bindings in the form, yet
  // not changed it.
  EXPECT_TRUE(ReadBytes(project / "src/Form1.dfm") == ReadBytes(DataPath("forms/Form1.dfm")));

  TOutcome run = RunOrvconv(args);
  EXPECT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(run.Err, "");
  EXPECT_NE(run.Out.find("Converting complete: 1 form file read, 5 bindings collected, 1 language file converted"),
            std::string::npos)
      << run.Out;
  EXPECT_TRUE(ReadBytes(project / "src/Form1.dfm") == ReadBytes(DataPath("forms/Form1.expected.dfm")));

  // The same arguments once more. A language file that is already converted is reported and
  // skipped, and the status stays 0, so repeating a run does not count as a failure.
  TOutcome again = RunOrvconv(args);
  EXPECT_EQ(again.Status, 0) << again.Err;
  EXPECT_NE(again.Out.find("/Example.lng: left alone ("), std::string::npos) << again.Out;
}

// The header carries the locale of the machine the run is made on.
TEST(OrvconvTest, GermanLocaleWritesGermanNamesInCodePage1252) {
  TProject project;
  project.AddForm("forms/Form1.dfm", "Form1.dfm");
  for (const char* name : {"Example.lng", "Order.lng", "Mixed.lng"}) project.AddLang(std::string("lang/") + name, name);

  // LC_ALL and the single LC_ variables take precedence over LANG. They are removed from the
  // environment first, or a value set on the machine running the tests would decide the names and
  // separators instead of de_DE.
  TOutcome run = RunOrvconv({"--source", project.Source(), "--lang", project.Lang()},
                            "env -u LC_ALL -u LC_TIME -u LC_CTYPE -u LC_NUMERIC -u LC_MONETARY LANG=de_DE.UTF-8");
  // Stops here on failure, since the headers read below mean something only after a conversion
  // that succeeded.
  ASSERT_EQ(run.Status, 0) << run.Err;
  for (const char* name : {"Example.lng", "Order.lng", "Mixed.lng"}) {
    SCOPED_TRACE(name);
    TzLangFile file(project / (std::string("lang/") + name));
    const TzLangHeader& header = file.Header();
    // The name arrays count from 0: month 0 is January, month 2 March, and day 0 is Sunday, not
    // Monday.
    EXPECT_EQ(header.LongMonthNames[0], "Januar");
    EXPECT_EQ(header.LongMonthNames[2], "M\xE4rz");  // ä as the single byte of code page 1252
    EXPECT_EQ(header.LongDayNames[0], "Sonntag");
    EXPECT_EQ(header.DecimalSep, ',');
    EXPECT_EQ(header.ThousandSep, '.');
    EXPECT_EQ(header.ShortDateFmt, "dd.MM.yyyy");
    EXPECT_EQ(header.ShortTimeFmt, "hh:mm");  // 24-hour clock with leading zeros
  }
}

// Status 1 stands for a run that was started and could not be done, 2 for a command line that is
// itself wrong, and 0 also covers the options that just print something.
TEST(OrvconvTest, ExitStatuses) {
  TProject project;
  project.AddForm("forms/Form1.dfm", "Form1.dfm");

  // No language file was added to this project. The run is refused with the message on the error
  // stream alone, and the form must come through unchanged although it could have been converted.
  TOutcome refused = RunOrvconv({"--source", project.Source(), "--lang", project.Lang()});
  EXPECT_EQ(refused.Status, 1);
  EXPECT_EQ(refused.Out, "");
  EXPECT_TRUE(refused.Err.ends_with(".\n")) << refused.Err;
  EXPECT_TRUE(ReadBytes(project / "src/Form1.dfm") == ReadBytes(DataPath("forms/Form1.dfm")));

  // Here --lang is missing, and below an option is unknown; both give 2.
  EXPECT_EQ(RunOrvconv({"--source", project.Source()}).Status, 2);
  EXPECT_EQ(RunOrvconv({"--bogus"}).Status, 2);
  TOutcome version = RunOrvconv({"--version"});
  EXPECT_EQ(version.Status, 0);
  EXPECT_EQ(version.Out, std::string("orvconv ") + ORV_VERSION + "\n");
  EXPECT_EQ(RunOrvconv({"--help"}).Status, 0);
}

}  // namespace
}  // namespace orv

#endif  // !_WIN32
