// A whole conversion run over a project made from the fixtures, with every
// replaced file flushed to disk and without: the difference is what the
// flushes cost. (bench/whole_run.sh times the program itself on a larger
// project, beside cp -r.)
//
// The project: ORV_BENCH_COPIES (default 20) copies of each generated fixture
// form, Large1 once, and ten old language files of 3 000 identifiers each.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>

#include "run/conversion_run.h"
#include "unflushed_disk.h"

namespace {

namespace fs = std::filesystem;

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// An old-layout file: a 16-bit count, identifier and offset pairs, the pool.
std::string OldLangFile(std::mt19937& random, int count) {
  std::string table, pool;
  auto put16 = [&](uint32_t value) {
    table.push_back(static_cast<char>(value & 0xFF));
    table.push_back(static_cast<char>(value >> 8));
  };
  put16(static_cast<uint32_t>(count));
  for (int i = 0; i < count; ++i) {
    put16(static_cast<uint32_t>(random() % 65536));
    put16(static_cast<uint32_t>(pool.size()));
    pool += "Text " + std::to_string(i) + " " + std::string(random() % 8, 'x');
    pool.push_back('\0');
  }
  return table + pool;
}

const fs::path& Project() {
  static const fs::path dir = [] {
    fs::path root = fs::temp_directory_path() / ("orv-bench-run-" + std::to_string(::getpid()));
    fs::create_directories(root / "forms");
    fs::create_directories(root / "lang");
    const fs::path data = ORV_TEST_DATA;
    const char* env = std::getenv("ORV_BENCH_COPIES");
    const int copies = env ? std::atoi(env) : 20;
    for (int form = 1; form <= 12; ++form)
      for (int copy = 0; copy < copies; ++copy)
        fs::copy_file(data / "forms" / ("Form" + std::to_string(form) + ".dfm"),
                      root / "forms" / ("F" + std::to_string(form) + "_" + std::to_string(copy) + ".dfm"));
    fs::copy_file(data / "forms" / "Large1.dfm", root / "forms" / "Large1.dfm");
    std::mt19937 random(1);
    for (int i = 0; i < 10; ++i)
      WriteFile(root / "lang" / ("Lang" + std::to_string(i) + ".lng"), OldLangFile(random, 3000));
    return root;
  }();
  return dir;
}

void BM_WholeRun(benchmark::State& state) {
  const bool flush = state.range(0) != 0;
  const fs::path work = Project().string() + "-work";
  std::optional<orv::bench::TUnflushedDisk> unflushed;
  if (!flush) unflushed.emplace();
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(work);
    fs::copy(Project(), work, fs::copy_options::recursive);
    state.ResumeTiming();
    orv::TConversionRun run;
    benchmark::DoNotOptimize(run.Run((work / "forms").string(), (work / "lang").string(), nullptr));
  }
  fs::remove_all(work);
  state.SetLabel(flush ? "flushed" : "not flushed");
}
BENCHMARK(BM_WholeRun)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3);

// The check alone: every file read and decoded, nothing written.
void BM_Check(benchmark::State& state) {
  for (auto _ : state) {
    orv::TConversionRun run;
    benchmark::DoNotOptimize(run.Check((Project() / "forms").string(), (Project() / "lang").string()));
  }
}
BENCHMARK(BM_Check)->Unit(benchmark::kMillisecond)->Iterations(3);

// Removes the project when the program ends.
struct TCleanUp {
  ~TCleanUp() {
    std::error_code ec;
    fs::remove_all(fs::temp_directory_path() / ("orv-bench-run-" + std::to_string(::getpid())), ec);
  }
} cleanUp;

}  // namespace
