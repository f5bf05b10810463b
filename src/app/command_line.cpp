/*
 * Turns the argument list into an exit status. Arguments whose first word names an inspection
 * command go straight to RunInspectionCommand and never meet the run options. The rest pass
 * through ParseArgs into TOptions, and then lead to the help text, the version line, or a check or
 * run by the TRunner. Usage errors are found before the runner is touched, so they cost no file
 * access; what the runner throws ends in Failed. UsageError and Failed also serve the inspection
 * commands, which keeps messages and exit statuses alike.
 */
#include "app/command_line.h"

#include <exception>
#include <optional>
#include <string_view>

#include "app/error_text.h"
#include "app/inspect_commands.h"
#include "app/option_parser.h"
#include "platform/errors.h"
#include "platform/text.h"

namespace orv {

namespace {

constexpr const char* kUsage =
    "Usage: orvconv --source DIR --lang DIR [--dry-run] [--backup DIR]\n"
    "       orvconv dump FILE.lng [--json]\n"
    "       orvconv form2text FILE.dfm [OUT]\n"
    "       orvconv text2form FILE [OUT]\n"
    "\n"
    "Upgrades a project from version 1.1 to version 2.0 of the Orvell multi-language\n"
    "pack: cuts the LangProps bindings out of every form file (*.dfm) of the source\n"
    "directory and rewrites every language file (*.lng) of the language directory in\n"
    "the 2.00 layout with those bindings. Every file is read and checked before the\n"
    "first one is written; when one would fail, nothing is written.\n"
    "\n"
    "Options:\n"
    "  --source DIR  the project's source directory, where the form files lie\n"
    "  --lang DIR    the directory where the language files lie\n"
    "  --dry-run     check every file and print what would change; write nothing\n"
    "  --backup DIR  copy every file to be rewritten into DIR first, under its own\n"
    "                name (NAME.~1~, ... when that would overwrite another file)\n"
    "  --help        show this text\n"
    "  --version     show the version\n"
    "\n"
    "Commands:\n"
    "  dump          show a language file of any layout; --json for programs\n"
    "  form2text     write the text form of a binary form file to OUT or to\n"
    "                standard output\n"
    "  text2form     turn a form text into a binary form file, written to OUT or\n"
    "                over FILE\n"
    "\n"
    "Exit status: 0 success, 1 the run failed, 2 a usage error.\n";

// The directories are optional rather than plain strings because "not given" has a meaning of its
// own: SetDirectory uses it to notice a repeated option, ParseArgs to notice a missing one.
struct TOptions {
  std::optional<std::string> SourceDir;
  std::optional<std::string> LangDir;
  std::optional<std::string> BackupDir;
  bool DryRun = false;
  bool Quiet = false;
  bool Help = false;
  bool Version = false;
};

// ParseArgs tells these apart by name, and its last branch takes whatever is left as "version". A
// new entry here needs a branch of its own before that one, or it would act as --version.
constexpr TOptionSpec kRunOptions[] = {
    {"source", 0, "a directory"}, {"lang", 0, "a directory"}, {"backup", 0, "a directory"}, {"dry-run", 'n', nullptr},
    {"quiet", 'q', nullptr},      {"help", 'h', nullptr},     {"version", 'V', nullptr},
};

// Stores the directory Given names in Target; gives an error text when it
// is given twice or empty.
std::optional<std::string> SetDirectory(const TGivenOption& given, std::optional<std::string>& target) {
  const std::string name = std::string("--") + given.Spec->Name;
  // A repeat is refused even when it names the same directory again, so the last one never
  // silently wins.
  if (target.has_value()) return name + " is given twice";
  // An empty text would name the root of the file system.
  if (given.Value.empty()) return name + " needs a directory";
  target = given.Value;
  return std::nullopt;
}

// Parses Args into Options; returns an error text, or nothing when they are sound.
std::optional<std::string> ParseArgs(const std::vector<std::string>& args, TOptions& options) {
  // Args come without the program name, so one is put in front to give ParseOptions a list shaped
  // like the argv of main.
  std::vector<std::string> argv = {"orvconv"};
  argv.insert(argv.end(), args.begin(), args.end());
  TParsedArgs parsed;
  if (auto error = ParseOptions(argv, kRunOptions, parsed)) return error;
  for (const TGivenOption& given : parsed.Options) {
    const std::string_view name = given.Spec->Name;
    std::optional<std::string> error;
    if (name == "source")
      error = SetDirectory(given, options.SourceDir);
    else if (name == "lang")
      error = SetDirectory(given, options.LangDir);
    else if (name == "backup")
      error = SetDirectory(given, options.BackupDir);
    else if (name == "dry-run")
      options.DryRun = true;
    else if (name == "quiet")
      options.Quiet = true;
    else if (name == "help")
      options.Help = true;
    else
      options.Version = true;
    // The first bad option in the order given ends the parsing; Options may be partly filled by
    // then, and the caller uses it only when no error comes back.
    if (error) return error;
  }
  // A run takes no operands. This stands before the help test, so "--help x" is a usage error too.
  if (!parsed.Operands.empty()) return "unknown argument '" + parsed.Operands[0] + "'";
  // Help and version need no directories, so they leave before the two checks for missing ones.
  if (options.Help || options.Version) return std::nullopt;
  if (!options.SourceDir) return "--source is missing";
  if (!options.LangDir) return "--lang is missing";
  return std::nullopt;
}

// A line per backup copy and per file.
void PrintFileLines(const TRunReport& report, bool dryRun, std::ostream& out) {
  // The dry-run flag changes only the wording of the language file lines; backup and form lines
  // read the same in both cases.
  for (const TBackupCopy& copy : report.Backups) {
    out << "backup of " << copy.FileName << ": " << copy.BackupName;
    if (!copy.Written) out << " (already there)";
    out << '\n';
  }
  for (const TFormFileReport& form : report.FormFiles) {
    out << "form file " << form.FileName << ": " << Plural(form.Bindings, "binding", "bindings");
    if (!form.Changes) out << ", no LangProps property: left as it is";
    out << '\n';
  }
  for (const TLangFileReport& lang : report.LangFiles) {
    out << "language file " << lang.FileName << ": ";
    // TConversionRun fills Reason when it leaves a file alone because the file is already
    // converted; a converted file has none to show.
    if (lang.LeftAlone)
      out << (dryRun ? "to be left alone (" : "left alone (") << lang.Reason << ")\n";
    else
      out << (dryRun ? "to be converted\n" : "converted\n");
  }
}

// The lines of every file, unless Quiet, then the summary.
void PrintReport(const TRunReport& report, bool dryRun, bool quiet, std::ostream& out) {
  // Quiet drops the backup lines as well as the file lines; the summary is printed either way.
  if (!quiet) PrintFileLines(report, dryRun, out);
  out << SummaryLine(report, dryRun) << '\n';
}

}  // namespace

// The order of the tests decides: an inspection command comes first, then usage errors, then help,
// which wins over version when both are given.
int RunCommandLine(const std::vector<std::string>& args, TRunner& runner, std::ostream& out, std::ostream& err) {
  if (IsInspectionCommand(args)) return RunInspectionCommand(args, out, err);
  TOptions options;
  if (const auto error = ParseArgs(args, options)) return UsageError(*error, err);
  if (options.Help) {
    out << kUsage;
    return kExitSuccess;
  }
  if (options.Version) {
    out << "orvconv " << ORV_VERSION << '\n';
    return kExitSuccess;
  }
  try {
    // The backup directory has to be set before the run starts, since Run and Check take only the
    // source and language directories.
    if (options.BackupDir) runner.SetBackupDir(*options.BackupDir);
    // The null observer means that nobody follows the progress; TConversionRun puts a silent one
    // in its place.
    const TRunReport report = options.DryRun ? runner.Check(*options.SourceDir, *options.LangDir)
                                             : runner.Run(*options.SourceDir, *options.LangDir, nullptr);
    PrintReport(report, options.DryRun, options.Quiet, out);
    return kExitSuccess;
  } catch (const std::exception& e) {
    return Failed(e, out, err);
  }
}

int UsageError(const std::string& error, std::ostream& err) {
  // Only a pointer to --help is printed, not the whole usage text, so the error itself stays in
  // view.
  err << "orvconv: " << error << "\nTry 'orvconv --help' for more information.\n";
  return kExitUsage;
}

int Failed(const std::exception& error, std::ostream& out, std::ostream& err) {
  // Results already written are pushed out first, so that they come before the message when both
  // streams end up in the same place.
  out.flush();
  // ErrorMessageText may add a full stop: a message ending in "l" (code 108, above 46 for ".")
  // gets one, a message ending in ")" (code 41) does not.
  err << ErrorMessageText(error.what()) << '\n';
  return kExitRunFailed;
}

}  // namespace orv
