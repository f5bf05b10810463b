/*
 * Serves bytes in four ways: cursor-style reading from a span, a digest of contents, a buffer
 * stitched together from own bytes and outside views, and little-endian writing. The reader shares
 * one position among its getters, and a getter checks what is left before it moves that position,
 * so after a failure the caller still stands at the start of the field. The stitched buffer keeps
 * its own bytes contiguous and remembers for each view how many of them come before it. Pieces()
 * turns that record back into reading order, and both Join and SameAs walk its result.
 */
#include "base/bytes.h"

#include <cassert>
#include <cstring>

namespace orv {

// Every fixed-size field, signed or not, is read alike: sizeof(T) bytes,
// the least significant first (a signed value in two's complement).
template <typename T>
bool TByteReader::GetLittleEndian(T& value) {
  uint64_t raw = 0;
  if (!GetUnsigned(sizeof(T), raw)) return false;
  // The narrowing keeps the low bits, which gives signed types their sign: the bytes FE FF make
  // raw 0xFFFE, and as int16_t that is -2.
  value = static_cast<T>(raw);
  return true;
}

bool TByteReader::GetU8(uint8_t& value) { return GetLittleEndian(value); }
bool TByteReader::GetU16(uint16_t& value) { return GetLittleEndian(value); }
bool TByteReader::GetU32(uint32_t& value) { return GetLittleEndian(value); }
bool TByteReader::GetU64(uint64_t& value) { return GetLittleEndian(value); }
bool TByteReader::GetI8(int8_t& value) { return GetLittleEndian(value); }
bool TByteReader::GetI16(int16_t& value) { return GetLittleEndian(value); }
bool TByteReader::GetI32(int32_t& value) { return GetLittleEndian(value); }
bool TByteReader::GetI64(int64_t& value) { return GetLittleEndian(value); }

bool TByteReader::PeekU8(uint8_t& value) const {
  if (AtEnd()) return false;
  value = FBytes[FPos];
  return true;
}

bool TByteReader::GetUnsigned(size_t size, uint64_t& value) {
  assert(size >= 1 && size <= 8);
  if (Remaining() < size) return false;
  uint64_t raw = 0;
  // Goes from the last byte down to the first, so the most significant is shifted up furthest: 34
  // 12 gives 0x12, then 0x1234.
  for (size_t i = size; i-- > 0;) raw = (raw << 8) | FBytes[FPos + i];
  value = raw;
  FPos += size;
  return true;
}

bool TByteReader::GetView(size_t n, std::string_view& value) {
  if (Remaining() < n) return false;
  value = std::string_view(reinterpret_cast<const char*>(FBytes.data() + FPos), n);
  FPos += n;
  return true;
}

bool TByteReader::SkipTo(uint8_t value) {
  if (AtEnd()) return false;  // an empty span may have no address to search
  const void* found = std::memchr(FBytes.data() + FPos, value, Remaining());
  if (!found) return false;
  FPos = static_cast<size_t>(static_cast<const uint8_t*>(found) - FBytes.data());
  return true;
}

bool TByteReader::GetBytes(size_t n, std::string& value) {
  if (Remaining() < n) return false;
  value.assign(reinterpret_cast<const char*>(FBytes.data() + FPos), n);
  FPos += n;
  return true;
}

bool TByteReader::GetShortString(std::string& value) {
  if (Remaining() < 1) return false;
  size_t n = FBytes[FPos];
  // The length byte is looked at without being consumed. With 03 61 62 left, four bytes are needed
  // and three are there, so the read fails with the position still on the 03.
  if (Remaining() < 1 + n) return false;
  value.assign(reinterpret_cast<const char*>(FBytes.data() + FPos + 1), n);
  FPos += 1 + n;
  return true;
}

bool TByteReader::Skip(size_t n) {
  if (Remaining() < n) return false;
  FPos += n;
  return true;
}

TByteSpan TByteReader::Rest() {
  TByteSpan rest = FBytes.subspan(FPos);
  FPos = FBytes.size();
  return rest;
}

void AppendBytes(TBytes& out, const void* bytes, size_t n) {
  // An empty span may carry a null address, which memcpy must not be given even for zero bytes.
  if (n == 0) return;
  const size_t at = out.size();
  // Growing may move the buffer, so the source bytes must not lie inside out itself.
  out.resize(at + n);
  std::memcpy(out.data() + at, bytes, n);
}

TBytes CopyBytes(TByteSpan bytes) {
  TBytes copy;
  AppendBytes(copy, bytes.data(), bytes.size());
  return copy;
}

namespace {

constexpr uint64_t kPrime1 = 0x9E3779B185EBCA87ull;
constexpr uint64_t kPrime2 = 0xC2B2AE3D27D4EB4Full;
constexpr uint64_t kPrime3 = 0x165667B19E3779F9ull;
constexpr uint64_t kPrime4 = 0x85EBCA77C2B2AE63ull;

// R must be from 1 to 63: with 0 the right shift would be by 64, which is undefined.
uint64_t Rotl(uint64_t x, int r) { return (x << r) | (x >> (64 - r)); }

// Copied with memcpy because P need not be aligned. The word takes the machine's byte order, so
// digests are comparable only between machines of the same order.
uint64_t Word(const uint8_t* p) {
  uint64_t word;
  std::memcpy(&word, p, 8);
  return word;
}

// One lane takes eight bytes in.
uint64_t Round(uint64_t lane, uint64_t word) { return Rotl(lane + word * kPrime2, 31) * kPrime1; }

// Every bit of X moved into every bit of the result.
uint64_t Avalanche(uint64_t x) {
  // Each step can be undone (a shifted xor, a product with an odd number), so different inputs
  // stay different.
  x ^= x >> 33;
  x *= kPrime2;
  x ^= x >> 29;
  x *= kPrime3;
  return x ^ (x >> 32);
}

}  // namespace

TByteDigest DigestOf(TByteSpan bytes) {
  const uint8_t* p = bytes.data();
  const size_t n = bytes.size();
  // The lanes start from different values, so the same word counts differently depending on the
  // lane it falls into.
  uint64_t lanes[4] = {kPrime1 + kPrime2, kPrime2, 0, -kPrime1};
  size_t i = 0;
  for (; i + 32 <= n; i += 32) {
    for (size_t l = 0; l < 4; ++l) lanes[l] = Round(lanes[l], Word(p + i + 8 * l));
  }
  // The last bytes, fewer than 32, eight at a time into the lanes in turn
  // and then the rest with the count of bytes; the length decides too.
  size_t l = 0;
  // For 45 bytes the loop above takes 32, this one takes 8 into lane 0, and the last 5 go into
  // lane 1.
  for (; i + 8 <= n; i += 8, ++l) lanes[l] = Round(lanes[l], Word(p + i));
  uint64_t tail = 0;
  if (n > i) std::memcpy(&tail, p + i, n - i);
  // At most seven bytes are left, so on a little-endian machine the top byte is free for their
  // count. It tells a tail of zero bytes from a shorter one.
  lanes[l & 3] = Round(lanes[l & 3], tail ^ (uint64_t{n - i} << 56));
  const uint64_t length = uint64_t{n} * kPrime4;
  // Two halves, each of every lane, mixed in different ways.
  const uint64_t low = Avalanche(Rotl(lanes[0], 1) + Rotl(lanes[1], 7) + Rotl(lanes[2], 12) + Rotl(lanes[3], 18) + length);
  const uint64_t high = Avalanche((lanes[0] ^ Rotl(lanes[1], 29)) * kPrime3 + (lanes[2] ^ Rotl(lanes[3], 43)) * kPrime4 +
                                  Rotl(length, 17));
  return {low, high};
}

std::optional<size_t> OffsetIn(TByteSpan whole, TByteSpan part) {
  const auto at = reinterpret_cast<uintptr_t>(part.data());
  const auto from = reinterpret_cast<uintptr_t>(whole.data());
  // The first two tests keep the subtractions in the third from wrapping round. In a whole of 100
  // bytes, a part of 20 may start at offset 80 at the latest.
  if (at < from || part.size() > whole.size() || at - from > whole.size() - part.size()) return std::nullopt;
  return static_cast<size_t>(at - from);
}

TPiecedBytes::TPiecedBytes(const TPiecedBytes& other)
    : FOwn(CopyBytes(other.FOwn)), FViews(other.FViews), FViewed(other.FViewed) {}

TPiecedBytes& TPiecedBytes::operator=(const TPiecedBytes& other) {
  // The copy is finished before anything is replaced, so a failed allocation leaves this object as
  // it was.
  if (this != &other) *this = TPiecedBytes(other);
  return *this;
}

TPiecedBytes TPiecedBytes::ViewOf(TByteSpan bytes) {
  TPiecedBytes view;
  view.AppendView(bytes);
  return view;
}

// The current count of own bytes fixes the place of the view; whatever is appended to Own() later
// comes after it.
void TPiecedBytes::AppendView(TByteSpan bytes) {
  if (bytes.empty()) return;
  FViews.push_back(TView{FOwn.size(), bytes});
  FViewed += bytes.size();
}

std::vector<TByteSpan> TPiecedBytes::Pieces() const {
  std::vector<TByteSpan> pieces;
  pieces.reserve(2 * FViews.size() + 1);
  const TByteSpan own(FOwn);
  size_t at = 0;
  for (const TView& view : FViews) {
    // Two views with the same At have no own bytes between them. With 10 own bytes and views at 4,
    // 4 and 10, the order is own 0 to 3, view, view, own 4 to 9, view.
    if (view.At > at) pieces.push_back(own.subspan(at, view.At - at));
    pieces.push_back(view.Bytes);
    at = view.At;
  }
  if (own.size() > at) pieces.push_back(own.subspan(at));
  return pieces;
}

TBytes TPiecedBytes::Join() && {
  if (FViews.empty()) return std::move(FOwn);
  TBytes joined;
  joined.reserve(Size());
  for (const TByteSpan piece : Pieces()) AppendBytes(joined, piece.data(), piece.size());
  return joined;
}

TPiecedBytes TPiecedBytes::MovedTo(TByteSpan from, TByteSpan to) const {
  TPiecedBytes moved(CopyBytes(FOwn));
  moved.FViews.reserve(FViews.size());
  const auto base = reinterpret_cast<uintptr_t>(from.data());
  for (const TView& view : FViews) {
    const auto at = reinterpret_cast<uintptr_t>(view.Bytes.data());
    // Every view must lie within From, and To must be as long; an offset of 40 in From then
    // becomes offset 40 in To.
    assert(at >= base && at - base + view.Bytes.size() <= from.size() && from.size() == to.size());
    moved.FViews.push_back(TView{view.At, to.subspan(at - base, view.Bytes.size())});
  }
  moved.FViewed = FViewed;
  return moved;
}

bool TPiecedBytes::SameAs(TByteSpan bytes) const {
  // Equal sizes also keep the comparisons below within Bytes, since the pieces add up to Size().
  if (Size() != bytes.size()) return false;
  size_t at = 0;
  for (const TByteSpan piece : Pieces()) {
    const uint8_t* there = bytes.data() + at;
    if (piece.data() != there && std::memcmp(piece.data(), there, piece.size()) != 0) return false;
    at += piece.size();
  }
  return true;
}

void TByteWriter::PutU16(uint16_t value) {
  PutU8(static_cast<uint8_t>(value));
  PutU8(static_cast<uint8_t>(value >> 8));
}

void TByteWriter::PutU32(uint32_t value) {
  // The cast keeps the lowest eight bits of each shifted value: 0x12345678 is written as 78 56 34
  // 12.
  for (int i = 0; i < 4; ++i) PutU8(static_cast<uint8_t>(value >> (8 * i)));
}

void TByteWriter::PutU64(uint64_t value) {
  for (int i = 0; i < 8; ++i) PutU8(static_cast<uint8_t>(value >> (8 * i)));
}

void TByteWriter::PutShortString(std::string_view text) {
  // One length byte can express no more than 255.
  assert(text.size() <= 255);
  PutU8(static_cast<uint8_t>(text.size()));
  PutBytes(text);
}

}  // namespace orv
