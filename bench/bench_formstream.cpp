// The form codec's speed over the form fixtures (every *.dfm of
// tests/data/forms, or of the directory named by ORV_FORMS_DIR): binary to
// text, text to binary, and the whole round trip, in MB/s of form files.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "formstream/form_stream.h"

namespace {

struct TFixture {
  std::vector<orv::TBytes> Forms;
  std::vector<std::string> Texts;
  int64_t FormBytes = 0;
  int64_t TextBytes = 0;
};

const TFixture& Fixture() {
  static const TFixture fixture = [] {
    TFixture f;
    const char* dir = std::getenv("ORV_FORMS_DIR");
    std::vector<std::filesystem::path> paths;
    for (const auto& entry : std::filesystem::directory_iterator(dir != nullptr ? dir : ORV_TEST_DATA "/forms"))
      if (entry.path().extension() == ".dfm") paths.push_back(entry.path());
    std::sort(paths.begin(), paths.end());
    for (const auto& path : paths) {
      std::ifstream in(path, std::ios::binary);
      f.Forms.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      f.Texts.push_back(orv::FormFileToText(f.Forms.back()));
      f.FormBytes += static_cast<int64_t>(f.Forms.back().size());
      f.TextBytes += static_cast<int64_t>(f.Texts.back().size());
    }
    return f;
  }();
  return fixture;
}

void BM_FormFileToText(benchmark::State& state) {
  const TFixture& f = Fixture();
  for (auto _ : state)
    for (const auto& form : f.Forms) benchmark::DoNotOptimize(orv::FormFileToText(form));
  state.SetBytesProcessed(state.iterations() * f.FormBytes);
}
BENCHMARK(BM_FormFileToText)->Unit(benchmark::kMillisecond);

void BM_TextToFormFile(benchmark::State& state) {
  const TFixture& f = Fixture();
  for (auto _ : state)
    for (const auto& text : f.Texts) benchmark::DoNotOptimize(orv::TextToFormFile(text));
  state.SetBytesProcessed(state.iterations() * f.TextBytes);
  state.counters["form_MB/s"] =
      benchmark::Counter(static_cast<double>(f.FormBytes) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_TextToFormFile)->Unit(benchmark::kMillisecond);

// What `formconv roundtrip DIR` does: every form to text, back to binary,
// compared with the original.
void BM_RoundTrip(benchmark::State& state) {
  const TFixture& f = Fixture();
  for (auto _ : state) {
    for (const auto& form : f.Forms) {
      if (orv::TextToFormFile(orv::FormFileToText(form)) != form) state.SkipWithError("a form changed");
    }
  }
  state.SetBytesProcessed(state.iterations() * f.FormBytes);
  state.counters["files"] = static_cast<double>(f.Forms.size());
}
BENCHMARK(BM_RoundTrip)->Unit(benchmark::kMillisecond);

}  // namespace
