// The conversion run over a project of every form fixture (the 3 MB Large1
// among them) and four old language files: the check alone, which reads and
// converts everything in memory, and a whole run, which checks and then
// writes. Disk flushes are skipped, so that the figures show our own work.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "run/conversion_run.h"
#include "unflushed_disk.h"

namespace {

namespace fs = std::filesystem;
using namespace orv;

class TBenchProject {
 public:
  TBenchProject() {
    std::string pattern = (fs::temp_directory_path() / "orv-bench-XXXXXX").string();
    FRoot = ::mkdtemp(pattern.data());
    Fill();
  }
  ~TBenchProject() { fs::remove_all(FRoot); }
  std::string Source() const { return FRoot + "/src"; }
  std::string Lang() const { return FRoot + "/lang"; }
  // Puts the old files back.
  void Fill() const {
    fs::remove_all(Source());
    fs::remove_all(Lang());
    fs::create_directory(Source());
    fs::create_directory(Lang());
    const std::string data = ORV_TEST_DATA;
    for (const auto& entry : fs::directory_iterator(data + "/forms")) {
      const std::string name = entry.path().filename().string();
      if (name.ends_with(".dfm") && name.find('.') == name.size() - 4)
        fs::copy_file(entry.path(), Source() + "/" + name);
    }
    for (const char* name : {"Example.lng", "Order.lng", "Mixed.lng", "Shared.lng"})
      fs::copy_file(data + "/lang/" + name, Lang() + "/" + name);
  }

 private:
  std::string FRoot;
};

void BM_CheckProject(benchmark::State& state) {
  TBenchProject project;
  for (auto _ : state) {
    TConversionRun run;
    benchmark::DoNotOptimize(run.Check(project.Source(), project.Lang()));
  }
}
BENCHMARK(BM_CheckProject)->Unit(benchmark::kMillisecond);

void BM_RunProject(benchmark::State& state) {
  const bench::TUnflushedDisk unflushed;
  TBenchProject project;
  for (auto _ : state) {
    state.PauseTiming();
    project.Fill();
    state.ResumeTiming();
    TConversionRun run;
    benchmark::DoNotOptimize(run.Run(project.Source(), project.Lang(), nullptr));
  }
}
BENCHMARK(BM_RunProject)->Unit(benchmark::kMillisecond);

}  // namespace
