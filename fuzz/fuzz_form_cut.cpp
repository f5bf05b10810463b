// The form pass on any bytes, both ways: the direct cut of a binary form
// file, where it takes the file, gives what the way through the text gives,
// byte for byte, with the same bindings, line reports and form name; and
// where it gives up it leaves no trace.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "formpass/form_converter.h"
#include "fuzz_check.h"
#include "base/errors.h"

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

  orv::TBindingList directEntries;
  TLineLog directLines;
  orv::TFormConverter direct(directEntries, &directLines);
  const std::optional<orv::TPiecedBytes> directCut = direct.TryCutBinaryFormFile(input, directEntries);
  if (!directCut) {
    ORV_FUZZ_CHECK(directEntries.empty() && directLines.Lines.empty());
    return 0;
  }

  orv::TBindingList textEntries;
  TLineLog textLines;
  orv::TFormConverter byText(textEntries, &textLines);
  orv::TBytes textCut;
  try {
    textCut = byText.CutFormFileByText(input, textEntries).Join();
  } catch (const orv::Exception& e) {
    std::fprintf(stderr, "the direct way took a form that the text way refuses: %s\n", e.what());
    std::abort();
  }
  ORV_FUZZ_CHECK(directCut->SameAs(textCut));
  ORV_FUZZ_CHECK(directEntries == textEntries);
  ORV_FUZZ_CHECK(directLines.Lines == textLines.Lines);
  ORV_FUZZ_CHECK(direct.FormName() == byText.FormName());
  return 0;
}
