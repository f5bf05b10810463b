#include "run/in_order.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <set>
#include <string>
#include <system_error>
#include <thread>

namespace orv {
namespace {

// Items that take longer the earlier they come, so that workers finish them
// out of order.
std::string SlowFirst(size_t i, size_t count) {
  std::this_thread::sleep_for(std::chrono::microseconds(200 * (count - i)));
  return "item " + std::to_string(i);
}

TEST(InOrderTest, ResultsComeInIndexOrderWhateverTheWorkers) {
  struct Case {
    const char* Name;
    size_t Count;
    size_t MaxWorkers;
  };
  const Case cases[] = {
      {"no items", 0, 8}, {"one item", 1, 8}, {"done by the caller", 20, 1}, {"two workers", 20, 2}, {"eight", 50, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    std::atomic<int> calls{0};
    TInOrder<std::string> work(
        c.Count,
        [&](size_t i) {
          ++calls;
          return SlowFirst(i, c.Count);
        },
        c.MaxWorkers);
    for (size_t i = 0; i < c.Count; ++i) EXPECT_EQ(work.Take(i), "item " + std::to_string(i));
    EXPECT_EQ(calls, static_cast<int>(c.Count));
  }
}

// A thread that the system will not start means fewer workers, down to
// none: every item is still done, once, and its result comes in order.
TEST(InOrderTest, ThreadsThatCannotStartLeaveTheWorkToFewer) {
  if (std::thread::hardware_concurrency() < 2) GTEST_SKIP() << "one core: no worker is ever started";
  for (const size_t started : {size_t{0}, size_t{1}}) {
    SCOPED_TRACE("threads started: " + std::to_string(started));
    size_t asked = 0;
    const TThreadStarter starter = [&](std::function<void()> body) {
      if (++asked > started) throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
      return std::thread(std::move(body));
    };
    std::atomic<int> calls{0};
    {
      TInOrder<std::string> work(
          40,
          [&](size_t i) {
            ++calls;
            return SlowFirst(i, 40);
          },
          8, starter);
      for (size_t i = 0; i < 40; ++i) EXPECT_EQ(work.Take(i), "item " + std::to_string(i));
    }
    EXPECT_EQ(calls, 40);
    EXPECT_GE(asked, started + 1);
  }
}

TEST(InOrderTest, WorkRunsBesideTheCallerWhereThereAreCores) {
  if (std::thread::hardware_concurrency() < 2) GTEST_SKIP() << "one core: the caller does every item";
  const std::thread::id caller = std::this_thread::get_id();
  TInOrder<std::thread::id> work(16, [](size_t) { return std::this_thread::get_id(); }, 2);
  std::set<std::thread::id> threads;
  for (size_t i = 0; i < 16; ++i) threads.insert(work.Take(i));
  EXPECT_EQ(threads.count(caller), 0u);
  EXPECT_GE(threads.size(), 1u);
}

TEST(InOrderTest, StoppingEarlyEndsTheWorkersAfterTheItemAtHand) {
  std::atomic<int> calls{0};
  {
    TInOrder<int> work(
        1000,
        [&](size_t i) {
          ++calls;
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
          return static_cast<int>(i);
        },
        2);
    EXPECT_EQ(work.Take(0), 0);
    EXPECT_EQ(work.Take(1), 1);
  }  // the caller stops here, with most items not taken
  EXPECT_LT(calls.load(), 1000);
}

// However many items there are, the workers start none more than twice
// their number past the last one taken: so many results wait at most.
TEST(InOrderTest, WorkersRunNoFurtherAheadThanTwiceTheirNumber) {
  for (const size_t workers : {size_t{1}, size_t{2}, size_t{4}}) {
    SCOPED_TRACE(workers);
    std::atomic<size_t> furthest{0};
    TInOrder<size_t> work(
        1000,
        [&](size_t i) {
          size_t seen = furthest.load();
          while (i > seen && !furthest.compare_exchange_weak(seen, i)) {
          }
          return i;
        },
        workers);
    for (size_t taken = 0; taken < 3; ++taken) {
      EXPECT_EQ(work.Take(taken), taken);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));  // time enough to run far ahead
      EXPECT_LE(furthest.load(), taken + 2 * workers);
    }
  }
}

}  // namespace
}  // namespace orv
