// orvconv: the command line twin of the window.

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "os/console.h"
#include "run/conversion_run.h"
#include "os/process.h"
#include "os/interrupts.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // form2text writes the form text's own CR LF, and "-" passes a binary
  // form file through: no CR added or taken away by text mode.
  orv::UseBinaryStandardStreams();
  orv::IgnoreFileSizeSignal();
  orv::AllowManyOpenFiles();
  // On a Windows console, every name shows as it is.
  const orv::TConsoleStream consoleOut(std::cout, orv::TStdStream::Output);
  const orv::TConsoleStream consoleErr(std::cerr, orv::TStdStream::Error);
  orv::TErrorStream errStream;
  errStream.Terminal = orv::IsTerminal(orv::TStdStream::Error);
  if (errStream.Terminal) errStream.Columns = orv::TerminalColumns(orv::TStdStream::Error);
  orv::TConversionRun run;
  try {
    return orv::RunCommandLine(args, run, std::cin, std::cout, std::cerr, errStream);
  } catch (const orv::EInterrupted& e) {
    // Said already; a shell or a script sees the run end as the signal asks.
    orv::EndAsInterrupted(e.Signal());
  }
}
