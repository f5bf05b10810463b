// The cost of reading the locale format settings at program start: the
// platform's locale source for the environment's locale, and the rules above it.

#include <benchmark/benchmark.h>

#include <cstdlib>

#include "winlocale/format_settings.h"
#include "winlocale/locale_source.h"

namespace orv {
namespace {

void BM_ReadFormatSettings(benchmark::State& state, const char* lang) {
#ifndef _WIN32
  unsetenv("LC_ALL");
  setenv("LANG", lang, 1);
#endif
  for (auto _ : state) {
    std::unique_ptr<TLocaleSource> source = CreatePlatformLocaleSource();
    TFormatSettings settings = BuildFormatSettings(*source);
    benchmark::DoNotOptimize(settings);
  }
}

BENCHMARK_CAPTURE(BM_ReadFormatSettings, en_US, "en_US.UTF-8")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadFormatSettings, de_DE, "de_DE.UTF-8")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadFormatSettings, ja_JP_japanese, "ja_JP.UTF-8@calendar=japanese")
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orv
