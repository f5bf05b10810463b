// The form pass over the largest fixture form (about 3 MB): the token walk
// and the cut on its text, and the whole pass from bytes to bytes, the
// direct way (what a run takes) and the way through the text; and the
// direct way on a form that is mostly a picture.

#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/text_lines.h"
#include "formpass/cut_ways.h"
#include "formpass/form_converter.h"
#include "formpass/strings_parser.h"
#include "formstream/form_stream.h"

namespace orv {
namespace {

TBytes ReadFixture(const std::string& name) {
  std::ifstream in(std::string(ORV_TEST_DATA) + "/forms/" + name, std::ios::binary);
  return TBytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

const std::string& LargeText() {
  static const std::string text = FormFileToText(ReadFixture("Large1.dfm"));
  return text;
}

void BM_TokenWalk(benchmark::State& state) {
  const std::vector<std::string> lines = SplitLines(LargeText());
  for (auto _ : state) {
    TStringsParser parser(lines);
    parser.FDelimiters = "=<>:";
    size_t tokens = 0;
    for (parser.First(); !parser.Eof(); parser.Next()) ++tokens;
    benchmark::DoNotOptimize(tokens);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(LargeText().size()));
}
BENCHMARK(BM_TokenWalk)->Unit(benchmark::kMillisecond);

void BM_CutFormText(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<std::string> lines = SplitLines(LargeText());
    TBindingList entries;
    TCutOutput output{entries};
    CutFormText(lines, output);
    benchmark::DoNotOptimize(JoinLines(lines));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(LargeText().size()));
}
BENCHMARK(BM_CutFormText)->Unit(benchmark::kMillisecond);

// A form of the kind that makes most of a project's bytes: a picture of
// 3 MB (random bytes, as a compressed image is) and a few bindings.
TBytes PictureForm() {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string text =
      "object Form1: TForm1\r\n  LangProps = <\r\n    item\r\n      Prop = 'Caption'\r\n      LangID = 1\r\n"
      "    end>\r\n  object Image1: TImage\r\n    Picture.Data = {";
  uint32_t seed = 1;
  for (int i = 0; i < 3 << 20; ++i) {
    seed = seed * 1664525 + 1013904223;
    text += kHex[seed >> 28];
    text += kHex[(seed >> 24) & 15];
  }
  text += "}\r\n  end\r\nend\r\n";
  return TextToFormFile(text);
}

// The whole pass from bytes to bytes: CutFormFile (the direct way, what a
// run takes) or CutFormFileByText, on the largest fixture form (many small
// values) or on the picture form.
TPiecedBytes CutDirectly(TByteSpan form, TBindingList& entries) {
  return TFormConverter(entries, nullptr).CutFormFile(form);
}
TPiecedBytes CutByText(TByteSpan form, TBindingList& entries) {
  TCutOutput output{entries};
  return CutFormFileByText(form, output);
}

void BM_CutFormFile(benchmark::State& state, TPiecedBytes (*cut)(TByteSpan, TBindingList&), TBytes (*read)()) {
  const TBytes form = read();
  for (auto _ : state) {
    TBindingList entries;
    benchmark::DoNotOptimize(cut(form, entries));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(form.size()));
}
TBytes Large1() { return ReadFixture("Large1.dfm"); }
BENCHMARK_CAPTURE(BM_CutFormFile, direct, &CutDirectly, Large1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CutFormFile, by_text, &CutByText, Large1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CutFormFile, picture_direct, &CutDirectly, PictureForm)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orv
