#pragma once

// Work on worker threads, results in order: what the run uses to cut form
// files and convert language files on every core while the window still
// sees them one after another.

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

namespace orv {

// Starts a thread that runs Body, or raises std::system_error when the
// system will not start one, as std::thread does.
using TThreadStarter = std::function<std::thread(std::function<void()> body)>;
inline std::thread StartThread(std::function<void()> body) { return std::thread(std::move(body)); }

// Does Work(0), Work(1), ... on worker threads, one per core, while the
// caller takes the results in index order: the caller sees what doing them
// one after another would give. Workers run ahead of the caller, by at most
// twice as many items as there are workers, so that no more results than
// that wait in memory however many items there are; when the caller stops
// early, the workers stop after the item at hand. Work must not throw: it
// keeps its error in its result.
template <typename TResult>
class TInOrder {
 public:
  // At most MaxWorkers threads, and no more than there are cores or items;
  // with fewer than two, Take does each item itself. Start starts each.
  TInOrder(size_t count, std::function<TResult(size_t)> work, size_t maxWorkers = kMaxWorkers,
           TThreadStarter start = StartThread)
      : FWork(std::move(work)), FCount(count), FResults(count), FStart(std::move(start)) {
    const size_t cores = std::max(1u, std::thread::hardware_concurrency());
    const size_t workers = std::min({cores, maxWorkers, count});
    if (workers < 2) return;
    FAhead = 2 * workers;
    // A thread that the system will not start (a limit on the user's
    // processes) means one worker less, down to none: Take then does every
    // item itself. The workers that did start share all the items anyway.
    try {
      for (size_t i = 0; i < workers; ++i) FWorkers.push_back(FStart([this] { Work(); }));
    } catch (const std::system_error&) {
    }
  }
  TInOrder(const TInOrder&) = delete;
  TInOrder& operator=(const TInOrder&) = delete;
  ~TInOrder() {
    {
      const std::lock_guard<std::mutex> lock(FMutex);
      FStop = true;
    }
    FRoom.notify_all();
    for (std::thread& worker : FWorkers) worker.join();
  }

  // The result of the item at Index, once it is there. Each index once.
  TResult Take(size_t index) {
    if (FWorkers.empty()) return FWork(index);
    std::unique_lock<std::mutex> lock(FMutex);
    FDone.wait(lock, [&] { return FResults[index].has_value(); });
    TResult result = std::move(*FResults[index]);
    FResults[index].reset();
    ++FTaken;
    lock.unlock();
    FRoom.notify_all();
    return result;
  }

 private:
  // Beyond eight, the disk rather than the cores sets the pace.
  static constexpr size_t kMaxWorkers = 8;

  void Work() {
    while (!FStop) {
      const size_t index = FNext++;
      if (index >= FCount) return;
      {
        std::unique_lock<std::mutex> lock(FMutex);
        FRoom.wait(lock, [&] { return FStop || index < FTaken + FAhead; });
        if (FStop) return;
      }
      TResult result = FWork(index);
      {
        const std::lock_guard<std::mutex> lock(FMutex);
        FResults[index] = std::move(result);
      }
      FDone.notify_all();
    }
  }

  std::function<TResult(size_t)> FWork;
  size_t FCount;
  std::vector<std::optional<TResult>> FResults;
  TThreadStarter FStart;
  std::vector<std::thread> FWorkers;
  std::atomic<size_t> FNext{0};
  std::atomic<bool> FStop{false};
  size_t FTaken = 0;  // results the caller has taken
  size_t FAhead = 0;  // how far past them the workers may start an item
  std::mutex FMutex;
  std::condition_variable FDone;
  std::condition_variable FRoom;
};

}  // namespace orv
