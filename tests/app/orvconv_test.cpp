// The command line program itself, run as a user runs it, through the shell.
// The Windows build runs orvconv.exe under Wine from ctest instead
// (cmake/orvconv-wine-test.cmake).

#ifndef _WIN32

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>

#include "langfile/lang_file.h"
#include "test_support.h"

namespace orv {
namespace {

namespace fs = std::filesystem;
using test::AsString;
using test::DataPath;
using test::ReadBytes;
using test::TTempDir;

struct TOutcome {
  int Status;
  std::string Out;
  std::string Err;
};

// Runs orvconv with Args (each quoted for the shell) in Dir; Env, when given,
// is put before the command as the shell's variable settings.
TOutcome RunOrvconv(const TTempDir& dir, const std::vector<std::string>& args, const std::string& env = "") {
  std::string command = env + " '" + ORVCONV_PATH + "'";
  for (const std::string& arg : args) command += " '" + arg + "'";
  command += " >'" + (dir / "out.txt") + "' 2>'" + (dir / "err.txt") + "'";
  const int status = std::system(command.c_str());
  TOutcome outcome{WIFEXITED(status) ? WEXITSTATUS(status) : -1, AsString(ReadBytes(dir / "out.txt")),
                   AsString(ReadBytes(dir / "err.txt"))};
  fs::remove(dir / "out.txt");
  fs::remove(dir / "err.txt");
  return outcome;
}

TEST(OrvconvTest, ConvertsAProjectAndReportsEachFile) {
  TTempDir dir;
  fs::create_directory(dir / "src");
  fs::create_directory(dir / "lang");
  fs::copy_file(DataPath("forms/Form1.dfm"), dir / "src/Form1.dfm");
  fs::copy_file(DataPath("lang/Example.lng"), dir / "lang/Example.lng");
  const std::vector<std::string> args = {"--source", dir / "src", "--lang", dir / "lang"};

  TOutcome dry = RunOrvconv(dir, {"--source", dir / "src", "--lang", dir / "lang", "--dry-run"});
  EXPECT_EQ(dry.Status, 0) << dry.Err;
  EXPECT_EQ(dry.Out, "form file " + (dir / "src") + "/Form1.dfm: 5 bindings\n" + "language file " + (dir / "lang") +
                         "/Example.lng: to be converted\n" +
                         "Dry run, nothing written: 1 form file read, 5 bindings collected, 1 language file to "
                         "convert, 0 files to leave alone\n");
  EXPECT_TRUE(ReadBytes(dir / "src/Form1.dfm") == ReadBytes(DataPath("forms/Form1.dfm")));

  TOutcome run = RunOrvconv(dir, args);
  EXPECT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(run.Err, "");
  EXPECT_NE(run.Out.find("Converting complete: 1 form file read, 5 bindings collected, 1 language file converted"),
            std::string::npos)
      << run.Out;
  EXPECT_TRUE(ReadBytes(dir / "src/Form1.dfm") == ReadBytes(DataPath("forms/Form1.expected.dfm")));

  TOutcome again = RunOrvconv(dir, args);
  EXPECT_EQ(again.Status, 0) << again.Err;
  EXPECT_NE(again.Out.find("/Example.lng: left alone ("), std::string::npos) << again.Out;
}

// The header carries the locale of the machine the run is made on.
TEST(OrvconvTest, GermanLocaleWritesGermanNamesInCodePage1252) {
  TTempDir dir;
  fs::create_directory(dir / "src");
  fs::create_directory(dir / "lang");
  fs::copy_file(DataPath("forms/Form1.dfm"), dir / "src/Form1.dfm");
  for (const char* name : {"Example.lng", "Order.lng", "Mixed.lng"})
    fs::copy_file(DataPath(std::string("lang/") + name), dir / (std::string("lang/") + name));

  TOutcome run = RunOrvconv(dir, {"--source", dir / "src", "--lang", dir / "lang"},
                            "env -u LC_ALL -u LC_TIME -u LC_CTYPE -u LC_NUMERIC -u LC_MONETARY LANG=de_DE.UTF-8");
  ASSERT_EQ(run.Status, 0) << run.Err;
  for (const char* name : {"Example.lng", "Order.lng", "Mixed.lng"}) {
    SCOPED_TRACE(name);
    TzLangFile file(dir / (std::string("lang/") + name));
    const TzLangHeader& header = file.Header();
    EXPECT_EQ(header.LongMonthNames[0], "Januar");
    EXPECT_EQ(header.LongMonthNames[2], "M\xE4rz");  // ä as the single byte of code page 1252
    EXPECT_EQ(header.LongDayNames[0], "Sonntag");
    EXPECT_EQ(header.DecimalSep, ',');
    EXPECT_EQ(header.ThousandSep, '.');
    EXPECT_EQ(header.ShortDateFmt, "dd.MM.yyyy");
    EXPECT_EQ(header.ShortTimeFmt, "hh:mm");  // 24-hour clock with leading zeros
  }
}

TEST(OrvconvTest, ExitStatuses) {
  TTempDir dir;
  fs::create_directory(dir / "src");
  fs::create_directory(dir / "lang");
  fs::copy_file(DataPath("forms/Form1.dfm"), dir / "src/Form1.dfm");

  TOutcome refused = RunOrvconv(dir, {"--source", dir / "src", "--lang", dir / "lang"});
  EXPECT_EQ(refused.Status, 1);
  EXPECT_EQ(refused.Out, "");
  EXPECT_TRUE(refused.Err.ends_with(".\n")) << refused.Err;
  EXPECT_TRUE(ReadBytes(dir / "src/Form1.dfm") == ReadBytes(DataPath("forms/Form1.dfm")));

  EXPECT_EQ(RunOrvconv(dir, {"--source", dir / "src"}).Status, 2);
  EXPECT_EQ(RunOrvconv(dir, {"--bogus"}).Status, 2);
  TOutcome version = RunOrvconv(dir, {"--version"});
  EXPECT_EQ(version.Status, 0);
  EXPECT_EQ(version.Out, std::string("orvconv ") + ORV_VERSION + "\n");
  EXPECT_EQ(RunOrvconv(dir, {"--help"}).Status, 0);
}

}  // namespace
}  // namespace orv

#endif  // !_WIN32
