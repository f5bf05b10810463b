#pragma once

// Every fault a check found, not only the first. The check goes on past a
// fault and notes each one, of every file, up to a cap, so that one run
// tells a user all that stands in the way; the run then writes nothing.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "base/errors.h"

namespace orv {

// One fault: the file it concerns (empty when it concerns none), where in
// that file when known (line and column from 1; 0 when not known), and the
// message as the run words it, file name and place included.
struct TRunFault {
  std::string FileName;
  int32_t Line = 0;
  int32_t Column = 0;
  std::string Message;
};

// How many faults a check lists; the rest are only counted.
inline constexpr size_t kFaultsListed = 100;

// The faults of a check that found any. Its message is the fault's own
// when there is exactly one, so that a single fault reads as it always
// has, and the file it concerns is then the exception's too; otherwise it
// says how many there are: "The check found 3 faults; nothing was written".
class ERunFaults : public Exception {
 public:
  ERunFaults(std::vector<TRunFault> faults, size_t more);

  const std::vector<TRunFault>& Faults() const { return FFaults; }
  // The faults found beyond those listed.
  size_t More() const { return FMore; }
  size_t Count() const { return FFaults.size() + FMore; }

 private:
  std::vector<TRunFault> FFaults;
  size_t FMore;
};

// What a check that found Count faults says of them all: "The check found
// 3 faults; nothing was written".
std::string FaultsFoundText(size_t count);

// The fault that Error stands for, in the run's words (RaiseInRunWords):
// its message, its file, and its line and column where they are a place in
// the file itself. Error must be a failure of one file or of the check;
// a stop asked for is none (see TFaultList::Note).
TRunFault FaultOf(std::exception_ptr error);

// The faults of one check, in the order found: the first kFaultsListed
// kept, the rest counted.
class TFaultList {
 public:
  // Notes the error being handled, or Error, as a fault. A stop asked for
  // (EInterrupted) and a want of memory outside any file are no faults of
  // the project: they are raised again at once.
  void Note();
  void Note(std::exception_ptr error);

  bool Empty() const { return FFaults.empty(); }
  size_t Count() const { return FFaults.size() + FMore; }
  // Raises ERunFaults with every fault noted; nothing when there is none.
  void RaiseAny();

 private:
  std::vector<TRunFault> FFaults;
  size_t FMore = 0;
};

}  // namespace orv
