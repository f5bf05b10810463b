/*
 * Words the message of a command that fails and returns the matching exit status, so that a caller
 * can return the call itself.
 */
#include "cli/exit_status.h"

#include "run/error_text.h"
#include "base/text.h"

namespace orv {

int UsageError(const std::string& error, std::ostream& err) {
  err << "orvconv: " << ShownText(error) << "\nTry 'orvconv --help' for more information.\n";
  return kExitUsage;
}

int Failed(const std::exception& error, std::ostream& out, std::ostream& err) {
  // Keeps earlier output ahead of the message when both streams go to one terminal.
  out.flush();
  err << "orvconv: " << ErrorMessageText(error.what()) << '\n';
  return kExitRunFailed;
}

}  // namespace orv
