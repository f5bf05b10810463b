#pragma once

// The words in which a run tells the user of what the os layer reports as
// facts: a file that another run holds, a file that changed after the run
// read it, a directory of the run that cannot be searched, a stop asked
// for, and what each of them left written. The os layer's errors carry the
// facts (the file, who holds it, the request); the sentences are the run's.

#include <string>
#include <string_view>

#include "os/files.h"

namespace orv {

// What a run has written when it stops or fails: nothing, before the first
// rename; everything, when a stop is taken once the renames are done (they
// finish once begun).
inline constexpr std::string_view kNothingWritten = "nothing was written";
inline constexpr std::string_view kRunComplete = "every file was written first: the run is complete";

// Raises an Exception unless Directory exists, is a directory (or a link to
// one) and can be listed, naming it by Role ("source directory"): "The
// source directory X does not exist", "The source directory X is not a
// directory", "Cannot list the source directory X: Permission denied" (the
// system's text).
void CheckDirectory(const std::string& directory, std::string_view role);

// Holds FileName as the run holds every file it reads (THeldFile). One that
// another holds is refused with EFOpenError: "Cannot open file L/En.lng:
// another run of the convertor holds it"; on Windows, which does not tell
// another run from another program there, "another run of the convertor,
// or another program, holds it".
THeldFile HoldFile(const std::string& fileName);

// Called while an error is handled: raises it again, of the same class, in
// the run's words where the os layer reported a fact:
//
//   src/A.dfm has changed since it was read; nothing was written
//   Stopped by Ctrl+C (SIGINT); nothing was written
//   not enough memory for the run; nothing was written
//
// A stop whose taker said what it left already (CheckInterrupt with
// kRunComplete), and every other error, is raised again as it is.
[[noreturn]] void RaiseInRunWords();

}  // namespace orv
