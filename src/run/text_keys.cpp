/*
 * Makes the collation keys for a block's group and property names, sharing them between threads
 * through one table. KeysOf claims the texts under the lock, makes the keys of the new ones with
 * the lock released, then locks again to file them and gather the result. Claim finds texts by
 * open addressing over FSlots, which Grow rebuilds, and Store holds the bytes of texts and keys
 * alike. Claim, Store and Grow rely on the caller holding FMutex.
 */
#include "run/text_keys.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <utility>

#include "langfile/lang_conv.h"

namespace orv {

namespace {
constexpr size_t kBlockSize = size_t{1} << 20;
}  // namespace

// FFirst makes no keys itself: KeysOf only calls Another on it, under the lock.
TTextKeys::TTextKeys() : FFirst(KeyMakerForAnotherThread()) {}
TTextKeys::~TTextKeys() = default;

TBlockKeys TTextKeys::KeysOf(const TFormBindings& block) {
  std::vector<std::pair<uint32_t, uint32_t>> texts;  // per binding: the entries of its group and its name
  texts.reserve(block.Count());
  std::vector<uint32_t> mine;      // the entries whose keys this thread makes
  std::vector<std::string_view> of;  // and their texts
  std::unique_ptr<TKeyMaker> maker;
  {
    const std::lock_guard<std::mutex> lock(FMutex);
    const auto claim = [&](std::string_view text) {
      bool added = false;
      const uint32_t entry = Claim(text, added);
      if (added) mine.push_back(entry);
      return entry;
    };
    std::string_view lastGroup;
    uint32_t group = 0;
    for (size_t i = 0; i < block.Count(); ++i) {
      const TzPropBinding binding = OldPropBinding(block.Name(i), 0);
      // The test for i == 0 matters when the first group is empty: it equals the initial
      // lastGroup, and group would stay 0 without a claim.
      if (i == 0 || binding.Group != lastGroup) {
        group = claim(binding.Group);
        lastGroup = binding.Group;
      }
      texts.emplace_back(group, claim(binding.Name));
    }
    // The views are copied out because another thread's claim may reallocate FEntries once the
    // lock is released.
    for (const uint32_t entry : mine) of.push_back(FEntries[entry].Text);
    if (!mine.empty()) {
      if (FFree.empty()) {
        maker = FFirst->Another();
      } else {
        maker = std::move(FFree.back());
        FFree.pop_back();
      }
    }
  }
  // Made without the lock: the texts stay where they are held, and no one
  // reads a key before it is noted made.
  std::vector<std::string> made;
  made.reserve(of.size());
  for (const std::string_view text : of) made.push_back(maker->Key(text));

  const std::lock_guard<std::mutex> lock(FMutex);
  for (size_t i = 0; i < mine.size(); ++i) {
    TEntry& entry = FEntries[mine[i]];
    entry.Key = Store(made[i]);
    entry.Made = true;
  }
  if (maker) FFree.push_back(std::move(maker));
  TBlockKeys keys;
  keys.Groups.reserve(texts.size());
  keys.Names.reserve(texts.size());
  for (const auto& [group, name] : texts) {
    // An entry claimed by another thread may still be unmade; its key is left empty rather than
    // waited for.
    keys.Groups.push_back(FEntries[group].Made ? FEntries[group].Key : std::string_view());
    keys.Names.push_back(FEntries[name].Made ? FEntries[name].Key : std::string_view());
  }
  return keys;
}

uint32_t TTextKeys::Claim(std::string_view text, bool& added) {
  // Keeps at least half the slots free, so the probe below always ends: with 1024 slots, the claim
  // that finds 512 entries grows the table first.
  if (2 * (FEntries.size() + 1) > FSlots.size()) Grow();
  const uint64_t hash = std::hash<std::string_view>()(text);
  const size_t mask = FSlots.size() - 1;
  for (size_t at = hash & mask;; at = (at + 1) & mask) {
    TSlot& slot = FSlots[at];
    if (slot.Entry == 0) {
      FEntries.push_back(TEntry{Store(text), {}, false});
      slot = TSlot{hash, static_cast<uint32_t>(FEntries.size())};
      added = true;
      return slot.Entry - 1;
    }
    if (slot.Hash == hash && FEntries[slot.Entry - 1].Text == text) {
      added = false;
      return slot.Entry - 1;
    }
  }
}

std::string_view TTextKeys::Store(std::string_view bytes) {
  if (bytes.empty()) return std::string_view("", 0);
  if (bytes.size() > FBlockLeft) {
    // A new block leaves the old one's remainder unused, but no stored bytes ever move, so earlier
    // views stay valid.
    const size_t size = std::max(kBlockSize, bytes.size());
    FBlocks.push_back(std::make_unique<char[]>(size));
    FBlockAt = FBlocks.back().get();
    FBlockLeft = size;
  }
  std::memcpy(FBlockAt, bytes.data(), bytes.size());
  const std::string_view stored(FBlockAt, bytes.size());
  FBlockAt += bytes.size();
  FBlockLeft -= bytes.size();
  return stored;
}

void TTextKeys::Grow() {
  // Sizes are powers of two, 1024 and then doubled, as the mask requires.
  std::vector<TSlot> old(std::max<size_t>(1024, 2 * FSlots.size()));
  old.swap(FSlots);
  const size_t mask = FSlots.size() - 1;
  for (const TSlot& slot : old) {
    if (slot.Entry == 0) continue;
    size_t at = slot.Hash & mask;
    while (FSlots[at].Entry != 0) at = (at + 1) & mask;
    FSlots[at] = slot;
  }
}

}  // namespace orv
