#pragma once

// The collation keys of the texts of a run's bindings, made by the threads
// that cut the forms rather than by the one that files the property table,
// which those threads would otherwise wait for.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "run/run_report.h"
#include "winlocale/collation_key_maker.h"

namespace orv {

// The keys of the texts of a block of bindings as the property table files
// them (TzPropBatch::Add), per binding: views of keys a TTextKeys holds,
// empty for a key that another thread was still making.
struct TBlockKeys {
  std::vector<std::string_view> Groups;
  std::vector<std::string_view> Names;
};

// Each text's key made once, by the thread that meets the text first, in
// the collation of the thread that made this object (the one that files
// the table). Texts and keys are held in a few large blocks, so that
// letting tens of thousands of them go costs next to nothing.
class TTextKeys {
 public:
  TTextKeys();
  ~TTextKeys();
  TTextKeys(const TTextKeys&) = delete;
  TTextKeys& operator=(const TTextKeys&) = delete;

  // The keys of Block's texts, those this thread meets first made now; on
  // any thread.
  TBlockKeys KeysOf(const TFormBindings& block);

 private:
  struct TEntry {
    std::string_view Text;
    std::string_view Key;  // once made
    bool Made = false;
  };
  struct TSlot {
    uint64_t Hash = 0;
    uint32_t Entry = 0;  // its index plus one; 0: free
  };

  // With the lock held: the entry of Text, added when there is none.
  uint32_t Claim(std::string_view text, bool& added);
  std::string_view Store(std::string_view bytes);
  void Grow();

  std::mutex FMutex;
  std::vector<TEntry> FEntries;
  std::vector<TSlot> FSlots;
  std::vector<std::unique_ptr<char[]>> FBlocks;
  size_t FBlockLeft = 0;
  char* FBlockAt = nullptr;
  std::unique_ptr<TKeyMaker> FFirst;
  std::vector<std::unique_ptr<TKeyMaker>> FFree;  // one thread's at a time
};

}  // namespace orv
