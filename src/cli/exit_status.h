#pragma once

// How orvconv ends: its exit statuses, and the two ways other than success
// in which a command ends, each with its message on standard error.

#include <exception>
#include <ostream>
#include <string>

namespace orv {

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitRunFailed = 1;  // the run or the command failed, or a write error
inline constexpr int kExitUsage = 2;
// A run that wrote every file, whose report could not be written (a closed
// standard output, a full disk): not "nothing written", which 1 says.
inline constexpr int kExitReportLost = 3;

// Prints a usage error and the hint to --help to Err; gives kExitUsage.
int UsageError(const std::string& error, std::ostream& err);

// Prints the message of a failed run or command to Err, after what was
// written to Out, as the window's error box shows it, after "orvconv: ";
// gives kExitRunFailed.
int Failed(const std::exception& error, std::ostream& out, std::ostream& err);

}  // namespace orv
