#pragma once

// The inspection commands of the command line (their rows of the command
// table are in commands.cpp):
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

#include "cli/commands.h"

namespace orv {

// Runs the inspection command of Call. A file named "-" is its In when
// read and its Out when written; results go to Out, failures and usage
// errors to Err. Returns the exit status of the command line.
int RunInspectionCommand(const TCommandCall& call);

}  // namespace orv
