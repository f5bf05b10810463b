#pragma once

// Every fault a check found, not only the first. The check goes on past a
// fault and notes each one, of every file, up to a cap, so that one run
// tells a user all that stands in the way; the run then writes nothing.

#include <cstddef>
#include <cstdint>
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

// The faults of a check that found any. Its message is the first fault's
// when there is one; otherwise it says how many there are.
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

}  // namespace orv
