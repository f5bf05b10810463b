#pragma once

// Keys made on another thread in the collation of the thread that asks:
// what CollationKeys needs of each platform's collation, and what a caller
// needs that has keys made on threads of its own for a table that one
// thread files.

#include <memory>
#include <string>
#include <string_view>

namespace orv {

// Makes keys as CollationKey does, in the collation it was made for, on one
// thread at a time, whichever.
class TKeyMaker {
 public:
  virtual ~TKeyMaker() = default;
  virtual std::string Key(std::string_view text) = 0;
  // One more, for another thread, in the same collation; on any thread.
  virtual std::unique_ptr<TKeyMaker> Another() const = 0;
};

// A key maker for another thread in the collation that CollationKey uses on
// this thread now.
std::unique_ptr<TKeyMaker> KeyMakerForAnotherThread();

}  // namespace orv
