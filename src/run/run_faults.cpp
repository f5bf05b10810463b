#include "run/run_faults.h"

#include <utility>

#include "base/text.h"

namespace orv {

namespace {

std::string FaultsMessage(const std::vector<TRunFault>& faults, size_t more) {
  if (faults.size() == 1 && more == 0) return faults.front().Message;
  return "The check found " + Plural(faults.size() + more, "fault", "faults") + "; nothing was written";
}

}  // namespace

ERunFaults::ERunFaults(std::vector<TRunFault> faults, size_t more)
    : Exception(FaultsMessage(faults, more)), FFaults(std::move(faults)), FMore(more) {}

}  // namespace orv
