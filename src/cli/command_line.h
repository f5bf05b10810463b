#pragma once

// The command line twin of the window:
//
//   orvconv --source DIR --lang DIR [--dry-run] [--backup-dir DIR] [--quiet] [--json]
//
// performs exactly the run of one press of "Convert" and prints a line per
// file and a summary, or with --json the report as JSON (run_report.h);
// --dry-run performs the check alone and writes nothing;
// --backup-dir copies the files to be rewritten first (backup.h). The
// inspection commands dump, form2text and text2form are inspect_commands.h;
// "orvconv help [COMMAND]" shows the help of the program or of a command.

#include <exception>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "run/runner.h"

namespace orv {

// Exit statuses of the command line.
inline constexpr int kExitSuccess = 0;
inline constexpr int kExitRunFailed = 1;
inline constexpr int kExitUsage = 2;

// Runs the command line given as Args (without the program name) on Runner.
// A command reads In for a file named "-"; results go to Out, failures and
// usage errors to Err. Returns the exit status; kExitRunFailed also when Out
// could not be written.
int RunCommandLine(const std::vector<std::string>& args, TRunner& runner, std::istream& in, std::ostream& out,
                   std::ostream& err);

// Prints a usage error and the hint to --help to Err; gives kExitUsage.
int UsageError(const std::string& error, std::ostream& err);

// Prints the message of a failed run or command to Err, after what was
// written to Out, as the window's error box shows it, after "orvconv: ";
// gives kExitRunFailed.
int Failed(const std::exception& error, std::ostream& out, std::ostream& err);

}  // namespace orv
