#pragma once

// Running the command line program orvconv as a user runs it, through the
// shell, with what it printed and its exit status. POSIX only: the Windows
// build runs orvconv.exe under Wine from ctest (cmake/orvconv-wine-test.cmake).

#include <string>
#include <vector>

namespace orv::test {

struct TOutcome {
  int Status;  // the exit status; -1 when the program did not end normally
  std::string Out;
  std::string Err;
};

// Runs orvconv with Args, each quoted for the shell; Env, when given, is put
// before the command as the shell's variable settings ("LANG=de_DE.UTF-8").
// Standard input is the file Input, when given. What it prints is caught in
// a scratch directory of its own.
TOutcome RunOrvconv(const std::vector<std::string>& args, const std::string& env = "", const std::string& input = "");

}  // namespace orv::test
