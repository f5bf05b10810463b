// The keys of a run's texts made by the threads that cut the forms: each
// the key the table would make for it, or none where another thread was
// still making it, whichever threads meet which texts first.

#include "run/text_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "langfile/lang_conv.h"
#include "winlocale/collation.h"

namespace orv {
namespace {

// A form's bindings: its own names and names many forms share.
TFormBindings Block(int form) {
  TBindingList list;
  const std::string name = "Form" + std::to_string(form % 5);
  for (int i = 0; i < 300; ++i) {
    const std::string control = i % 3 == 0 ? "Shared" + std::to_string(i) : "Own" + std::to_string(form * 1000 + i);
    list.push_back(TBinding{name + "." + control + ".Caption", i});
  }
  list.push_back(TBinding{"NoGroup", 1});
  list.push_back(TBinding{"", 2});
  return TFormBindings(list);
}

TEST(TextKeysTest, EveryKeyIsTheTablesOrNone) {
  const TCollationScope collation;
  std::vector<TFormBindings> blocks;
  for (int form = 0; form < 40; ++form) blocks.push_back(Block(form));

  for (const unsigned threads : {1u, 8u}) {
    SCOPED_TRACE(threads);
    TTextKeys keys;
    std::vector<TBlockKeys> made(blocks.size());
    std::vector<std::thread> running;
    for (unsigned t = 0; t < threads; ++t) {
      running.emplace_back([&, t] {
        for (size_t b = t; b < blocks.size(); b += threads) made[b] = keys.KeysOf(blocks[b]);
      });
    }
    for (std::thread& thread : running) thread.join();

    size_t none = 0;
    for (size_t b = 0; b < blocks.size(); ++b) {
      ASSERT_EQ(made[b].Names.size(), blocks[b].Count());
      ASSERT_EQ(made[b].Groups.size(), blocks[b].Count());
      for (size_t i = 0; i < blocks[b].Count(); ++i) {
        const TzPropBinding binding = OldPropBinding(blocks[b].Name(i), 0);
        for (const auto& [key, text] : {std::pair(made[b].Groups[i], binding.Group), {made[b].Names[i], binding.Name}}) {
          if (key.empty() && !CollationKey(text).empty()) {
            ++none;
            continue;
          }
          EXPECT_EQ(key, CollationKey(text)) << text;
        }
      }
    }
    // One thread meets every text itself: it has every key.
    if (threads == 1) EXPECT_EQ(none, 0u);
  }
}

}  // namespace
}  // namespace orv
