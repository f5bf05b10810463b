#pragma once

// The bindings that the form pass collects and the language files receive.

#include <cstdint>
#include <string>
#include <vector>

namespace orv {

// One binding: the form's object name, "." and the property name within the
// form, with the identifier number as the form file stores it.
struct TBinding {
  std::string Name;
  int32_t Ident = 0;
  bool operator==(const TBinding&) const = default;
};
using TBindingList = std::vector<TBinding>;

}  // namespace orv
