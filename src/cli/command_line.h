#pragma once

// The command line twin of the window:
//
//   orvconv --source DIR --lang DIR [--dry-run] [--backup-dir DIR] [--quiet] [--json] [--strict]
//
// performs exactly the run of one press of "Convert" and prints a line per
// file, the warnings of the run (run/warnings.h) and a summary, or with
// --json the report as JSON (run_report_json.h); a run that fails prints
// every fault its check found on standard error, and with --json the
// faults as JSON (FailureJson); --quiet prints errors only; on a terminal,
// standard error shows how far the run is while it works; --strict makes the
// warnings faults: the run then writes nothing, prints the report as a dry
// run's and fails;
// --dry-run performs the check alone and writes nothing;
// --backup-dir copies the files to be rewritten first (backup.h). The other
// commands (dump, form2text, text2form, help) are those of the table in
// commands.h, which also gives the help.

#include <cstddef>
#include <exception>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "cli/exit_status.h"
#include "run/runner.h"

namespace orv {

// What standard error is: on a terminal, a run shows how far it is
// (progress_line.h).
struct TErrorStream {
  bool Terminal = false;
  size_t Columns = 80;
};

// Runs the command line given as Args (without the program name) on Runner.
// A command reads In for a file named "-"; results go to Out, failures and
// usage errors to Err, which ErrStream describes. Returns the exit status;
// kExitRunFailed also when Out could not be written.
int RunCommandLine(const std::vector<std::string>& args, TRunner& runner, std::istream& in, std::ostream& out,
                   std::ostream& err, const TErrorStream& errStream = {});

}  // namespace orv
