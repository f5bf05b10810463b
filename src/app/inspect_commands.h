#pragma once

// The inspection commands of the command line:
//
//   orvconv dump FILE.lng [--json]      a language file of any layout, for a
//                                       person or as JSON (lang_dump.h)
//   orvconv form2text FILE.dfm [OUT]    the text form of a binary form file,
//                                       to OUT or to standard output
//   orvconv text2form FILE [OUT]        a form text to a binary form file, to
//                                       OUT or over FILE (form_text_commands.h)
//
// Files are replaced atomically; a failure leaves them as they were.

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace orv {

// Whether Args (without the program name) name an inspection command.
bool IsInspectionCommand(const std::vector<std::string>& args);

// Runs the inspection command of Args. Results go to Out, failures and usage
// errors to Err; returns the exit status of the command line.
int RunInspectionCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace orv
