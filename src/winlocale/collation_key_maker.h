#pragma once

// What CollationKeys needs of each platform's collation: keys made on
// another thread in the collation of the thread that asks.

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
};

// A key maker for another thread in the collation that CollationKey uses on
// this thread now.
std::unique_ptr<TKeyMaker> KeyMakerForAnotherThread();

}  // namespace orv
