// The form pass on any bytes, both ways: the direct cut of a binary form
// file, where it takes the file, gives what the way through the text gives,
// byte for byte, with the same bindings, line reports and form name, or the
// same error for a damaged form; and where it leaves the file to the text
// way it says why and leaves no trace.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <variant>
#include <vector>

#include "base/errors.h"
#include "formpass/cut_ways.h"
#include "fuzz_check.h"

namespace {

class TLineLog : public orv::TFormPassObserver {
 public:
  void FileChanged(const std::string&) override {}
  void LineChanged(int32_t line) override { Lines.push_back(line); }
  std::vector<int32_t> Lines;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const orv::TByteSpan input(data, size);

  orv::TBindingList textEntries;
  TLineLog textLines;
  orv::TCutOutput byText{textEntries, &textLines};
  orv::TBytes textCut;
  std::string textError;
  try {
    textCut = orv::CutFormFileByText(input, byText).Join();
  } catch (const orv::Exception& e) {
    textError = e.Message();
  }

  orv::TBindingList directEntries;
  TLineLog directLines;
  orv::TCutOutput direct{directEntries, &directLines};
  std::variant<orv::TPiecedBytes, orv::TCutRefusal> directCut;
  try {
    directCut = orv::CutBinaryFormFile(input, direct);
  } catch (const orv::Exception& e) {
    // A damaged form: the error the walk over the text gives, and no trace.
    if (e.Message() != textError) {
      std::fprintf(stderr, "the direct way reports \"%s\", the text way \"%s\"\n", e.what(), textError.c_str());
      std::abort();
    }
    ORV_FUZZ_CHECK(directEntries.empty() && directLines.Lines.empty());
    return 0;
  }
  if (std::holds_alternative<orv::TCutRefusal>(directCut)) {
    ORV_FUZZ_CHECK(!std::get<orv::TCutRefusal>(directCut).Reason.empty());
    ORV_FUZZ_CHECK(directEntries.empty() && directLines.Lines.empty());
    return 0;
  }
  if (!textError.empty()) {
    std::fprintf(stderr, "the direct way took a form that the text way refuses: %s\n", textError.c_str());
    std::abort();
  }
  ORV_FUZZ_CHECK(std::get<orv::TPiecedBytes>(directCut).SameAs(textCut));
  ORV_FUZZ_CHECK(directEntries == textEntries);
  ORV_FUZZ_CHECK(directLines.Lines == textLines.Lines);
  ORV_FUZZ_CHECK(direct.FormName == byText.FormName);
  return 0;
}
