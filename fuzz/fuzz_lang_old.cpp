// The old-layout reader on any bytes. What it accepts is converted in memory,
// with a few bindings made from its own entries, and the 2.00 file read back:
// it holds every old entry, in the order the identifier table keeps (a record
// goes in front of the first with a number not below its own, or at the end
// when its number is not below the last), with the text at its offset; it
// holds the bindings; and it saves again to the same bytes.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "lang_compare.h"
#include "langfile/lang_conv.h"
#include "langfile/lang_file_edit.h"
#include "base/errors.h"

namespace {

// The identifier table as inserting the records one by one makes it.
std::vector<orv::TzIdentRec> InsertOneByOne(const orv::TzLangConv& conv) {
  std::vector<orv::TzIdentRec> table;
  for (int32_t i = 0; i < conv.OldIdentCount(); ++i) {
    const orv::TzOldIdent& old = conv.GetOldIdent(i);
    orv::TzIdentRec record{old.Ident, 0, old.GetText(), 0};
    auto at = table.end();
    if (!table.empty() && old.Ident < table.back().Ident) {
      at = table.begin();
      while (at->Ident < old.Ident) ++at;
    }
    table.insert(at, record);
  }
  return table;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const orv::TByteSpan input(data, size);
  const std::string name = "/fuzz/Input.lng";
  try {
    orv::TzLangConv conv(name, input);
    // A binding for each of the first entries, spread over three forms, some
    // without a form part.
    orv::TzLangProps props;
    for (int32_t i = 0; i < conv.OldIdentCount() && i < 12; ++i) {
      const uint16_t ident = conv.GetOldIdent(i).Ident;
      const std::string group = i % 4 == 3 ? std::string() : "Form" + std::to_string(i % 3);
      const std::string prop = "Prop" + std::to_string(ident % 5);
      conv.AddOldProp(group.empty() ? prop : group + "." + prop, ident);
      props.AddProp(group, prop, ident);
    }
    const std::vector<orv::TzIdentRec> expected = InsertOneByOne(conv);

    orv::TBytes converted;
    try {
      converted = conv.ConvertToBytes();
    } catch (const orv::Exception& e) {
      std::fprintf(stderr, "an old file that was read cannot be converted: %s\n", e.what());
      std::abort();
    }
    orv::TzLangFileEdit read(name, converted);
    ORV_FUZZ_CHECK(orv::fuzz::SameIdents(read.Idents(), expected));
    ORV_FUZZ_CHECK(orv::fuzz::SameProps(read.Props(), props));
    ORV_FUZZ_CHECK(orv::fuzz::SameModel(read, conv));
    ORV_FUZZ_CHECK(read.SaveToBytes() == converted);
  } catch (const orv::EReadError&) {
    return 0;  // damaged, refused with a message
  } catch (const orv::EAlreadyConverted&) {
    ORV_FUZZ_CHECK(size >= 6 && data[0] == 'L' && data[1] == 'F');
    return 0;
  }
  return 0;
}
