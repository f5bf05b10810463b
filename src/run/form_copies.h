#pragma once

// Form files of a run whose bytes are those of another: one form copied
// into several folders is cut once, and each copy takes over what its cut
// gave. Only a file whose size another form file of the run shares may be
// a copy; a file is taken for the copy of one kept when the digests of
// their bytes are equal (DigestOf). What a cut gave is kept only once a
// second file is met whose size and first and last few kilobytes are
// those of one met before, and a digest of the whole file is made only of
// such a file: forms of one size are many in a project made by a program,
// and the digest reads every byte, pictures too.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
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

  struct TFound {
    std::shared_ptr<const TCut> Cut;  // what the cut of the same bytes gave
    bool Keep = false;                // else: whether to keep what cutting them gives
  };
  // What the cut of a file whose bytes are Bytes gave, kept for its copies.
  TFound Find(TByteSpan bytes) {
    const TByteDigest ends = EndsDigest(bytes);
    {
      const std::lock_guard<std::mutex> lock(FMutex);
      if (FMet.insert(ends).second) return {};
      if (FKeptEnds.count(ends) == 0) return {nullptr, true};
    }
    const TByteDigest digest = DigestOf(bytes);
    const std::lock_guard<std::mutex> lock(FMutex);
    const auto at = FCuts.find(digest);
    if (at == FCuts.end()) return {nullptr, true};
    return {at->second, false};
  }
  // Keeps Cut, what cutting Bytes gave, for the copies to come; the first
  // kept for the same bytes stays.
  void Keep(TByteSpan bytes, std::shared_ptr<const TCut> cut) {
    const TByteDigest ends = EndsDigest(bytes);
    const TByteDigest digest = DigestOf(bytes);
    const std::lock_guard<std::mutex> lock(FMutex);
    FKeptEnds.insert(ends);
    FCuts.try_emplace(digest, std::move(cut));
  }

 private:
  struct TDigestHash {
    size_t operator()(const TByteDigest& digest) const { return static_cast<size_t>(digest.Low); }
  };

  // The digest of a file's size and of its first and last kEnd bytes.
  static constexpr size_t kEnd = 4096;
  static TByteDigest EndsDigest(TByteSpan bytes) {
    uint8_t ends[2 * kEnd + 8];
    const uint64_t size = bytes.size();
    const size_t head = std::min(kEnd, bytes.size());
    const size_t tail = std::min(kEnd, bytes.size() - head);
    std::memcpy(ends, &size, 8);
    if (head > 0) std::memcpy(ends + 8, bytes.data(), head);
    if (tail > 0) std::memcpy(ends + 8 + head, bytes.data() + bytes.size() - tail, tail);
    return DigestOf(TByteSpan(ends, 8 + head + tail));
  }

  std::vector<bool> FMayBeCopy;  // not changed once made: read without the lock
  mutable std::mutex FMutex;
  std::unordered_set<TByteDigest, TDigestHash> FMet;       // the ends of the files met
  std::unordered_set<TByteDigest, TDigestHash> FKeptEnds;  // the ends of the files kept
  std::unordered_map<TByteDigest, std::shared_ptr<const TCut>, TDigestHash> FCuts;
};

}  // namespace orv
