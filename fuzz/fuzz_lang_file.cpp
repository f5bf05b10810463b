// The 2.00 and 1.50 reader on any bytes. What it accepts is saved in the 2.00
// layout, read again and compared: the same header, fonts, strings,
// identifiers and property table; and saving the model read back gives the
// same bytes again.

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "fuzz_check.h"
#include "lang_compare.h"
#include "langfile/lang_file_edit.h"
#include "base/errors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const orv::TByteSpan input(data, size);
  const std::string name = "/fuzz/Input.lng";
  try {
    orv::TzLangFileEdit first(name, input);
    orv::TBytes saved;
    try {
      saved = first.SaveToBytes();
    } catch (const orv::Exception& e) {
      std::fprintf(stderr, "a file that was read cannot be saved: %s\n", e.what());
      std::abort();
    }
    orv::TzLangFileEdit second(name, saved);
    ORV_FUZZ_CHECK(orv::fuzz::SameModel(first, second));
    ORV_FUZZ_CHECK(second.SaveToBytes() == saved);
  } catch (const orv::EReadError&) {
    return 0;  // damaged, refused with a message
  } catch (const orv::Exception&) {
    // Only the reader's own refusal of a file that does not begin with "LF".
    ORV_FUZZ_CHECK(size < 2 || data[0] != 'L' || data[1] != 'F');
    return 0;
  }
  return 0;
}
