// Converting an old-layout file of 65535 entries in ascending, descending and
// random order (random with many repeated numbers). The texts are shared: the
// old pool's offsets are 16-bit, so 256 short texts serve all entries.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "langfile/lang_conv.h"
#include "winlocale/collation.h"
#include "unflushed_disk.h"

namespace {

using namespace orv;

enum TOrder { kAscending, kDescending, kRandom };

TBytes OldFile(TOrder order) {
  constexpr size_t kCount = 65535;
  std::vector<uint16_t> numbers(kCount);
  std::mt19937 random(1);
  for (size_t i = 0; i < kCount; ++i)
    numbers[i] = order == kRandom ? static_cast<uint16_t>(random() % 20000) : static_cast<uint16_t>(i);
  if (order == kDescending) std::reverse(numbers.begin(), numbers.end());
  std::string pool;
  std::vector<uint16_t> offsets;
  for (int t = 0; t < 256; ++t) {
    offsets.push_back(static_cast<uint16_t>(pool.size()));
    pool += "Text number " + std::to_string(t);
    pool += '\0';
  }
  TByteWriter writer;
  writer.PutU16(static_cast<uint16_t>(kCount));
  for (size_t i = 0; i < kCount; ++i) {
    writer.PutU16(numbers[i]);
    writer.PutU16(offsets[i % offsets.size()]);
  }
  writer.PutBytes(std::string_view(pool));
  return writer.Take();
}

const TBytes& Cached(TOrder order) {
  static const TBytes files[] = {OldFile(kAscending), OldFile(kDescending), OldFile(kRandom)};
  return files[order];
}

void Label(benchmark::State& state) {
  static const char* const kNames[] = {"ascending", "descending", "random with repeats"};
  state.SetLabel(kNames[state.range(0)]);
}

// Reading the old bytes and building the 2.00 file in memory.
void BM_ConvertInMemory(benchmark::State& state) {
  const TBytes& old = Cached(static_cast<TOrder>(state.range(0)));
  for (auto _ : state) {
    TzLangConv conv("/bench/Old.lng", old);
    conv.AddOldProp("Form1.Button1.Caption", 1);
    TBytes bytes = conv.ConvertToBytes();
    benchmark::DoNotOptimize(bytes.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * old.size()));
  Label(state);
}
BENCHMARK(BM_ConvertInMemory)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// The whole conversion of a file on disk (without the flush to disk).
void BM_ConvertFile(benchmark::State& state) {
  const TBytes& old = Cached(static_cast<TOrder>(state.range(0)));
  const std::string dir =
      (std::filesystem::temp_directory_path() / ("orv-bench-" + std::to_string(::getpid()))).string();
  std::filesystem::create_directories(dir);
  const std::string path = dir + "/Old.lng";
  const bench::TUnflushedDisk unflushed;
  for (auto _ : state) {
    state.PauseTiming();
    {
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(old.data()), static_cast<std::streamsize>(old.size()));
    }
    state.ResumeTiming();
    TzLangConv conv(path);
    conv.AddOldProp("Form1.Button1.Caption", 1);
    conv.Convert();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * old.size()));
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  Label(state);
}
BENCHMARK(BM_ConvertFile)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// For comparison: the identifiers added one by one, as the rule reads.
void BM_AddIdentOneByOne(benchmark::State& state) {
  const TzLangConv old("/bench/Old.lng", Cached(static_cast<TOrder>(state.range(0))));
  for (auto _ : state) {
    TzLangFileEdit file("/bench/New.lng", TByteSpan());
    for (int32_t i = 0; i < old.OldIdentCount(); ++i)
      file.AddIdent(old.GetOldIdent(i).Ident, old.GetOldIdent(i).GetText(), 0);
    benchmark::DoNotOptimize(file.Idents().data());
  }
  Label(state);
}
BENCHMARK(BM_AddIdentOneByOne)->DenseRange(0, 2)->Iterations(1)->Unit(benchmark::kMillisecond);

// The property table of a run: the bindings of 200 forms of 135 each, named
// as forms name them ("Form_0042.Button17.Caption"), filed once for every
// language file (CompareText in this locale). Throughput in binding names.
void BM_FilePropTable(benchmark::State& state) {
  std::vector<TzOldLangProp> props;
  size_t nameBytes = 0;
  std::mt19937 random(1);
  for (int form = 0; form < 200; ++form) {
    for (int control = 0; control < 135; ++control) {
      const char* const kProperties[] = {"Caption", "Hint", "Text"};
      std::string name = "Form_" + std::to_string(1000 + form) + ".Control" + std::to_string(control) + "." +
                         kProperties[random() % 3];
      nameBytes += name.size();
      props.push_back(TzOldLangProp{static_cast<uint16_t>(random() % 60000), std::move(name)});
    }
  }
  const TCollationScope collation;
  for (auto _ : state) {
    TzLangProps table = FileOldProps(props);
    benchmark::DoNotOptimize(&table);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * nameBytes));
}
BENCHMARK(BM_FilePropTable)->Unit(benchmark::kMillisecond);

}  // namespace
