/*
 * Feeds argument lists to RunCommandLine and compares the exit status, standard output and
 * standard error with the exact text expected. Invoke wraps string streams around a TStandInRun,
 * which a test fills with a report, a failure message or faults beforehand. RunCommandLine passes
 * the options to that object and calls its Check or Run; the object notes the call, announces its
 * files to the observer and then returns the report or throws. The files named by most tests
 * therefore need not exist; the commands that convert or dump a file are given real data files
 * instead.
 */
#include "cli/command_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "cli/lang_dump.h"
#include "cli/progress_line.h"
#include "formstream/form_stream.h"
#include "json_reader.h"
#include "os/console.h"
#include "run/run_faults.h"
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

// Stands in for the run: records how it was called, shows the files of its
// report to the observer, and answers with the report, or raises.
class TStandInRun : public TRunner {
 public:
  TRunReport Check(const std::vector<std::string>& sourceDirs, const std::string& langDir) override {
    // Recursive() is read when the call arrives, so the note proves that the option was set on the
    // runner before the call and not after it. Joined leaves a space behind the last directory, so
    // sources a and b with language directory l are noted as "check a b l".
    Calls.push_back("check " + Joined(sourceDirs) + langDir + (Recursive() ? " (recursive)" : ""));
    // Check has no observer parameter, unlike Run, so the observer comes from the member
    // FCheckObserver that the base class holds. It must be set before Check is called, or a dry
    // run shows no progress.
    Show(FCheckObserver);
    // Answer comes after Show because it may throw. ProgressOnATerminalAlone relies on this order:
    // it expects a progress line first and the fault message after it.
    return Answer();
  }
  TRunReport Run(const std::vector<std::string>& sourceDirs, const std::string& langDir,
                 TRunObserver* observer) override {
    Calls.push_back("run " + Joined(sourceDirs) + langDir + (Recursive() ? " (recursive)" : ""));
    Show(observer);
    return Answer();
  }

  // Each Check or Run appends one entry and nothing clears the list. A test that compares it with
  // a single entry therefore also proves that the runner was called exactly once, and needs a new
  // object for each case.
  std::vector<std::string> Calls;
  // Raised as an Exception when it is not empty and Faults is empty. It holds the message without
  // its final period, which the command line adds when it prints it.
  std::string Failure;
  std::vector<TRunFault> Faults;  // raised as ERunFaults, with More
  // The number of faults found beyond those in Faults. It counts towards the total that is
  // printed, so 100 faults with More at 5 are reported as 105. It has no effect while Faults is
  // empty.
  size_t More = 0;
  TRunReport Report;

 private:
  // Numbers the files from zero in one sequence, the form files first and the language files after
  // them. With the sample report the count is 5, the forms are 0 to 2 and the language files 3 and
  // 4. Without an observer it does nothing.
  void Show(TRunObserver* observer) const {
    if (!observer) return;
    const size_t count = Report.FormFiles.size() + Report.LangFiles.size();
    for (size_t i = 0; i < Report.FormFiles.size(); ++i) observer->FileBegun(i, count, Report.FormFiles[i].FileName);
    for (size_t i = 0; i < Report.LangFiles.size(); ++i)
      observer->FileBegun(Report.FormFiles.size() + i, count, Report.LangFiles[i].FileName);
  }
  // The order of the tests decides which outcome wins when several are set: faults, then the
  // failure message, then warnings under --strict, then the report. A test can thus keep its
  // Report and still make the run fail, as the progress test does to have files to show before the
  // fault.
  TRunReport Answer() const {
    if (!Faults.empty()) throw ERunFaults(Faults, More);
    if (!Failure.empty()) throw Exception(Failure);
    // The exception carries a copy of the report on the heap, since the command line still prints
    // the report of a run that --strict failed. The copy does not depend on the life of this
    // object's Report.
    if (Strict() && Report.Warnings.WarningCount() > 0)
      throw EWarningsFound(std::make_shared<const TRunReport>(Report));
    return Report;
  }
};

// The numbers agree with each other so that the summary can be checked against the lines: 3 + 0 +
// 1 bindings give the 4 collected, two forms are marked as rewritten and one is not. The counts 3,
// 0 and 1 also cover "bindings" and the singular "binding". In a language file, true means left
// alone, and the text after it is the reason shown in parentheses.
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

// Runs Args with Input as standard input, standard error as ErrStream says.
TResult Invoke(TStandInRun& run, const std::vector<std::string>& args, const std::string& input = "",
               const TErrorStream& errStream = {}) {
  // The streams are new for each call, so the texts in the result belong to this call alone, while
  // whatever the call set on run stays there for the next one. The default TErrorStream shows no
  // progress, which the tests that expect an empty Err depend on.
  std::istringstream in(input);
  std::ostringstream out, err;
  const int status = RunCommandLine(args, run, in, out, err, errStream);
  return {status, out.str(), err.str()};
}

TEST(CommandLineTest, RunPrintsALinePerFileAndTheSummary) {
  TStandInRun run;
  run.Report = SampleReport();
  // Out is compared as a whole, so this pins the order of the lines as well as their wording:
  // forms, then language files, then the summary.
  const TResult result = Invoke(run, {"--source", "src", "--lang", "lng"});
  EXPECT_EQ(result.Status, kExitSuccess);
  EXPECT_EQ(run.Calls, std::vector<std::string>{"run src lng"});
  EXPECT_EQ(result.Out,
            "form file src/Form1.dfm: 3 bindings\n"
            "form file src/Plain.dfm: 0 bindings, no LangProps property: left as it is\n"
            "form file src/One.dfm: 1 binding\n"
            "language file lng/English.lng: converted\n"
            "language file lng/New.lng: left alone (lng/New.lng is already in the 2.00 layout)\n"
            "Converting complete: 3 form files read (2 rewritten, 1 left as it was), 4 bindings collected, 1 "
            "language file converted, 1 language file left alone\n");
  EXPECT_EQ(result.Err, "");
}

// The sample report with a binding of src/One.dfm to a component that is
// not in its form.
TRunReport ReportWithAWarning() {
  TRunReport report = SampleReport();
  // Form 2 of the sample report is src/One.dfm, and its single entry, at index 0, is the one that
  // TBindingRef{2, 0} refers to below. Changing the order of the forms in SampleReport would make
  // the warning name another file. The form's own count of 1 binding matches this one entry.
  report.FormFiles[2].Entries = std::make_shared<const TFormBindings>(TBindingList{{"One.lbGone.Caption", 7}});
  // One empty element for each of the three form files; it has to grow with SampleReport if a form
  // is added there.
  report.Warnings.Places = {{}, {}, {}};
  report.Warnings.MissingComponents = {{TBindingRef{2, 0}, -1}};
  // The count is kept apart from the list of missing components, so it is set by hand to match the
  // one element above.
  report.Warnings.Counts[static_cast<size_t>(TWarningKind::ComponentNotInForm)] = 1;
  return report;
}

// The warnings come after the lines of the files, grouped by kind, and the
// summary counts them; --strict makes them faults: the report is printed
// as a dry run's, since nothing was written, and the run fails.
TEST(CommandLineTest, WarningsAndStrict) {
  // The text is put together from the binding: the file, the name One.lbGone.Caption, its
  // identifier 7, and the component lbGone taken from the middle of the name.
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
                "Converting complete: 3 form files read (2 rewritten, 1 left as it was), 4 bindings collected, 1 "
                "language file converted, 1 language file left alone, 1 warning\n");
  EXPECT_FALSE(run.Strict());

  // The empty string stands for a real run and adds no argument; *dry is then the terminating
  // zero, so the push below is skipped. Both rounds expect the same words, because a real run that
  // --strict stops also wrote nothing and must not claim that a file was converted.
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
                                     "Dry run, nothing written: 3 form files read (2 to rewrite, 1 to leave as it "
                                     "is), 4 bindings collected, 1 language file to convert, 1 language file to "
                                     "leave alone, 1 warning\n"))
        << result.Out;
    // The reason goes to standard error while the report stays on standard output, so a script
    // that reads only one of them still gets a whole message.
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
    // The last value, 3, is the number of bindings added. With it the line speaks of the bindings
    // instead of saying "converted", although the file is not marked as left alone.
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
  // The last value of each entry tells whether the copy was made by this run. With false the line
  // gains "(already there)".
  run.Report.Backups = {{"src/Form1.dfm", "bak/Form1.dfm", true}, {"lng/English.lng", "bak/English.lng", false}};
  const TResult result = Invoke(run, {"--source", "src", "--lang", "lng", "--backup", "bak"});
  EXPECT_EQ(result.Status, kExitSuccess);
  EXPECT_EQ(run.BackupDir(), "bak");
  // A search with rfind that starts at position 0 can match only there, so comparing its result
  // with 0 tests that the output begins with this text. The backup lines thus have to come before
  // the line of the first form. The same idiom is used in the tests below.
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
  // "--backup-d" fits only --backup-dir and is accepted as its abbreviation. "--backup" is the
  // beginning of --backup-dir too, but it is an option's full name, and an exact name has to win
  // over the abbreviations, or it would be refused as ambiguous.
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
  // The single "check" entry is the proof that a dry run does not go on to call Run, which is what
  // would write files.
  EXPECT_EQ(run.Calls, std::vector<std::string>{"check src lng"});
  EXPECT_NE(result.Out.find("language file lng/English.lng: to be converted\n"), std::string::npos);
  EXPECT_NE(result.Out.find("language file lng/New.lng: to be left alone ("), std::string::npos);
  EXPECT_NE(result.Out.find("Dry run, nothing written: 3 form files read (2 to rewrite, 1 to leave as it is), 4 "
                            "bindings collected, 1 language file to convert, 1 language file to leave alone\n"),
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
  // Both ways into the runner have to treat an exception alike: nothing on standard output, the
  // program's name in front of the message and a period after it.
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
  // The names hold real control bytes: an escape, a carriage return with a line feed, and a bell.
  // The expectations below use doubled backslashes, so they look for the visible text \033, \r\n
  // and \a. A line feed printed raw would also split one file's line in two.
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

  // The same object is used again with its report still set. Answer looks at Failure before it
  // returns the report, so this call ends in the error message.
  run.Failure = "src/Yy\033[8mHidden.dfm: Invalid stream format";
  const TResult failed = Invoke(run, {"--source", "src", "--lang", "lng"});
  EXPECT_EQ(failed.Err, "orvconv: src/Yy\\033[8mHidden.dfm: Invalid stream format.\n");
  const TResult usage = Invoke(run, {"--source", "s", "--lang", "l", "\033]0;title\a"});
  // Only the first line is compared, since a usage error is followed by the hint to try --help.
  // The argument is refused before any run, so the Failure set above plays no part here.
  EXPECT_EQ(usage.Err.substr(0, usage.Err.find('\n')), "orvconv: unknown argument '\\033]0;title\\a'");
}

// Some cases fix which fault is named when there is a choice. Without any arguments it is the
// missing --source, not --lang. In "-nx" only the unknown letter is named, as '-x'. In "-q=1" the
// letters are taken one at a time, so q is accepted and '=' is refused as '-='. Since --backup-dir
// and --backup are one option, giving both counts as giving it twice, and the message uses the
// name --backup.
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
    // The arguments have to be judged completely before the runner is called, so a mistake in the
    // last one cannot leave a run half done.
    EXPECT_TRUE(run.Calls.empty()) << c.name;
    EXPECT_EQ(result.Out, "") << c.name;
    EXPECT_EQ(result.Err, std::string("orvconv: ") + c.error + "\nTry 'orvconv --help' for more information.\n")
        << c.name;
  }
}

TEST(CommandLineTest, HelpAndVersion) {
  TStandInRun run;
  // The last list lacks --lang and still gets the help: --help has to be honoured before missing
  // options are reported.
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
  // One object served all the calls above, so this single check covers the help and the version
  // alike: none of them started a run.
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
  // The usage texts are compared as beginnings only, so the descriptions below them can change
  // without touching this test. In "dump a.lng -h" the help has to win over the file named before
  // it.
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
  // The status depends on whether files were written, not on which text was lost. Only the three
  // real runs end with kExitReportLost; the dry run, which writes no files, ends with
  // kExitRunFailed like the help. The quiet run is the special one: it prints nothing on success
  // and must fail all the same, so the state of the stream has to be looked at even when no text
  // was sent to it.
  for (const Case& c : cases) {
    TStandInRun run;
    run.Report = SampleReport();
    std::istringstream in;
    std::ostringstream out, err;
    // The stream is marked as broken before the call, so whatever is written to it is dropped.
    // Invoke makes its own working streams, which is why RunCommandLine is called directly here.
    out.setstate(std::ios::badbit);
    EXPECT_EQ(RunCommandLine(c.args, run, in, out, err), c.status) << c.name;
    const std::string said = err.str();
    EXPECT_EQ(said.rfind("orvconv: standard output: ", 0), 0u) << c.name << ": " << said;
    EXPECT_TRUE(said.ends_with(c.ending)) << c.name << ": " << said;
    // Exactly one line feed means one message on one line: the lost output must not be reported a
    // second time, for example once by the command and once at the end.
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
  // The expected text comes from the same conversion functions that the commands use. The test
  // therefore checks which stream each byte goes through, not the conversion itself. The text2form
  // cases also need the text to turn back into exactly the bytes of Form4.dfm.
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
    // Comparing inside EXPECT_TRUE makes a mismatch report the name of the case alone, without
    // pouring the binary content into the test log.
    EXPECT_TRUE(result.Out == c.out) << c.name;
  }
  // A damaged form on standard input: the message, nothing written.
  TStandInRun run;
  const TResult damaged = Invoke(run, {"form2text", "-"}, formBytes.substr(0, 20));
  EXPECT_EQ(damaged.Status, kExitRunFailed);
  // An empty Out means that the text of a form may not be sent on while the form is still being
  // read; the first bytes here may be good, and the fault shows only where the data stops.
  EXPECT_EQ(damaged.Out, "");
  EXPECT_NE(damaged.Err, "");
}

// Options by the usual rules: values after "=" or apart, unique
// abbreviations, short forms alone or grouped, "--" before operands, options
// in any order.
TEST(CommandLineTest, OptionSyntax) {
  // The call noted by the runner shows how the arguments were understood. "--source=a=b" is split
  // at the first "=" and gives the directory a=b. "-qn" sets both flags, so the call becomes a
  // check. After --lang, "-n" is a value and not the dry run, so that call stays "run - -n".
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

// -q prints errors only, as GNU's and rsync's do: a run that succeeds
// prints nothing, with warnings or without; --json is printed whole.
TEST(CommandLineTest, QuietPrintsErrorsAlone) {
  for (const char* quiet : {"-q", "--quiet", "--qu"}) {
    for (const bool dryRun : {false, true}) {
      TStandInRun run;
      // The report holds a warning and a backup on purpose: without -q each would print lines of
      // its own, so the empty Out below covers those lines as well as the files and the summary.
      run.Report = ReportWithAWarning();
      run.Report.Backups = {{"src/Form1.dfm", "bak/Form1.dfm", true}};
      std::vector<std::string> args = {"--source", "src", "--lang", "lng", quiet};
      if (dryRun) args.push_back("-n");
      const TResult result = Invoke(run, args);
      EXPECT_EQ(result.Status, kExitSuccess) << quiet;
      EXPECT_EQ(result.Out, "") << quiet;
      EXPECT_EQ(result.Err, "") << quiet;
    }
  }
  TStandInRun json;
  json.Report = SampleReport();
  // The output of --json is meant for scripts, so -q must not take it away.
  EXPECT_NE(Invoke(json, {"-q", "--json", "--source", "src", "--lang", "lng"}).Out.find("\"formFiles\""),
            std::string::npos);
  // A strict run prints no report, only why it failed.
  TStandInRun strict;
  strict.Report = ReportWithAWarning();
  const TResult failed = Invoke(strict, {"-q", "--strict", "--source", "src", "--lang", "lng"});
  EXPECT_EQ(failed.Status, kExitRunFailed);
  EXPECT_EQ(failed.Out, "");
  EXPECT_EQ(failed.Err, "orvconv: 1 warning found, which --strict makes faults: nothing was written.\n");
  // Errors still show.
  TStandInRun failing;
  failing.Failure = "Cannot create file l/Old.lng";
  const TResult result = Invoke(failing, {"-q", "--source", "s", "--lang", "l"});
  EXPECT_EQ(result.Status, kExitRunFailed);
  EXPECT_EQ(result.Err, "orvconv: Cannot create file l/Old.lng.\n");
}

// The faults of a check: two of several kinds, one alone, and more than
// are listed.
std::vector<TRunFault> SampleFaults(size_t count) {
  // The values are file, line, column and message. Zero for line and column means that no position
  // is known; the JSON then leaves both out, as its test expects. The messages have no final
  // period.
  std::vector<TRunFault> faults = {
      {"src/A.dfm", 0, 0, "src/A.dfm: Invalid stream format: unknown value type 99 at offset 24"},
      {"src/B.dfm", 3, 7, "src/B.dfm:3:7: Syntax error: a property name expected"},
  };
  // Fills the list up with numbered files. For a count of 100 these are lng/L2.lng to lng/L99.lng,
  // after the two faults above, so each message is different and a line that is missing or
  // repeated would be noticed.
  for (size_t i = faults.size(); i < count; ++i)
    faults.push_back(
        {"lng/L" + std::to_string(i) + ".lng", 0, 0, "Cannot create file lng/L" + std::to_string(i) + ".lng"});
  // Matters for a count below two: with 1 the second fault is cut off and only src/A.dfm remains.
  // From two upwards the list already has the right length.
  faults.resize(count);
  return faults;
}

// A run whose check found faults says every one of them on a line of its
// own, each naming its file (with line and column in a form saved as
// text), those past the first hundred counted, then how many there are;
// a single fault reads as any failure. Nothing goes to standard output.
TEST(CommandLineTest, EveryFaultOnALineOfItsOwnThenTheCount) {
  std::string hundredLines;
  // Builds the lines from the messages themselves, adding the prefix and the period that the
  // command line has to supply. The total of 105 expected below is the listed faults plus 5, so
  // changing kFaultsListed means changing that text too.
  for (const TRunFault& fault : SampleFaults(kFaultsListed)) hundredLines += "orvconv: " + fault.Message + ".\n";
  struct Case {
    const char* name;
    size_t listed;
    size_t more;
    std::string err;
  } cases[] = {
      {"one", 1, 0, "orvconv: src/A.dfm: Invalid stream format: unknown value type 99 at offset 24.\n"},
      {"two", 2, 0,
       "orvconv: src/A.dfm: Invalid stream format: unknown value type 99 at offset 24.\n"
       "orvconv: src/B.dfm:3:7: Syntax error: a property name expected.\n"
       "orvconv: The check found 2 faults; nothing was written.\n"},
      {"more than are listed", kFaultsListed, 5,
       hundredLines + "orvconv: and 5 more, not listed\norvconv: The check found 105 faults; nothing was written.\n"},
  };
  for (const Case& c : cases) {
    // A run and a dry run must print the same text, because the faults come from the check in both
    // cases and nothing has been written in either.
    for (const bool dryRun : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (dryRun ? ", dry run" : ", run"));
      TStandInRun run;
      run.Faults = SampleFaults(c.listed);
      run.More = c.more;
      std::vector<std::string> args = {"--source", "src", "--lang", "lng"};
      if (dryRun) args.push_back("-n");
      const TResult result = Invoke(run, args);
      EXPECT_EQ(result.Status, kExitRunFailed);
      EXPECT_EQ(result.Out, "");
      EXPECT_EQ(result.Err, c.err);
    }
  }
}

// With --json a failing run prints its faults for scripts: each with its
// file, its line and column where known, and its message, then the count;
// every object printed carries the version of the JSON.
TEST(CommandLineTest, JsonOfAFailureListsEveryFault) {
  using test::ParseJson;
  TStandInRun run;
  run.Faults = SampleFaults(kFaultsListed);
  run.More = 3;
  TResult result = Invoke(run, {"--json", "-n", "--source", "src", "--lang", "lng"});
  EXPECT_EQ(result.Status, kExitRunFailed);
  // The whole of standard output is parsed, so nothing but the one JSON object may be printed
  // there. The messages for people still go to standard error, as the last check of this part
  // shows.
  const test::TJsonValue failure = ParseJson(result.Out);
  EXPECT_EQ(failure["version"].Number, 1);
  EXPECT_TRUE(failure["dryRun"].Bool);
  const test::TJsonValue& errors = failure["errors"];
  // Asserted rather than expected, because the lines below index into the list and mean nothing if
  // it is shorter.
  ASSERT_EQ(errors.Size(), kFaultsListed);
  EXPECT_EQ(errors[0]["file"].String, "src/A.dfm");
  EXPECT_FALSE(errors[0].Has("line"));
  EXPECT_EQ(errors[0]["message"].String, "src/A.dfm: Invalid stream format: unknown value type 99 at offset 24");
  EXPECT_EQ(errors[1]["file"].String, "src/B.dfm");
  EXPECT_EQ(errors[1]["line"].Number, 3);
  EXPECT_EQ(errors[1]["column"].Number, 7);
  // Counts the faults that are not listed too: 100 in the list and 3 more give 103, while
  // "errorsNotListed" holds the 3 alone.
  EXPECT_EQ(failure["summary"]["errors"].Number, 103);
  EXPECT_EQ(failure["summary"]["errorsNotListed"].Number, 3);
  EXPECT_EQ(failure["summary"]["message"].String, "The check found 103 faults; nothing was written");
  EXPECT_TRUE(result.Err.ends_with("orvconv: The check found 103 faults; nothing was written.\n")) << result.Err;

  // A failure that is not the check's: one error, without a file.
  TStandInRun failing;
  failing.Failure = "not enough memory for the run; nothing was written";
  result = Invoke(failing, {"--json", "--source", "src", "--lang", "lng"});
  const test::TJsonValue single = ParseJson(result.Out);
  EXPECT_EQ(single["version"].Number, 1);
  ASSERT_EQ(single["errors"].Size(), 1u);
  EXPECT_FALSE(single["errors"][0].Has("file"));
  EXPECT_EQ(single["summary"]["errors"].Number, 1);

  // A run that --strict failed: the report, with the error that says so.
  TStandInRun strict;
  strict.Report = ReportWithAWarning();
  // Unlike the failures above, this one has a report to print: the object holds the summary with
  // its one warning and the error as well. The message in the JSON has no final period, while the
  // same text on standard error has one.
  result = Invoke(strict, {"--json", "--strict", "--source", "src", "--lang", "lng"});
  EXPECT_EQ(result.Status, kExitRunFailed);
  const test::TJsonValue report = ParseJson(result.Out);
  EXPECT_EQ(report["version"].Number, 1);
  ASSERT_EQ(report["errors"].Size(), 1u);
  EXPECT_EQ(report["errors"][0]["message"].String, "1 warning found, which --strict makes faults: nothing was written");
  EXPECT_EQ(report["summary"]["warnings"].Number, 1);
}

// Whether Err ends with the erasing of a line of the sample report's files,
// followed by After: the line shown last depends on the pace of the run.
bool EndsErased(const std::string& err, const std::string& after = "") {
  const TRunReport report = SampleReport();
  const size_t count = report.FormFiles.size() + report.LangFiles.size();
  // Tries each file of the report as the last one shown, since in a real run the clock decides
  // which lines were skipped. Indexes 0 to 2 are the forms; from 3 on the number of forms is
  // subtracted to find the language file.
  for (size_t i = 0; i < count; ++i) {
    const std::string& name = i < report.FormFiles.size() ? report.FormFiles[i].FileName
                                                          : report.LangFiles[i - report.FormFiles.size()].FileName;
    // The width of 60 has to be the one the callers put into TErrorStream. The length to erase is
    // taken from the text cut to that width, so with another width the two could differ.
    if (err.ends_with(EraseLineText(ProgressText(i, count, name, 60).size()) + after)) return true;
  }
  return false;
}

// On a terminal a run shows how far it is on standard error, and erases
// the line before the report; not when standard error is no terminal, nor
// with -q.
TEST(CommandLineTest, ProgressOnATerminalAlone) {
  struct Case {
    const char* name;
    std::vector<std::string> extra;
    bool terminal;
    bool shown;
  } cases[] = {
      {"run on a terminal", {}, true, true},          {"dry run on a terminal", {"-n"}, true, true},
      {"json on a terminal", {"--json"}, true, true}, {"quiet on a terminal", {"-q"}, true, false},
      {"run into a pipe", {}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TStandInRun run;
    run.Report = SampleReport();
    std::vector<std::string> args = {"--source", "src", "--lang", "lng"};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    const TResult result = Invoke(run, args, "", TErrorStream{c.terminal, 60});
    EXPECT_EQ(result.Status, kExitSuccess);
    // The first file is shown at once; the line is erased at the end.
    if (c.shown) {
      // The total of 5 is the three forms and the two language files of the sample report.
      EXPECT_TRUE(result.Err.starts_with("\rfile 1 of 5: src/Form1.dfm")) << result.Err;
      EXPECT_TRUE(EndsErased(result.Err)) << result.Err;
    } else {
      EXPECT_EQ(result.Err, "");
    }
    // Progress belongs to standard error alone; a carriage return in Out would mean that it had
    // leaked into the report.
    EXPECT_EQ(result.Out.find('\r'), std::string::npos);
  }
  // A failure is said after the line is erased.
  TStandInRun failing;
  failing.Report = SampleReport();
  failing.Faults = SampleFaults(1);
  const TResult failed = Invoke(failing, {"--source", "src", "--lang", "lng"}, "", TErrorStream{true, 60});
  EXPECT_TRUE(failed.Err.starts_with("\rfile 1 of 5: src/Form1.dfm")) << failed.Err;
  EXPECT_TRUE(EndsErased(failed.Err, "orvconv: " + failing.Faults[0].Message + ".\n")) << failed.Err;
}

// The line is shown at most ten times a second, each over the one before,
// and fits the terminal: a name too long loses its beginning.
TEST(CommandLineTest, ProgressLinePaceAndWidth) {
  using namespace std::chrono_literals;
  // The clock is a plain variable that the line reads through the function given to it, so the
  // test moves time by hand and does not depend on the speed of the machine.
  TProgressLine::TClock::time_point now{};
  std::ostringstream err;
  {
    // The inner block ends the life of the line before the output is compared: its destructor
    // erases the text shown last, which is the final EraseLineText in the expected string.
    TProgressLine line(err, 80, [&] { return now; });
    line.FileBegun(0, 3, "src/A.dfm");
    now += 50ms;
    line.FileBegun(1, 3, "src/B.dfm");  // too soon
    // Now 110 ms have passed since the first line, more than the 100 ms that must lie between two.
    // The pause is measured from the last line shown, not from the one skipped at 50 ms.
    now += 60ms;
    line.FileBegun(2, 3, "lng/C\033.lng");
  }
  // Erased the terminal's way: "\r" and the erase-line sequence, or on a
  // Windows console blanks over the line.
  EXPECT_EQ(err.str(),
            "\rfile 1 of 3: src/A.dfm" + EraseLineText(22) + "file 3 of 3: lng/C\\033.lng" + EraseLineText(26));

  // One column stays free: the text of 22 characters fits exactly in 23. With 25 columns 24
  // remain; "file 2 of 9: " takes 13 and the dots 3, which leaves the last 8 characters, Main.dfm.
  // Width is counted in characters, not bytes: in 22 columns 5 characters of the name remain, and
  // é is one of them although it takes two bytes. With 10 columns the text is simply cut to 9
  // characters.
  const struct {
    const char* name;
    std::string fileName;
    size_t columns;
    std::string text;
  } cases[] = {
      {"fits", "src/A.dfm", 30, "file 2 of 9: src/A.dfm"},
      {"fits exactly", "src/A.dfm", 23, "file 2 of 9: src/A.dfm"},
      {"too long", "src/Dialogs/Main.dfm", 25, "file 2 of 9: ...Main.dfm"},
      {"UTF-8 cut between characters", "src/\xc3\xa9\xc3\xa9.dfm", 22, "file 2 of 9: ...\xc3\xa9.dfm"},
      {"no room for a name", "src/A.dfm", 10, "file 2 of"},
  };
  // The index passed is 1 and the text says "file 2", since files are numbered from zero in the
  // code and from one for the reader.
  for (const auto& c : cases) EXPECT_EQ(ProgressText(1, 9, c.fileName, c.columns), c.text) << c.name;
}

// "/?" alone asks for the help, as Windows users ask for it.
TEST(CommandLineTest, SlashQuestionMarkGivesTheHelp) {
  TStandInRun run;
  // The output of --help serves as the expected text, so the wording itself is fixed in
  // HelpAndVersion alone and the two spellings cannot drift apart.
  const TResult help = Invoke(run, {"--help"});
  const TResult asked = Invoke(run, {"/?"});
  EXPECT_EQ(asked.Status, kExitSuccess);
  EXPECT_EQ(asked.Out, help.Out);
  EXPECT_TRUE(run.Calls.empty());
}

// A directory may be named like an option: after --source it is a value.
TEST(CommandLineTest, DirectoryNamedLikeAnOption) {
  TStandInRun run;
  EXPECT_EQ(Invoke(run, {"--source", "--dry-run", "--lang", "-"}).Status, kExitSuccess);
  // The call is a run and not a check, so "--dry-run" was taken as the directory only and did not
  // also switch on the dry run. The "-" is passed on as an ordinary name; it stands for a standard
  // stream only where a command takes a file.
  EXPECT_EQ(run.Calls, std::vector<std::string>{"run --dry-run -"});
}

}  // namespace
}  // namespace orv
