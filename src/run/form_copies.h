#pragma once

// Form files of a run whose bytes are those of another: one form copied
// into several folders is cut once, and each copy takes over what its cut
// gave. Only a file whose size another form file of the run shares may be
// a copy; a file is taken for the copy of one kept when the digests of
// their bytes are equal (DigestOf), and a digest is made only of a file
// whose size is that of one kept.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/bytes.h"

namespace orv {

// What cutting a form's bytes gives is a TCut; the table is searched and
// filled by the threads that cut the forms.
template <typename TCut>
class TFormCopies {
 public:
  // Sizes: the size of each form file of the run, in the run's order, as
  // the search found it (a file that changed since is looked at by the
  // size it has).
  explicit TFormCopies(const std::vector<uint64_t>& sizes) : FMayBeCopy(sizes.size()) {
    std::unordered_map<uint64_t, size_t> count;
    for (const uint64_t size : sizes) ++count[size];
    for (size_t i = 0; i < sizes.size(); ++i) FMayBeCopy[i] = count[sizes[i]] > 1;
  }
  TFormCopies(const TFormCopies&) = delete;
  TFormCopies& operator=(const TFormCopies&) = delete;

  // Whether the form file at Index may be a copy of another or have copies.
  bool MayBeCopy(size_t index) const { return FMayBeCopy[index]; }

  // What the cut of a file whose bytes are Bytes gave, kept for its
  // copies, or null.
  std::shared_ptr<const TCut> Find(TByteSpan bytes) const {
    {
      const std::lock_guard<std::mutex> lock(FMutex);
      if (FSizes.count(bytes.size()) == 0) return nullptr;
    }
    const TByteDigest digest = DigestOf(bytes);
    const std::lock_guard<std::mutex> lock(FMutex);
    const auto at = FCuts.find(digest);
    return at == FCuts.end() ? nullptr : at->second;
  }
  // Keeps Cut, what cutting Bytes gave, for the copies to come; the first
  // kept for the same bytes stays.
  void Keep(TByteSpan bytes, std::shared_ptr<const TCut> cut) {
    const TByteDigest digest = DigestOf(bytes);
    const std::lock_guard<std::mutex> lock(FMutex);
    FSizes.insert(bytes.size());
    FCuts.try_emplace(digest, std::move(cut));
  }

 private:
  struct TDigestHash {
    size_t operator()(const TByteDigest& digest) const { return static_cast<size_t>(digest.Low); }
  };

  std::vector<bool> FMayBeCopy;  // not changed once made: read without the lock
  mutable std::mutex FMutex;
  std::unordered_set<size_t> FSizes;  // of the files kept
  std::unordered_map<TByteDigest, std::shared_ptr<const TCut>, TDigestHash> FCuts;
};

}  // namespace orv
