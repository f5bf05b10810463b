/*
 * Turns what the os layer reports, as a directory state or a typed error, into exceptions worded
 * for the user. Directories are checked and files held up front, with a throw on refusal; an error
 * already in flight is reworded from inside its handler and otherwise passes through unchanged.
 */
#include "run/failure_words.h"

#include <new>

#include "base/errors.h"
#include "os/dir_search.h"
#include "os/interrupts.h"

namespace orv {

void CheckDirectory(const std::string& directory, std::string_view role) {
  std::string detail;
  const std::string named = std::string(role) + " " + directory;
  // Only the Unlistable case uses detail; the other refusals are worded from the state alone.
  switch (DirStateOf(directory, detail)) {
    case TDirState::Listable:
      return;
    case TDirState::Missing:
      throw Exception("The " + named + " does not exist");
    case TDirState::NotADirectory:
      throw Exception("The " + named + " is not a directory");
    case TDirState::Unlistable:
      throw Exception("Cannot list the " + named + ": " + detail);
  }
}

THeldFile HoldFile(const std::string& fileName) {
  try {
    return THeldFile(fileName);
  } catch (const EFileHeld& e) {
    throw EFOpenError(e.FileName(), e.Holder() == EFileHeld::THolder::Hold
                                        ? "another run of the convertor holds it"
                                        : "another run of the convertor, or another program, holds it");
  }
}

void RaiseInRunWords() {
  try {
    // Needs an exception being handled: without one, a bare throw calls std::terminate.
    throw;
  } catch (const EFileChanged& e) {
    throw EFileChanged(e.FileName(), e.FileName() + " has changed since it was read; " + std::string(kNothingWritten));
  } catch (const EInterrupted& e) {
    // An outcome already set must survive, or a finished run would be reported as unwritten.
    if (!e.Outcome().empty()) throw;
    throw EInterrupted(e.Signal(), std::string(kNothingWritten));
  } catch (const std::bad_alloc&) {
    // Memory runs out only while the run reads and builds its files: the
    // renames allocate nothing.
    throw Exception("not enough memory for the run; " + std::string(kNothingWritten));
  }
}

}  // namespace orv
