#include "app/command_line.h"

#include <exception>
#include <optional>

#include "app/error_text.h"
#include "app/inspect_commands.h"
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

struct TOptions {
  std::optional<std::string> SourceDir;
  std::optional<std::string> LangDir;
  std::optional<std::string> BackupDir;
  bool DryRun = false;
  bool Help = false;
  bool Version = false;
};

// Parses Args into Options; returns an error text, or nothing when they are sound.
std::optional<std::string> ParseArgs(const std::vector<std::string>& args, TOptions& options) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    std::optional<std::string>* target = nullptr;
    std::string name = arg;
    std::optional<std::string> inlineValue;
    if (const size_t eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
      name = arg.substr(0, eq);
      inlineValue = arg.substr(eq + 1);
    }
    if (name == "--source") {
      target = &options.SourceDir;
    } else if (name == "--lang") {
      target = &options.LangDir;
    } else if (name == "--backup") {
      target = &options.BackupDir;
    } else if (!inlineValue && arg == "--dry-run") {
      options.DryRun = true;
      continue;
    } else if (!inlineValue && (arg == "--help" || arg == "-h")) {
      options.Help = true;
      continue;
    } else if (!inlineValue && arg == "--version") {
      options.Version = true;
      continue;
    } else {
      return "unknown argument '" + arg + "'";
    }
    if (target->has_value()) return name + " is given twice";
    if (inlineValue) {
      *target = *inlineValue;
    } else if (i + 1 < args.size()) {
      *target = args[++i];
    } else {
      return name + " needs a directory";
    }
    // An empty text would name the root of the file system.
    if (target->value().empty()) return name + " needs a directory";
  }
  if (options.Help || options.Version) return std::nullopt;
  if (!options.SourceDir) return "--source is missing";
  if (!options.LangDir) return "--lang is missing";
  return std::nullopt;
}

void PrintReport(const TRunReport& report, bool dryRun, std::ostream& out) {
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
    if (lang.LeftAlone)
      out << (dryRun ? "to be left alone (" : "left alone (") << lang.Reason << ")\n";
    else
      out << (dryRun ? "to be converted\n" : "converted\n");
  }
  out << SummaryLine(report, dryRun) << '\n';
}

}  // namespace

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
    if (options.BackupDir) runner.SetBackupDir(*options.BackupDir);
    const TRunReport report = options.DryRun ? runner.Check(*options.SourceDir, *options.LangDir)
                                             : runner.Run(*options.SourceDir, *options.LangDir, nullptr);
    PrintReport(report, options.DryRun, out);
    return kExitSuccess;
  } catch (const std::exception& e) {
    return Failed(e, out, err);
  }
}

int UsageError(const std::string& error, std::ostream& err) {
  err << "orvconv: " << error << "\nTry 'orvconv --help' for more information.\n";
  return kExitUsage;
}

int Failed(const std::exception& error, std::ostream& out, std::ostream& err) {
  out.flush();
  err << ErrorMessageText(error.what()) << '\n';
  return kExitRunFailed;
}

}  // namespace orv
