// orvconv: the command line twin of the window.

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/conversion_run.h"
#include "platform/files.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
#ifdef _WIN32
  // form2text writes the form text's own CR LF: no second CR from text mode.
  _setmode(_fileno(stdout), _O_BINARY);
#endif
  orv::IgnoreFileSizeSignal();
  orv::TConversionRun run;
  return orv::RunCommandLine(args, run, std::cout, std::cerr);
}
