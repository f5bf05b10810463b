#pragma once

// Values held once however often they come: a project with one form in
// several folders gives the same bindings and the same outline for each.

#include <cstddef>
#include <memory>
#include <unordered_map>
#include <utility>

namespace orv {

// Gives back, for each value shared, the equal one met before, or the value
// itself, which is then held for those that come after it. Hash is the
// value's hash, equal for equal values. A value met again as the very
// same object is not compared.
template <typename T>
class TSharedPool {
 public:
  std::shared_ptr<const T> Share(std::shared_ptr<const T> value, size_t hash) {
    const auto [begin, end] = FHeld.equal_range(hash);
    for (auto held = begin; held != end; ++held) {
      if (held->second == value || *held->second == *value) return held->second;
    }
    FHeld.emplace(hash, value);
    return value;
  }

 private:
  std::unordered_multimap<size_t, std::shared_ptr<const T>> FHeld;
};

}  // namespace orv
