// The binary form reader on any bytes. For what it accepts:
// - read and written again as binary with the value types it was given, the
//   object stream (from "TPF0" on) comes back byte for byte; only the
//   resource header is made anew;
// - its text, made into a binary form file, gives the same text again, so
//   binary, text, binary is a fixed point after the first step. (The first
//   binary form need not come back through text byte for byte: the text keeps
//   values, not their widths, and the writers choose the smallest integer
//   type.)

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "formstream/form_binary_reader.h"
#include "formstream/form_binary_writer.h"
#include "formstream/form_stream.h"
#include "fuzz_check.h"
#include "platform/errors.h"

namespace {

// Where the object stream begins: after 0xFF, the type, the resource name
// with its zero byte, the memory flags and the size.
orv::TByteSpan ObjectStream(orv::TByteSpan file) {
  const auto nameEnd = std::find(file.begin() + 3, file.end(), uint8_t{0});
  return file.subspan(static_cast<size_t>(nameEnd - file.begin()) + 1 + 6);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const orv::TByteSpan input(data, size);
  orv::TBytes same;
  try {
    orv::TFormBinaryWriter writer(size);
    orv::ReadFormFile(input, writer);
    same = writer.Take();
  } catch (const orv::EReadError&) {
    return 0;  // refused with a message: what a damaged file must get
  }
  const orv::TByteSpan streamIn = ObjectStream(input), streamOut = ObjectStream(same);
  ORV_FUZZ_CHECK(std::equal(streamIn.begin(), streamIn.end(), streamOut.begin(), streamOut.end()));

  std::string text;
  try {
    text = orv::FormFileToText(input);
  } catch (const orv::EReadError&) {
    return 0;  // a value the text form cannot keep, refused with a message
  }
  orv::TBytes binary;
  try {
    binary = orv::TextToFormFile(text);
  } catch (const orv::Exception& e) {
    std::fprintf(stderr, "the text of an accepted form does not read back: %s\n", e.what());
    std::abort();
  }
  ORV_FUZZ_CHECK(orv::FormFileToText(binary) == text);
  return 0;
}
