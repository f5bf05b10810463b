#pragma once

// The inspection commands of the command line:
//
//   orvconv dump [--json] FILE          a language file of any layout, for a
//                                       person or as JSON (lang_dump.h)
//   orvconv form2text FILE [OUT]        the text form of a binary form file,
//                                       to OUT or to standard output
//   orvconv text2form FILE [OUT]        a form text to a binary form file, to
//                                       OUT or over FILE (form_text_commands.h)
//
// Each also takes --help, for its own help text. A FILE of "-" is standard
// input, an OUT of "-" standard output (text2form - writes to standard
// output too). Files are replaced atomically; a failure leaves them as they
// were.

#include <istream>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

namespace orv {

struct TInspectionCommand {
  const char* Name;
  const char* Operands;  // as in its usage line: "[--json] FILE"
  const char* Summary;   // one line for the list of commands
};

// Every inspection command, in the order the help lists them.
std::span<const TInspectionCommand> InspectionCommands();

// The help text of the inspection command Name, or nothing when there is
// no such command.
std::optional<std::string> InspectionCommandHelp(const std::string& name);

// Whether Args (without the program name) name an inspection command.
bool IsInspectionCommand(const std::vector<std::string>& args);

// Runs the inspection command of Args. A file named "-" is In when read and
// Out when written; results go to Out, failures and usage errors to Err.
// Returns the exit status of the command line.
int RunInspectionCommand(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err);

}  // namespace orv
