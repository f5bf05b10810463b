// Loading and saving a large 2.00 language file: 65535 identifiers and 5,000
// property bindings in 50 groups.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "langfile/lang_file_edit.h"
#include "unflushed_disk.h"

namespace {

using namespace orv;

// A scratch copy of the large file, made once.
class TLargeFile {
 public:
  TLargeFile() {
    FDir = (std::filesystem::temp_directory_path() / ("orv-bench-" + std::to_string(::getpid()))).string();
    std::filesystem::create_directories(FDir);
    FPath = FDir + "/Large.lng";
    TzLangFileEdit file(FDir + "/Large.lng");
    // The numbers run from 0 to 65534, so each fits 16 bits and none repeats.
    for (uint32_t i = 0; i < 65535; ++i)
      file.AddIdent(static_cast<uint16_t>(i), "Text number " + std::to_string(i) + " of the application", 0);
    // Each binding gets a number of its own that is among the identifiers added above: form 0,
    // prop 0 gives 0, and form 49, prop 99 gives 49 * 100 + 99 = 4999.
    for (int form = 0; form < 50; ++form)
      for (int prop = 0; prop < 100; ++prop)
        file.AddProp("Form" + std::to_string(form), "Component" + std::to_string(prop) + ".Caption",
                     static_cast<uint16_t>(form * 100 + prop));
    // The saved file serves the benchmarks that take a path, the bytes those that work in memory.
    file.Save();
    FBytes = file.SaveToBytes();
  }
  ~TLargeFile() {
    // With an error code a failed removal is ignored; an exception leaving a destructor would end
    // the program.
    std::error_code ec;
    std::filesystem::remove_all(FDir, ec);
  }
  const std::string& Path() const { return FPath; }
  const TBytes& Bytes() const { return FBytes; }

 private:
  std::string FDir;
  std::string FPath;
  TBytes FBytes;
};

// Built at the first call and shared by all benchmarks here; its directory goes when the program
// ends.
TLargeFile& Large() {
  static TLargeFile large;
  return large;
}

void BM_LoadFromDisk(benchmark::State& state) {
  for (auto _ : state) {
    TzLangFile file(Large().Path());
    benchmark::DoNotOptimize(file.Idents().data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Large().Bytes().size()));
}
BENCHMARK(BM_LoadFromDisk)->Unit(benchmark::kMillisecond);

void BM_LoadFromBytes(benchmark::State& state) {
  for (auto _ : state) {
    TzLangFile file("/bench/Large.lng", Large().Bytes());
    benchmark::DoNotOptimize(file.Idents().data());
  }
}
BENCHMARK(BM_LoadFromBytes)->Unit(benchmark::kMillisecond);

void BM_SaveToBytes(benchmark::State& state) {
  // Loaded once before the loop, so that building the bytes is all that is timed.
  TzLangFileEdit file("/bench/Large.lng", Large().Bytes());
  for (auto _ : state) {
    TBytes bytes = file.SaveToBytes();
    benchmark::DoNotOptimize(bytes.data());
  }
}
BENCHMARK(BM_SaveToBytes)->Unit(benchmark::kMillisecond);

// The whole save: bytes built, written to a temporary file and renamed over
// the file; Arg(1) flushes to disk as a real save does.
void BM_SaveToDisk(benchmark::State& state) {
  TzLangFileEdit file(Large().Path());
  std::optional<bench::TUnflushedDisk> unflushed;
  // Arg(0) puts the wrapper in place until the function returns; with Arg(1) the optional stays
  // empty and the flushes happen.
  if (state.range(0) == 0) unflushed.emplace();
  for (auto _ : state) file.Save();
}
BENCHMARK(BM_SaveToDisk)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
