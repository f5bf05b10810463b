#include "winlocale/collation.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

#include "winlocale/collation_key_maker.h"

namespace orv {

namespace {

// Below this many texts a thread costs more than it saves.
constexpr size_t kTextsPerThread = 2048;
constexpr size_t kMaxThreads = 8;

}  // namespace

std::vector<std::string> CollationKeys(const std::vector<std::string_view>& texts) {
  std::vector<std::string> keys(texts.size());
  const size_t cores = std::max(1u, std::thread::hardware_concurrency());
  const size_t parts = std::min({cores, kMaxThreads, std::max<size_t>(1, texts.size() / kTextsPerThread)});
  // Part P makes the keys of every Parts-th text from P: names that come in
  // a row are alike, and each part gets its share of the long ones.
  const auto make = [&](size_t part, auto&& key) {
    for (size_t i = part; i < texts.size(); i += parts) keys[i] = key(texts[i]);
  };
  std::vector<std::thread> threads;
  std::vector<std::exception_ptr> errors(parts);
  size_t part = 1;
  try {
    for (; part < parts; ++part) {
      std::shared_ptr<TKeyMaker> maker = KeyMakerForAnotherThread();
      threads.emplace_back([&, part, maker] {
        try {
          make(part, [&](std::string_view text) { return maker->Key(text); });
        } catch (...) {
          errors[part] = std::current_exception();
        }
      });
    }
  } catch (const std::system_error&) {
    // A thread the system will not start: this one makes the keys of the
    // parts left.
  } catch (...) {
    errors[0] = std::current_exception();
  }
  if (!errors[0]) {
    try {
      for (size_t rest = part; rest < parts; ++rest)
        make(rest, [](std::string_view text) { return CollationKey(text); });
      make(0, [](std::string_view text) { return CollationKey(text); });
    } catch (...) {
      errors[0] = std::current_exception();
    }
  }
  for (std::thread& thread : threads) thread.join();
  for (const std::exception_ptr& error : errors) {
    if (error) std::rethrow_exception(error);
  }
  return keys;
}

}  // namespace orv
