#include "cli/command_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "cli/lang_dump.h"
#include "formstream/form_stream.h"
#include "winlocale/code_page.h"
#include "base/errors.h"
#include "test_support.h"

namespace orv {
namespace {

// The source directories as a call is noted: each followed by a space.
std::string Joined(const std::vector<std::string>& dirs) {
  std::string text;
  for (const std::string& dir : dirs) text += dir + " ";
  return text;
}

// Stands in for the run: records how it was called and answers with a fixed
// report, or raises.
class TStandInRun : public TRunner {
 public:
  TRunReport Check(const std::vector<std::string>& sourceDirs, const std::string& langDir) override {
    Calls.push_back("check " + Joined(sourceDirs) + langDir + (Recursive() ? " (recursive)" : ""));
    return Answer();
  }
  TRunReport Run(const std::vector<std::string>& sourceDirs, const std::string& langDir, TRunObserver*) override {
    Calls.push_back("run " + Joined(sourceDirs) + langDir + (Recursive() ? " (recursive)" : ""));
    return Answer();
  }

  std::vector<std::string> Calls;
  std::string Failure;
  TRunReport Report;

 private:
  TRunReport Answer() const {
    if (!Failure.empty()) throw Exception(Failure);
    if (Strict() && Report.Warnings.WarningCount() > 0)
      throw EWarningsFound(std::make_shared<const TRunReport>(Report));
    return Report;
  }
};

TRunReport SampleReport() {
  TRunReport report;
  report.FormFiles = {{"src/Form1.dfm", 3, true}, {"src/Plain.dfm", 0, false}, {"src/One.dfm", 1, true}};
  report.LangFiles = {{"lng/English.lng", false, {}},
                      {"lng/New.lng", true, "lng/New.lng is already in the 2.00 layout"}};
  report.BindingsCollected = 4;
  return report;
}

struct TResult {
  int Status;
  std::string Out;
  std::string Err;
};

// Runs Args with Input as standard input.
TResult Invoke(TStandInRun& run, const std::vector<std::string>& args, const std::string& input = "") {
  std::istringstream in(input);
  std::ostringstream out, err;
  const int status = RunCommandLine(args, run, in, out, err);
  return {status, out.str(), err.str()};
}

TEST(CommandLineTest, RunPrintsALinePerFileAndTheSummary) {
  TStandInRun run;
  run.Report = SampleReport();
  const TResult result = Invoke(run, {"--source", "src", "--lang", "lng"});
  EXPECT_EQ(result.Status, kExitSuccess);
  EXPECT_EQ(run.Calls, std::vector<std::string>{"run src lng"});
  EXPECT_EQ(result.Out,
            "form file src/Form1.dfm: 3 bindings\n"
            "form file src/Plain.dfm: 0 bindings, no LangProps property: left as it is\n"
            "form file src/One.dfm: 1 binding\n"
            "language file lng/English.lng: converted\n"
            "language file lng/New.lng: left alone (lng/New.lng is already in the 2.00 layout)\n"
            "Converting complete: 3 form files read, 4 bindings collected, 1 language file converted, "
            "1 file left alone\n");
  EXPECT_EQ(result.Err, "");
}

// The sample report with a binding of src/One.dfm to a component that is
// not in its form.
TRunReport ReportWithAWarning() {
  TRunReport report = SampleReport();
  report.FormFiles[2].Entries = std::make_shared<const TFormBindings>(TBindingList{{"One.lbGone.Caption", 7}});
  report.Warnings.Places = {{}, {}, {}};
  report.Warnings.MissingComponents = {{TBindingRef{2, 0}, -1}};
  report.Warnings.Counts[static_cast<size_t>(TWarningKind::ComponentNotInForm)] = 1;
  return report;
}

// The warnings come after the lines of the files, grouped by kind, and the
// summary counts them; --strict makes them faults: the report is printed
// as a dry run's, since nothing was written, and the run fails.
TEST(CommandLineTest, WarningsAndStrict) {
  const std::string warning =
      "Component not in the form: 1 warning\n"
      "  src/One.dfm: One.lbGone.Caption: identifier 7: the form has no component lbGone\n";
  TStandInRun run;
  run.Report = ReportWithAWarning();
  TResult result = Invoke(run, {"--source", "src", "--lang", "lng"});
  EXPECT_EQ(result.Status, kExitSuccess);
  EXPECT_EQ(result.Out,
            "form file src/Form1.dfm: 3 bindings\n"
            "form file src/Plain.dfm: 0 bindings, no LangProps property: left as it is\n"
            "form file src/One.dfm: 1 binding\n"
            "language file lng/English.lng: converted\n"
            "language file lng/New.lng: left alone (lng/New.lng is already in the 2.00 layout)\n" +
                warning +
                "Converting complete: 3 form files read, 4 bindings collected, 1 language file converted, "
                "1 file left alone, 1 warning\n");
  EXPECT_FALSE(run.Strict());

  for (const char* dry : {"", "-n"}) {
    TStandInRun strict;
    strict.Report = ReportWithAWarning();
    std::vector<std::string> args = {"--strict", "--source", "src", "--lang", "lng"};
    if (*dry) args.push_back(dry);
    result = Invoke(strict, args);
    EXPECT_TRUE(strict.Strict());
    EXPECT_EQ(result.Status, kExitRunFailed) << dry;
    EXPECT_NE(result.Out.find("language file lng/English.lng: to be converted\n"), std::string::npos) << result.Out;
    EXPECT_TRUE(result.Out.ends_with(warning +
                                     "Dry run, nothing written: 3 form files read, 4 bindings collected, 1 language "
                                     "file to convert, 1 file to leave alone, 1 warning\n"))
        << result.Out;
    EXPECT_EQ(result.Err, "orvconv: 1 warning found, which --strict makes faults: nothing was written.\n");
  }

  // Without warnings --strict changes nothing.
  TStandInRun clean;
  clean.Report = SampleReport();
  result = Invoke(clean, {"--strict", "--source", "src", "--lang", "lng"});
  EXPECT_EQ(result.Status, kExitSuccess);
  EXPECT_EQ(result.Err, "");
}

// A file already in the 2.00 layout that receives bindings says how many.
TEST(CommandLineTest, PrintsTheBindingsAddedToAFile) {
  for (const bool dryRun : {false, true}) {
    TStandInRun run;
    run.Report.LangFiles = {{"lng/Done.lng", false, {}, 3}};
    std::vector<std::string> args = {"--source", "src", "--lang", "lng"};
    if (dryRun) args.push_back("--dry-run");
    const TResult result = Invoke(run, args);
    EXPECT_EQ(result.Status, kExitSuccess);
    EXPECT_NE(result.Out.find(dryRun ? "language file lng/Done.lng: 3 bindings to be added\n"
                                     : "language file lng/Done.lng: 3 bindings added\n"),
              std::string::npos)
        << result.Out;
  }
}

TEST(CommandLineTest, BackupDirectoryReachesTheRunAndEachCopyIsShown) {
  TStandInRun run;
  run.Report = SampleReport();
  run.Report.Backups = {{"src/Form1.dfm", "bak/Form1.dfm", true}, {"lng/English.lng", "bak/English.lng", false}};
  const TResult result = Invoke(run, {"--source", "src", "--lang", "lng", "--backup", "bak"});
  EXPECT_EQ(result.Status, kExitSuccess);
  EXPECT_EQ(run.BackupDir(), "bak");
  EXPECT_EQ(result.Out.rfind("backup of src/Form1.dfm: bak/Form1.dfm\n"
                             "backup of lng/English.lng: bak/English.lng (already there)\n"
                             "form file src/Form1.dfm: 3 bindings\n",
                             0),
            0u)
      << result.Out;

  TStandInRun plain;
  EXPECT_EQ(Invoke(plain, {"--source", "src", "--lang", "lng"}).Status, kExitSuccess);
  EXPECT_EQ(plain.BackupDir(), "");

  // --backup-dir, and --backup as the same, never an abbreviation of it.
  const std::vector<std::vector<std::string>> spellings = {
      {"--backup-dir", "bak"}, {"--backup-dir=bak"}, {"--backup-d", "bak"}, {"--backup", "bak"}, {"--backup=bak"}};
  for (const std::vector<std::string>& backup : spellings) {
    TStandInRun named;
    std::vector<std::string> args = {"--source", "src", "--lang", "lng"};
    args.insert(args.end(), backup.begin(), backup.end());
    EXPECT_EQ(Invoke(named, args).Status, kExitSuccess) << backup[0];
    EXPECT_EQ(named.BackupDir(), "bak") << backup[0];
  }
}

TEST(CommandLineTest, DryRunChecksAlone) {
  TStandInRun run;
  run.Report = SampleReport();
  const TResult result = Invoke(run, {"--dry-run", "--source=src", "--lang=lng"});
  EXPECT_EQ(result.Status, kExitSuccess);
  EXPECT_EQ(run.Calls, std::vector<std::string>{"check src lng"});
  EXPECT_NE(result.Out.find("language file lng/English.lng: to be converted\n"), std::string::npos);
  EXPECT_NE(result.Out.find("language file lng/New.lng: to be left alone ("), std::string::npos);
  EXPECT_NE(result.Out.find("Dry run, nothing written: 3 form files read, 4 bindings collected, 1 language file "
                            "to convert, 1 file to leave alone\n"),
            std::string::npos);
}

TEST(CommandLineTest, FailurePrintsTheWindowsMessageText) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
  } cases[] = {
      {"run", {"--source", "s", "--lang", "l"}},
      {"dry run", {"--source", "s", "--lang", "l", "--dry-run"}},
  };
  for (const Case& c : cases) {
    TStandInRun run;
    run.Failure = "Cannot create file l/Old.lng";
    const TResult result = Invoke(run, c.args);
    EXPECT_EQ(result.Status, kExitRunFailed) << c.name;
    EXPECT_EQ(result.Out, "") << c.name;
    EXPECT_EQ(result.Err, "orvconv: Cannot create file l/Old.lng.\n") << c.name;
  }
}

// A name with an escape sequence in it would act on the terminal: every
// line and message shows its control characters escaped.
TEST(CommandLineTest, ControlCharactersInNamesAreShownEscaped) {
  TStandInRun run;
  run.Report.FormFiles = {{"src/Yy\033[8mHidden.dfm", 0, false}};
  run.Report.LangFiles = {{"lng/\r\nEn.lng", true, "lng/\r\nEn.lng is already in the 2.00 layout"}};
  run.Report.TemporariesRemoved = {"lng/.\a.lng.orv-a1B2c3"};
  const TResult shown = Invoke(run, {"--source", "src", "--lang", "lng"});
  EXPECT_EQ(shown.Status, 0);
  EXPECT_NE(shown.Out.find("removed lng/.\\a.lng.orv-a1B2c3, a temporary"), std::string::npos) << shown.Out;
  EXPECT_NE(shown.Out.find("form file src/Yy\\033[8mHidden.dfm: 0 bindings"), std::string::npos) << shown.Out;
  EXPECT_NE(shown.Out.find("language file lng/\\r\\nEn.lng: left alone (lng/\\r\\nEn.lng is already"),
            std::string::npos)
      << shown.Out;

  run.Failure = "src/Yy\033[8mHidden.dfm: Invalid stream format";
  const TResult failed = Invoke(run, {"--source", "src", "--lang", "lng"});
  EXPECT_EQ(failed.Err, "orvconv: src/Yy\\033[8mHidden.dfm: Invalid stream format.\n");
  const TResult usage = Invoke(run, {"--source", "s", "--lang", "l", "\033]0;title\a"});
  EXPECT_EQ(usage.Err.substr(0, usage.Err.find('\n')), "orvconv: unknown argument '\\033]0;title\\a'");
}

TEST(CommandLineTest, UsageErrors) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* error;
  } cases[] = {
      {"nothing", {}, "--source is missing"},
      {"no language directory", {"--source", "s"}, "--lang is missing"},
      {"no source directory", {"--lang", "l"}, "--source is missing"},
      {"value missing", {"--lang", "l", "--source"}, "--source needs a directory"},
      {"empty value", {"--source=", "--lang", "l"}, "--source needs a directory"},
      {"empty value apart", {"--source", "s", "--lang", ""}, "--lang needs a directory"},
      {"language directory twice", {"--source", "s", "--lang", "a", "--lang", "b"}, "--lang is given twice"},
      {"unknown", {"--source", "s", "--lang", "l", "--force"}, "unknown argument '--force'"},
      {"stray word", {"s", "l"}, "unknown argument 's'"},
      {"value on a flag", {"--dry-run=yes", "--source", "s", "--lang", "l"}, "unknown argument '--dry-run=yes'"},
      {"backup without a directory", {"--source", "s", "--lang", "l", "--backup"}, "--backup needs a directory"},
      {"backup twice", {"--backup=a", "--source", "s", "--lang", "l", "--backup", "b"}, "--backup is given twice"},
      {"unknown short option", {"--source", "s", "--lang", "l", "-x"}, "unknown argument '-x'"},
      {"unknown short option in a group", {"-nx", "--source", "s", "--lang", "l"}, "unknown argument '-x'"},
      {"abbreviation of nothing", {"--sources", "s", "--lang", "l"}, "unknown argument '--sources'"},
      {"operand after --", {"--source", "s", "--", "--lang", "l"}, "unknown argument '--lang'"},
      {"value on a short flag", {"-q=1", "--source", "s", "--lang", "l"}, "unknown argument '-='"},
      {"ambiguous abbreviation",
       {"--source", "s", "--lang", "l", "--ba", "b"},
       "option '--ba' is ambiguous: --backup-dir, --backup"},
      {"backup-dir without a directory",
       {"--source", "s", "--lang", "l", "--backup-dir"},
       "--backup-dir needs a directory"},
      {"backup-dir and backup",
       {"--backup-dir", "a", "--source", "s", "--lang", "l", "--backup=b"},
       "--backup is given twice"},
      {"dump without a file", {"dump", "--json"}, "dump needs a file"},
      {"dump of two files", {"dump", "a.lng", "b.lng"}, "too many files for dump"},
      {"dump with an unknown option", {"dump", "a.lng", "--xml"}, "unknown argument '--xml' for dump"},
      {"form2text without a file", {"form2text"}, "form2text needs a file"},
      {"form2text with three files", {"form2text", "a", "b", "c"}, "too many files for form2text"},
      {"text2form with --json", {"text2form", "a", "--json"}, "unknown argument '--json' for text2form"},
      {"help of no such command", {"help", "convert"}, "unknown command 'convert'"},
      {"help of two commands", {"help", "dump", "form2text"}, "too many commands for help"},
      {"help with an option", {"help", "--json"}, "unknown argument '--json' for help"},
  };
  for (const Case& c : cases) {
    TStandInRun run;
    const TResult result = Invoke(run, c.args);
    EXPECT_EQ(result.Status, kExitUsage) << c.name;
    EXPECT_TRUE(run.Calls.empty()) << c.name;
    EXPECT_EQ(result.Out, "") << c.name;
    EXPECT_EQ(result.Err, std::string("orvconv: ") + c.error + "\nTry 'orvconv --help' for more information.\n")
        << c.name;
  }
}

TEST(CommandLineTest, HelpAndVersion) {
  TStandInRun run;
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--help"}, {"-h"}, {"--he"}, {"help"}, {"help", "help"}, {"--source", "s", "--help"}}) {
    TResult help = Invoke(run, args);
    EXPECT_EQ(help.Status, kExitSuccess) << args[0];
    // The synopsis as help2man reads it, and the exit statuses.
    EXPECT_EQ(help.Out.rfind("Usage: orvconv --source DIR --lang DIR [OPTION]...\n"
                             "  or:  orvconv dump [--json] FILE\n"
                             "  or:  orvconv form2text FILE [OUT]\n"
                             "  or:  orvconv text2form FILE [OUT]\n"
                             "  or:  orvconv help [COMMAND]\n"
                             "Upgrades a project",
                             0),
              0u)
        << help.Out;
    EXPECT_TRUE(
        help.Out.ends_with("Exit status:\n"
                           "  0  success\n"
                           "  1  the run or the command failed, with nothing written, or a write error\n"
                           "  2  a usage error\n"
                           "  3  the run wrote every file, but its report could not be written\n"
                           "A run that Ctrl+C, SIGTERM or SIGHUP stopped ends by that signal after its\n"
                           "message, with every file as it was or, once its renames had begun, with\n"
                           "every file written.\n"))
        << help.Out;
  }
  for (const char* option : {"--version", "-V"}) {
    TResult version = Invoke(run, {option});
    EXPECT_EQ(version.Status, kExitSuccess) << option;
    // GNU's layout: the version line, then the copyright and the licence.
    EXPECT_EQ(version.Out, std::string("orvconv (ORV convertor) ") + ORV_VERSION +
                               "\n"
                               "Copyright (C) 2026 The ORV convertor developers\n"
                               "License MIT: <https://spdx.org/licenses/MIT.html>\n"
                               "This is free software: you are free to change and redistribute it.\n"
                               "There is NO WARRANTY, to the extent permitted by law.\n")
        << option;
  }
  EXPECT_TRUE(run.Calls.empty());
}

TEST(CommandLineTest, HelpOfEachCommand) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* usage;
  } cases[] = {
      {"help dump", {"help", "dump"}, "Usage: orvconv dump [--json] FILE\nPrints the language file FILE"},
      {"dump --help", {"dump", "--help"}, "Usage: orvconv dump [--json] FILE\nPrints the language file FILE"},
      {"dump with a file and -h", {"dump", "a.lng", "-h"}, "Usage: orvconv dump [--json] FILE\n"},
      {"help form2text", {"help", "form2text"}, "Usage: orvconv form2text FILE [OUT]\nWrites the text form"},
      {"form2text --he", {"form2text", "--he"}, "Usage: orvconv form2text FILE [OUT]\n"},
      {"text2form -h", {"text2form", "-h"}, "Usage: orvconv text2form FILE [OUT]\nTurns the form text"},
  };
  for (const Case& c : cases) {
    TStandInRun run;
    const TResult result = Invoke(run, c.args);
    EXPECT_EQ(result.Status, kExitSuccess) << c.name;
    EXPECT_EQ(result.Out.rfind(c.usage, 0), 0u) << c.name << ": " << result.Out;
    EXPECT_NE(result.Out.find("  -h, --help"), std::string::npos) << c.name;
    EXPECT_EQ(result.Err, "") << c.name;
  }
}

// Output that cannot be written is no success, whatever printed it.
TEST(CommandLineTest, OutputThatCannotBeWrittenFails) {
  const std::string form = test::DataPath("forms/Form4.dfm");
  // A run wrote every file before its report: its status says so.
  const std::string complete = "; every file was written first: the run is complete\n";
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int status;
    std::string ending;
  } cases[] = {
      {"run", {"--source", "s", "--lang", "l"}, kExitReportLost, complete},
      {"quiet run", {"-q", "--source", "s", "--lang", "l"}, kExitReportLost, complete},
      {"json run", {"--json", "--source", "s", "--lang", "l"}, kExitReportLost, complete},
      {"dry run", {"-n", "--source", "s", "--lang", "l"}, kExitRunFailed, "\n"},
      {"help", {"--help"}, kExitRunFailed, "\n"},
      {"help of a command", {"help", "dump"}, kExitRunFailed, "\n"},
      {"version", {"--version"}, kExitRunFailed, "\n"},
      {"form2text", {"form2text", form}, kExitRunFailed, "\n"},
  };
  for (const Case& c : cases) {
    TStandInRun run;
    run.Report = SampleReport();
    std::istringstream in;
    std::ostringstream out, err;
    out.setstate(std::ios::badbit);
    EXPECT_EQ(RunCommandLine(c.args, run, in, out, err), c.status) << c.name;
    const std::string said = err.str();
    EXPECT_EQ(said.rfind("orvconv: standard output: ", 0), 0u) << c.name << ": " << said;
    EXPECT_TRUE(said.ends_with(c.ending)) << c.name << ": " << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << c.name << ": " << said;
  }
}

// "-" names standard input where a file is read, standard output where one
// is written; what passes through them is binary, byte for byte.
TEST(CommandLineTest, DashIsStandardInputOrOutput) {
  using test::AsString;
  using test::DataPath;
  using test::ReadBytes;
  const std::string form = DataPath("forms/Form4.dfm");
  const std::string formBytes = AsString(ReadBytes(form));
  const std::string formText = FormFileToText(ReadBytes(form));
  const std::string lang = DataPath("lang/German200.lng");
  const std::string langBytes = AsString(ReadBytes(lang));
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string input;
    std::string out;
  } cases[] = {
      {"form2text to -", {"form2text", form, "-"}, "", formText},
      {"form2text of -", {"form2text", "-"}, formBytes, formText},
      {"form2text of - to -", {"form2text", "-", "-"}, formBytes, formText},
      {"text2form of -", {"text2form", "-"}, formText, formBytes},
      {"text2form to -", {"text2form", "--", "-", "-"}, formText, formBytes},
      {"dump of -",
       {"dump", "-"},
       langBytes,
       DumpLangFile("standard input", ReadBytes(lang), TDumpFormat::Text, AnsiCodePage())},
      {"dump --json of -",
       {"dump", "-", "--json"},
       langBytes,
       DumpLangFile("standard input", ReadBytes(lang), TDumpFormat::Json, AnsiCodePage())},
  };
  for (const Case& c : cases) {
    TStandInRun run;
    const TResult result = Invoke(run, c.args, c.input);
    EXPECT_EQ(result.Status, kExitSuccess) << c.name << ": " << result.Err;
    EXPECT_TRUE(result.Out == c.out) << c.name;
  }
  // A damaged form on standard input: the message, nothing written.
  TStandInRun run;
  const TResult damaged = Invoke(run, {"form2text", "-"}, formBytes.substr(0, 20));
  EXPECT_EQ(damaged.Status, kExitRunFailed);
  EXPECT_EQ(damaged.Out, "");
  EXPECT_NE(damaged.Err, "");
}

// Options by the usual rules: values after "=" or apart, unique
// abbreviations, short forms alone or grouped, "--" before operands, options
// in any order.
TEST(CommandLineTest, OptionSyntax) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* call;
  } cases[] = {
      {"values apart", {"--source", "s", "--lang", "l"}, "run s l"},
      {"values after =", {"--source=s", "--lang=l"}, "run s l"},
      {"value holding =", {"--source=a=b", "--lang", "l"}, "run a=b l"},
      {"abbreviations", {"--sou", "s", "--l=l", "--dry"}, "check s l"},
      {"short dry run", {"-n", "--source", "s", "--lang", "l"}, "check s l"},
      {"short forms grouped", {"--source", "s", "-qn", "--lang", "l"}, "check s l"},
      {"-- at the end", {"--source", "s", "--lang", "l", "--"}, "run s l"},
      {"a lone - as a value", {"--source", "-", "--lang", "-n"}, "run - -n"},
      // Several source directories, in the order given, also by abbreviation.
      {"source twice", {"--source", "a", "--source", "b", "--lang", "l"}, "run a b l"},
      {"source twice, abbreviated", {"--so", "a", "--sou=b", "--lang", "l"}, "run a b l"},
      {"recursive", {"-r", "--source", "s", "--lang", "l"}, "run s l (recursive)"},
      {"recursive, long, dry run", {"--source", "s", "--recursive", "-n", "--lang", "l"}, "check s l (recursive)"},
  };
  for (const Case& c : cases) {
    TStandInRun run;
    const TResult result = Invoke(run, c.args);
    EXPECT_EQ(result.Status, kExitSuccess) << c.name << ": " << result.Err;
    EXPECT_EQ(run.Calls, std::vector<std::string>{c.call}) << c.name;
  }
}

TEST(CommandLineTest, QuietPrintsTheSummaryAlone) {
  for (const char* quiet : {"-q", "--quiet", "--qu"}) {
    TStandInRun run;
    run.Report = SampleReport();
    run.Report.Backups = {{"src/Form1.dfm", "bak/Form1.dfm", true}};
    const TResult result = Invoke(run, {"--source", "src", "--lang", "lng", quiet});
    EXPECT_EQ(result.Status, kExitSuccess) << quiet;
    EXPECT_EQ(result.Out,
              "Converting complete: 3 form files read, 4 bindings collected, 1 language file converted, "
              "1 file left alone\n")
        << quiet;
  }
  // Errors still show.
  TStandInRun failing;
  failing.Failure = "Cannot create file l/Old.lng";
  const TResult result = Invoke(failing, {"-q", "--source", "s", "--lang", "l"});
  EXPECT_EQ(result.Status, kExitRunFailed);
  EXPECT_EQ(result.Err, "orvconv: Cannot create file l/Old.lng.\n");
}

// A directory may be named like an option: after --source it is a value.
TEST(CommandLineTest, DirectoryNamedLikeAnOption) {
  TStandInRun run;
  EXPECT_EQ(Invoke(run, {"--source", "--dry-run", "--lang", "-"}).Status, kExitSuccess);
  EXPECT_EQ(run.Calls, std::vector<std::string>{"run --dry-run -"});
}

}  // namespace
}  // namespace orv
