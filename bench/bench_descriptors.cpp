// A project of 20,000 forms converted under a limit of 256 open files, as
// many shells, containers and CI systems set it: the run holds a directory
// rather than each file, so its descriptors do not grow with the project.
// Reports the time per form and the most descriptors the run had open at
// once (sampled every half millisecond from /proc/self/fd), disk flushes
// skipped so that the figures show our own work.
//
// The project: ORV_BENCH_FORMS (default 20,000) copies of the form fixture
// Form1, each with five bindings, and one old language file.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "run/conversion_run.h"
#include "unflushed_disk.h"

namespace {

namespace fs = std::filesystem;

int FormCount() {
  const char* env = std::getenv("ORV_BENCH_FORMS");
  return env ? std::atoi(env) : 20000;
}

const fs::path& Project() {
  static const fs::path dir = [] {
    fs::path root = fs::temp_directory_path() / ("orv-bench-fds-" + std::to_string(::getpid()));
    fs::create_directories(root / "forms");
    fs::create_directories(root / "lang");
    const fs::path data = ORV_TEST_DATA;
    for (int i = 0; i < FormCount(); ++i)
      fs::copy_file(data / "forms" / "Form1.dfm", root / "forms" / ("F" + std::to_string(i) + ".dfm"));
    fs::copy_file(data / "lang" / "Example.lng", root / "lang" / "Example.lng");
    return root;
  }();
  return dir;
}

size_t OpenDescriptors() {
  size_t count = 0;
  std::error_code ec;
  for (auto it = fs::directory_iterator("/proc/self/fd", ec); !ec && it != fs::directory_iterator(); it.increment(ec))
    ++count;
  return count;
}

void BM_TwentyThousandFormsUnder256Descriptors(benchmark::State& state) {
  struct rlimit limit;
  ::getrlimit(RLIMIT_NOFILE, &limit);
  const struct rlimit low{256, std::max<rlim_t>(256, limit.rlim_max)};
  ::setrlimit(RLIMIT_NOFILE, &low);
  const fs::path work = Project().string() + "-work";
  orv::bench::TUnflushedDisk unflushed;
  size_t peak = 0;
  double seconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(work);
    fs::copy(Project(), work, fs::copy_options::recursive);
    const size_t before = OpenDescriptors();
    std::atomic<bool> done{false};
    std::atomic<size_t> most{before};
    std::thread sampler([&] {
      while (!done) {
        most = std::max(most.load(), OpenDescriptors());
        std::this_thread::sleep_for(std::chrono::microseconds(500));
      }
    });
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    orv::TConversionRun run;
    benchmark::DoNotOptimize(run.Run((work / "forms").string(), (work / "lang").string(), nullptr));
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.PauseTiming();
    done = true;
    sampler.join();
    // The sampler's own listing of /proc/self/fd is one of them.
    peak = std::max(peak, most.load() - before);
    state.ResumeTiming();
  }
  ::setrlimit(RLIMIT_NOFILE, &limit);
  state.counters["forms"] = FormCount();
  state.counters["descriptors_peak"] = static_cast<double>(peak);
  state.counters["us_per_form"] = seconds * 1e6 / static_cast<double>(state.iterations()) / FormCount();
  fs::remove_all(work);
}
BENCHMARK(BM_TwentyThousandFormsUnder256Descriptors)->Unit(benchmark::kSecond)->Iterations(2)->UseRealTime();

}  // namespace
