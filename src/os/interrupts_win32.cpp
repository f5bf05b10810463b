// Requests to stop on Windows: the console's control events, noted by a
// handler that the system calls on a thread of its own.

#include <atomic>
#include <string>
#include <utility>

#include "os/interrupts.h"
#include "os/windows_api.h"

namespace orv {

namespace {

// The event that asked to stop plus one (CTRL_C_EVENT is 0), 0 for none.
std::atomic<int> gPending{0};
int gDepth = 0;
// Set while no scope is alive: the handler of a closing console waits for
// it, since the system ends the process as soon as the handler returns.
HANDLE gScopeOver = nullptr;

BOOL WINAPI NoteStop(DWORD event) {
  int none = 0;
  gPending.compare_exchange_strong(none, static_cast<int>(event) + 1);
  if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
    // The system allows a few seconds; the renames of a replace set take
    // far less.
    WaitForSingleObject(gScopeOver, 4000);
  }
  return TRUE;
}

}  // namespace

TInterruptScope::TInterruptScope() : FOuter(gDepth++ == 0) {
  if (!FOuter) return;
  gPending = 0;
  if (!gScopeOver) gScopeOver = CreateEventA(nullptr, TRUE, TRUE, nullptr);
  ResetEvent(gScopeOver);
  SetConsoleCtrlHandler(NoteStop, TRUE);
}

TInterruptScope::~TInterruptScope() {
  --gDepth;
  if (!FOuter) return;
  SetConsoleCtrlHandler(NoteStop, FALSE);
  SetEvent(gScopeOver);
  const int untaken = gPending.exchange(0);
  if (untaken != 0) EndAsInterrupted(untaken - 1);
}

bool InterruptPending() { return gPending != 0; }

void CheckInterrupt(std::string outcome) {
  const int pending = gPending.exchange(0);
  if (pending != 0) throw EInterrupted(pending - 1, std::move(outcome));
}

void EndAsInterrupted(int) { ExitProcess(STATUS_CONTROL_C_EXIT); }

std::string InterruptName(int signal) {
  switch (signal) {
    case CTRL_C_EVENT:
      return "Ctrl+C";
    case CTRL_BREAK_EVENT:
      return "Ctrl+Break";
    default:
      return "the closing of the console";
  }
}

}  // namespace orv
