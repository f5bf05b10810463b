#include "cli/command_line.h"

#include <cerrno>
#include <cstring>
#include <exception>
#include <optional>
#include <string_view>

#include "run/about.h"
#include "run/error_text.h"
#include "cli/commands.h"
#include "cli/exit_status.h"
#include "cli/option_parser.h"
#include "cli/progress_line.h"
#include "cli/run_report_json.h"
#include "os/console.h"
#include "run/failure_words.h"
#include "run/run_faults.h"
#include "winlocale/code_page.h"
#include "winlocale/locale_source.h"
#include "base/errors.h"
#include "os/interrupts.h"
#include "base/text.h"

namespace orv {

namespace {

struct TOptions {
  std::vector<std::string> SourceDirs;  // in the order given
  std::optional<std::string> LangDir;
  std::optional<std::string> BackupDir;
  bool DryRun = false;
  bool Recursive = false;
  bool Quiet = false;
  bool Json = false;
  bool Strict = false;
  bool Help = false;
  bool Version = false;
};

constexpr TOptionRule kRunOptions[] = {
    {"source", 0, "a directory"},
    {"recursive", 'r', nullptr},
    {"lang", 0, "a directory"},
    {"backup-dir", 0, "a directory"},
    // The name of old; listed whole, so that "--backup" is this option and
    // not an abbreviation of --backup-dir.
    {"backup", 0, "a directory"},
    {"dry-run", 'n', nullptr},
    {"quiet", 'q', nullptr},
    {"json", 0, nullptr},
    {"strict", 0, nullptr},
    {"help", 'h', nullptr},
    {"version", 'V', nullptr},
};

// Gives an error text when the directory Given names is empty: an empty
// text would name the root of the file system.
std::optional<std::string> CheckDirectoryGiven(const TGivenOption& given) {
  if (given.Value.empty()) return std::string("--") + given.Rule->Name + " needs a directory";
  return std::nullopt;
}

// Stores the directory Given names in Target; gives an error text when it
// is given twice or empty.
std::optional<std::string> SetDirectory(const TGivenOption& given, std::optional<std::string>& target) {
  if (target.has_value()) return std::string("--") + given.Rule->Name + " is given twice";
  if (auto error = CheckDirectoryGiven(given)) return error;
  target = given.Value;
  return std::nullopt;
}

// Adds the directory Given names to Targets; gives an error text when it is empty.
std::optional<std::string> AddDirectory(const TGivenOption& given, std::vector<std::string>& targets) {
  if (auto error = CheckDirectoryGiven(given)) return error;
  targets.push_back(given.Value);
  return std::nullopt;
}

// Parses Args into Options; returns an error text, or nothing when they are sound.
std::optional<std::string> ParseArgs(const std::vector<std::string>& args, TOptions& options) {
  std::vector<std::string> argv = {"orvconv"};
  argv.insert(argv.end(), args.begin(), args.end());
  TParsedArgs parsed;
  if (auto error = ParseOptions(argv, kRunOptions, parsed)) return error;
  for (const TGivenOption& given : parsed.Options) {
    const std::string_view name = given.Rule->Name;
    std::optional<std::string> error;
    if (name == "source")
      error = AddDirectory(given, options.SourceDirs);
    else if (name == "recursive")
      options.Recursive = true;
    else if (name == "lang")
      error = SetDirectory(given, options.LangDir);
    else if (name == "backup-dir" || name == "backup")
      error = SetDirectory(given, options.BackupDir);
    else if (name == "dry-run")
      options.DryRun = true;
    else if (name == "quiet")
      options.Quiet = true;
    else if (name == "json")
      options.Json = true;
    else if (name == "strict")
      options.Strict = true;
    else if (name == "help")
      options.Help = true;
    else
      options.Version = true;
    if (error) return error;
  }
  if (!parsed.Operands.empty()) return "unknown argument '" + parsed.Operands[0] + "'";
  if (options.Help || options.Version) return std::nullopt;
  if (options.SourceDirs.empty()) return "--source is missing";
  if (!options.LangDir) return "--lang is missing";
  return std::nullopt;
}

// A line per backup copy and per file.
void PrintFileLines(const TRunReport& report, bool dryRun, std::ostream& out) {
  ForEachFileLine(report, dryRun, 0, [&](const std::string& line) { out << line << '\n'; });
}

// The warnings and hints, kind by kind, each line naming its file.
void PrintWarnings(const TRunReport& report, std::ostream& out) {
  // A run may have hundreds of thousands of lines: they go out in large
  // pieces rather than one small write after another.
  constexpr size_t kPiece = 1 << 16;
  std::string text;
  ForEachWarningLine(report, 0, [&](const std::string& line) {
    text += ShownText(line);
    text += '\n';
    if (text.size() < kPiece) return;
    out << text;
    text.clear();
  });
  out << text;
}

// The report as Json, or as the lines of every file, the warnings and the
// summary; nothing as lines when Quiet, which prints errors only. Errors
// are those that made the run fail, for the JSON (its lines say them on
// standard error).
void PrintReport(const TRunReport& report, const TOptions& options, bool dryRun, std::ostream& out,
                 const std::vector<TRunFault>& errors = {}) {
  if (options.Json) {
    SetConsoleCodePage(out, kUtf8CodePage);
    out << RunReportJson(report, dryRun, AnsiCodePage(), errors);
  } else if (!options.Quiet) {
    PrintFileLines(report, dryRun, out);
    PrintWarnings(report, out);
    out << SummaryLine(report, dryRun) << '\n';
  }
}

// A run that failed: for JSON the object of its faults on Out; on Err one
// line for each fault, each naming its file (and line and column in a form
// saved as text), those beyond the first kFaultsListed counted, and a line
// with the count; a single fault alone, as any failure. Gives kExitRunFailed.
int RunFailed(const std::vector<TRunFault>& faults, size_t more, const std::string& message, const TOptions& options,
              std::ostream& out, std::ostream& err) {
  if (options.Json) {
    SetConsoleCodePage(out, kUtf8CodePage);
    out << FailureJson(faults, more, message, options.DryRun, AnsiCodePage());
  }
  out.flush();
  if (faults.size() + more > 1) {
    for (const TRunFault& fault : faults) err << "orvconv: " << ErrorMessageText(fault.Message) << '\n';
    if (more > 0) err << "orvconv: and " << more << " more, not listed\n";
  }
  err << "orvconv: " << ErrorMessageText(message) << '\n';
  return kExitRunFailed;
}

// Why standard output could not be written: the error of the write that
// failed; a stream that is no file sets none.
std::string OutputErrorText() {
  const int error = errno;
  return error != 0 ? std::strerror(error) : "write error";
}

// Warns of each variable of the environment whose locale name cannot be
// read: its categories take the settings of English (United States).
void WarnOfUnreadableLocales(std::ostream& err) {
  for (const TUnreadableLocale& name : UnreadableLocaleNames())
    err << "orvconv: warning: " << ShownText(name.Variable + "=" + name.Value)
        << " names no locale that can be read; the settings of English (United States) are used, as for C\n";
}

// Runs the command line; RunCommandLine checks what it printed.
int RunCommand(const std::vector<std::string>& args, TRunner& runner, std::istream& in, std::ostream& out,
               std::ostream& err, const TErrorStream& errStream) {
  // As Windows users ask a program for its help.
  if (args.size() == 1 && args[0] == "/?") {
    out << ProgramHelp();
    return kExitSuccess;
  }
  if (const TCommand* command = args.empty() ? nullptr : FindCommand(args[0])) {
    if (std::string_view(command->Name) != "help") WarnOfUnreadableLocales(err);
    return command->Run(TCommandCall{*command, args, runner, in, out, err});
  }
  TOptions options;
  if (const auto error = ParseArgs(args, options)) return UsageError(*error, err);
  if (options.Help) {
    out << ProgramHelp();
    return kExitSuccess;
  }
  if (options.Version) {
    out << VersionText("orvconv");
    return kExitSuccess;
  }
  WarnOfUnreadableLocales(err);
  try {
    if (options.BackupDir) runner.SetBackupDir(*options.BackupDir);
    runner.SetRecursive(options.Recursive);
    runner.SetStrict(options.Strict);
    // How far the run is, on a terminal, unless asked to be quiet; erased
    // before anything else is printed (the line goes when it goes out of
    // scope, before a failure is said too).
    std::optional<TProgressLine> progress;
    if (errStream.Terminal && !options.Quiet) progress.emplace(err, errStream.Columns);
    TRunObserver* shown = progress ? &*progress : nullptr;
    runner.SetCheckObserver(shown);
    const TRunReport report = options.DryRun ? runner.Check(options.SourceDirs, *options.LangDir)
                                             : runner.Run(options.SourceDirs, *options.LangDir, shown);
    runner.SetCheckObserver(nullptr);
    progress.reset();
    PrintReport(report, options, options.DryRun, out);
    if (!options.DryRun) {
      // Every file is written by now: a report that cannot follow must not
      // read as a run that wrote nothing.
      out.flush();
      if (!out) {
        err << "orvconv: standard output: " << OutputErrorText() << "; " << kRunComplete << '\n';
        return kExitReportLost;
      }
    }
    return kExitSuccess;
  } catch (const EWarningsFound& e) {
    runner.SetCheckObserver(nullptr);
    // Nothing was written: the report is what a dry run would print.
    const std::string message = Plural(e.Report().Warnings.WarningCount(), "warning", "warnings") +
                                " found, which --strict makes faults: nothing was written";
    PrintReport(e.Report(), options, true, out, {TRunFault{{}, 0, 0, message}});
    return Failed(Exception(message), out, err);
  } catch (const ERunFaults& e) {
    runner.SetCheckObserver(nullptr);
    return RunFailed(e.Faults(), e.More(), e.Message(), options, out, err);
  } catch (const EInterrupted& e) {
    runner.SetCheckObserver(nullptr);
    // Said like any failure; the caller then ends as the request asks.
    Failed(e, out, err);
    throw;
  } catch (const std::exception& e) {
    runner.SetCheckObserver(nullptr);
    const TRunFault fault = FaultOf(std::current_exception());
    return RunFailed({fault}, 0, fault.Message, options, out, err);
  }
}

// Flushes Out and gives Status, or kExitRunFailed with a message when what
// was printed could not all be written (a full disk, a closed pipe): a
// report, a form text or a help text cut short is no success.
int CheckOutput(int status, std::ostream& out, std::ostream& err) {
  if (status == kExitReportLost) return status;  // said already
  out.flush();
  if (out) return status;
  err << "orvconv: standard output: " << OutputErrorText() << '\n';
  return kExitRunFailed;
}

}  // namespace

int RunCommandLine(const std::vector<std::string>& args, TRunner& runner, std::istream& in, std::ostream& out,
                   std::ostream& err, const TErrorStream& errStream) {
  return CheckOutput(RunCommand(args, runner, in, out, err, errStream), out, err);
}

}  // namespace orv
