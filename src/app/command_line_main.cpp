// orvconv: the command line twin of the window.

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/conversion_run.h"
#include "platform/files.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // form2text writes the form text's own CR LF, and "-" passes a binary
  // form file through: no CR added or taken away by text mode.
  orv::UseBinaryStandardStreams();
  orv::IgnoreFileSizeSignal();
  orv::TConversionRun run;
  return orv::RunCommandLine(args, run, std::cin, std::cout, std::cerr);
}
