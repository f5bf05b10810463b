/*
 * Gathers the errors of a check into a capped list and raises them together as one exception. Each
 * error noted is first sorted by class, so that a stop or a want of memory goes straight back to
 * the caller, and the others are reworded and reduced to a file, a place and a message.
 */
#include "run/run_faults.h"

#include <new>
#include <utility>

#include "base/text.h"
#include "os/files.h"
#include "os/interrupts.h"
#include "run/failure_words.h"

namespace orv {

namespace {

// With 100 faults listed and 5 more counted, the message speaks of 105.
std::string FaultsMessage(const std::vector<TRunFault>& faults, size_t more) {
  if (faults.size() == 1 && more == 0) return faults.front().Message;
  return FaultsFoundText(faults.size() + more);
}

// The file a single fault names, for the exception's own FileName.
std::string SingleFaultFile(const std::vector<TRunFault>& faults, size_t more) {
  return faults.size() == 1 && more == 0 ? faults.front().FileName : std::string();
}

}  // namespace

// The base is built before the members, so both helpers read faults before it is moved from.
ERunFaults::ERunFaults(std::vector<TRunFault> faults, size_t more)
    : Exception(SingleFaultFile(faults, more), "", FaultsMessage(faults, more)),
      FFaults(std::move(faults)),
      FMore(more) {}

std::string FaultsFoundText(size_t count) {
  return "The check found " + Plural(count, "fault", "faults") + "; " + std::string(kNothingWritten);
}

TRunFault FaultOf(std::exception_ptr error) {
  TRunFault fault;
  try {
    // The inner handler makes the error current, as RaiseInRunWords requires; what that throws is
    // caught by the outer handlers.
    try {
      std::rethrow_exception(error);
    } catch (...) {
      RaiseInRunWords();
    }
  } catch (const EFileChanged& e) {
    fault.FileName = e.FileName();
    fault.Message = e.Message();
  } catch (const Exception& e) {
    fault.FileName = e.FileName();
    if (e.PlaceInFile()) {
      fault.Line = e.Line();
      fault.Column = e.Column();
    }
    fault.Message = e.Message();
  } catch (const std::exception& e) {
    fault.Message = e.what();
  }
  return fault;
}

void TFaultList::Note() { Note(std::current_exception()); }

void TFaultList::Note(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const EInterrupted&) {
    throw;
  } catch (const std::bad_alloc&) {
    throw;
  } catch (...) {
  }
  // The 101st fault only raises FMore to 1, without being worded.
  if (FFaults.size() < kFaultsListed)
    FFaults.push_back(FaultOf(std::move(error)));
  else
    ++FMore;
}

void TFaultList::RaiseAny() {
  // Testing FFaults is enough, since FMore grows only once FFaults is full.
  if (FFaults.empty()) return;
  throw ERunFaults(std::move(FFaults), FMore);
}

}  // namespace orv
