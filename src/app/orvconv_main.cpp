// orvconv: the command line twin of the window.

#include <iostream>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/conversion_run.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  orv::TConversionRun run;
  return orv::RunCommandLine(args, run, std::cout, std::cerr);
}
