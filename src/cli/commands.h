#pragma once

// The commands of orvconv in one table: each with its name, its operands,
// the line that lists it, its help and the function that runs it. The
// table drives both the help and the dispatch (command_line.cpp), so that
// a command is added in one place.

#include <istream>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "run/runner.h"

namespace orv {

struct TCommand;

// One call of a command: the arguments after its name, the runner of the
// conversion, and the three standard streams.
struct TCommandCall {
  const TCommand& Command;
  const std::vector<std::string>& Args;  // the command's name first
  TRunner& Runner;
  std::istream& In;
  std::ostream& Out;
  std::ostream& Err;
};

struct TCommand {
  const char* Name;
  const char* Operands;  // as in its usage line: "[--json] FILE"
  const char* Summary;   // one line for the list of commands
  const char* Help;      // what it does and its options, after its usage line; null: the program's help
  // Runs the command; gives the exit status (exit_status.h).
  int (*Run)(const TCommandCall& call);
  bool ListWithOperands;  // whether the list of commands shows its operands
};

// Every command, in the order the help lists them.
std::span<const TCommand> Commands();

// The command called Name; null when there is none.
const TCommand* FindCommand(std::string_view name);

// "Usage: orvconv NAME OPERANDS" and the help of Command.
std::string CommandHelp(const TCommand& command);

// The help of the program: its usage lines, what it does, the options of a
// run, every command and the exit statuses.
std::string ProgramHelp();

}  // namespace orv
