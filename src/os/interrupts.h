#pragma once

// Requests to stop: Ctrl+C, SIGTERM and SIGHUP on POSIX systems; Ctrl+C,
// Ctrl+Break and the closing of the console on Windows.
//
// While a TInterruptScope lives, such a request does not end the process at
// once: it is noted, and the work in the scope asks for it at the points
// where it can stop with every file as it was (CheckInterrupt). Where it
// cannot stop (among the renames of a set of files) it carries on and asks
// afterwards. A request that nobody took when the scope ends is handed on as
// if no scope had been there: the process then ends as the request says.

#include <string>
#include <utility>

#include "base/errors.h"

namespace orv {

// A stop that was asked for and taken. Signal is the request as the system
// numbers it (SIGINT, SIGTERM, SIGHUP; on Windows the console event), and
// Outcome what the stop left, in the words of the one who took it, or
// nothing when that one cannot tell (a caller above it knows better). The
// message: "Stopped by <request>" ("Stopped by Ctrl+C (SIGINT)"), and
// "; <outcome>" after it when there is one.
class EInterrupted : public Exception {
 public:
  explicit EInterrupted(int signal, std::string outcome = {});
  int Signal() const { return FSignal; }
  const std::string& Outcome() const { return FOutcome; }

 private:
  int FSignal;
  std::string FOutcome;
};

class TInterruptScope {
 public:
  TInterruptScope();
  TInterruptScope(const TInterruptScope&) = delete;
  TInterruptScope& operator=(const TInterruptScope&) = delete;
  ~TInterruptScope();

 private:
  bool FOuter;  // the scope that installed the handlers; inner scopes only nest
};

// Whether a stop was asked for in a scope and not taken yet.
bool InterruptPending();

// Raises EInterrupted, taking the request, when one is pending, with
// Outcome as the caller words it (EInterrupted).
void CheckInterrupt(std::string outcome = {});

// Ends the process as the request Signal would have ended it without a
// scope (a shell then sees it ended by that signal).
[[noreturn]] void EndAsInterrupted(int signal);

// How the request Signal is named to the user: "Ctrl+C (SIGINT)", "SIGTERM".
std::string InterruptName(int signal);

inline EInterrupted::EInterrupted(int signal, std::string outcome)
    : Exception("Stopped by " + InterruptName(signal) + (outcome.empty() ? "" : "; " + outcome)),
      FSignal(signal),
      FOutcome(std::move(outcome)) {}

}  // namespace orv
