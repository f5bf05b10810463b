#pragma once

// Running the command line program orvconv as a user runs it, through the
// shell, with what it printed and its exit status. POSIX only: the Windows
// build runs orvconv.exe under Wine from ctest (cmake/orvconv-wine-test.cmake).

#include <optional>
#include <string>
#include <vector>

namespace orv::test {

struct TOutcome {
  int Status;  // the exit status; -1 when the program did not end normally
  std::string Out;
  std::string Err;
};

// Files in place of the standard streams, where given: Input is read as
// standard input, Output written as standard output (Out stays empty).
// Seconds, where given, limits the run: a program that hangs is stopped
// after that long and the outcome's status is that of timeout(1), 124.
struct TStreams {
  std::string Input;
  std::string Output;
  int Seconds = 0;
};

// Runs orvconv with Args, each quoted for the shell; Env, when given, is put
// before the command as the shell's variable settings ("LANG=de_DE.UTF-8").
// What it prints is caught in a scratch directory of its own.
TOutcome RunOrvconv(const std::vector<std::string>& args, const std::string& env = "", const TStreams& streams = {});

// Runs orvconv with Args with its standard error on a terminal: a
// pseudo-terminal that script(1) makes and records. Err is what the
// terminal was given; standard output goes
// to a file, Out. The status is script's. Nothing when script(1) cannot be
// run here.
std::optional<TOutcome> RunOrvconvOnTerminal(const std::vector<std::string>& args);

}  // namespace orv::test
