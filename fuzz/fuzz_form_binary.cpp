// The binary form reader on any bytes. For what it accepts:
// - written again as binary with the value types it was given, it reads back
//   as the same tree, and that binary form is written again byte for byte;
//   (only the resource header is made anew, and an empty object prefix
//   byte, 0xF0 without flags, is dropped);
// - its text, made into a binary form file, gives the same text again, so
//   binary, text, binary is a fixed point after the first step. (The first
//   binary form need not come back through text byte for byte: the text keeps
//   values, not their widths, and the writers choose the smallest integer
//   type.)

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "formstream/form_binary_reader.h"
#include "formstream/form_binary_writer.h"
#include "formstream/form_stream.h"
#include "formstream/form_tree.h"
#include "fuzz_check.h"
#include "base/errors.h"

namespace {

orv::TFormObject ReadTree(orv::TByteSpan file) {
  orv::TFormTreeBuilder builder;
  orv::ReadFormFile(file, builder);
  return std::move(builder.Root());
}

orv::TBytes Rewrite(orv::TByteSpan file) {
  orv::TFormBinaryWriter writer(file.size());
  orv::ReadFormFile(file, writer);
  return writer.Take();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const orv::TByteSpan input(data, size);
  orv::TFormObject tree;
  try {
    tree = ReadTree(input);
  } catch (const orv::EReadError&) {
    return 0;  // refused with a message: what a damaged file must get
  }
  const orv::TBytes same = Rewrite(input);
  ORV_FUZZ_CHECK(ReadTree(same) == tree);
  ORV_FUZZ_CHECK(Rewrite(same) == same);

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
