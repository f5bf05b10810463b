// The form text parser on any text. What it accepts, written as text and
// parsed again, gives the same tree; and the binary form made from it reads
// back as the same text the writer wrote.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "formstream/form_stream.h"
#include "formstream/form_text_parser.h"
#include "formstream/form_text_writer.h"
#include "formstream/form_tree.h"
#include "fuzz_check.h"
#include "base/errors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  orv::TFormTreeBuilder first;
  try {
    orv::ParseFormText(input, first);
  } catch (const orv::EParserError&) {
    return 0;  // refused with the line and column
  }
  std::string text;
  try {
    orv::TFormTextWriter writer;
    orv::WalkFormTree(first.Root(), writer);
    text = writer.Take();
  } catch (const orv::EReadError& e) {
    std::fprintf(stderr, "a parsed form cannot be written as text: %s\n", e.what());
    std::abort();
  }
  orv::TFormTreeBuilder second;
  try {
    orv::ParseFormText(text, second);
  } catch (const orv::EParserError& e) {
    std::fprintf(stderr, "the written text does not parse: %s\n", e.what());
    std::abort();
  }
  ORV_FUZZ_CHECK(second.Root() == first.Root());

  orv::TBytes binary;
  try {
    binary = orv::TextToFormFile(input);
  } catch (const orv::Exception&) {
    return 0;  // a name or text too long for the binary form, refused with a message
  }
  ORV_FUZZ_CHECK(orv::FormFileToText(binary) == text);
  return 0;
}
