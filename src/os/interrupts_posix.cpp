// Requests to stop on POSIX systems: SIGINT, SIGTERM and SIGHUP, noted by a
// handler that only stores the signal's number.

#include <signal.h>

#include <atomic>
#include <cstdlib>
#include <iterator>
#include <string>
#include <utility>

#include "os/interrupts.h"

namespace orv {

namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

// The signal that asked to stop, 0 for none. Set by the handler, on any
// thread of the process.
std::atomic<int> gPending{0};
int gDepth = 0;  // scopes alive
struct sigaction gPrevious[std::size(kStopSignals)];
bool gCaught[std::size(kStopSignals)];

extern "C" void NoteStop(int signal) {
  int none = 0;
  gPending.compare_exchange_strong(none, signal);
}

}  // namespace

TInterruptScope::TInterruptScope() : FOuter(gDepth++ == 0) {
  if (!FOuter) return;
  gPending = 0;
  struct sigaction action {};
  action.sa_handler = NoteStop;
  sigemptyset(&action.sa_mask);
  // Reads and writes that a signal breaks are carried on where they stood.
  action.sa_flags = SA_RESTART;
  for (size_t i = 0; i < std::size(kStopSignals); ++i) {
    ::sigaction(kStopSignals[i], nullptr, &gPrevious[i]);
    // A signal the process was told to ignore (SIGHUP under nohup) stays ignored.
    gCaught[i] = gPrevious[i].sa_handler != SIG_IGN;
    if (gCaught[i]) ::sigaction(kStopSignals[i], &action, nullptr);
  }
}

TInterruptScope::~TInterruptScope() {
  --gDepth;
  if (!FOuter) return;
  for (size_t i = 0; i < std::size(kStopSignals); ++i) {
    if (gCaught[i]) ::sigaction(kStopSignals[i], &gPrevious[i], nullptr);
  }
  const int untaken = gPending.exchange(0);
  if (untaken != 0) ::raise(untaken);
}

bool InterruptPending() { return gPending != 0; }

void CheckInterrupt(std::string outcome) {
  const int signal = gPending.exchange(0);
  if (signal != 0) throw EInterrupted(signal, std::move(outcome));
}

void EndAsInterrupted(int signal) {
  ::signal(signal, SIG_DFL);
  ::raise(signal);
  std::_Exit(128 + signal);
}

std::string InterruptName(int signal) {
  switch (signal) {
    case SIGINT:
      return "Ctrl+C (SIGINT)";
    case SIGTERM:
      return "SIGTERM";
    case SIGHUP:
      return "SIGHUP";
    default:
      return "signal " + std::to_string(signal);
  }
}

}  // namespace orv
