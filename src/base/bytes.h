#pragma once

// Little-endian reading from a byte span and writing into a memory buffer.
// Readers never look past the end of their span: every Get... returns false
// and leaves the value untouched when the bytes are not there, so callers
// can say which field was cut short.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orv {

// Memory for byte buffers. A large buffer gets its pages from the system
// already mapped in, in one step, rather than page by page as it is first
// written: a run holds every file it reads and writes in memory at once.
void* AllocateBytes(size_t n);
void FreeBytes(void* p, size_t n) noexcept;

template <typename T>
struct TByteAllocator {
  using value_type = T;
  TByteAllocator() = default;
  template <typename U>
  TByteAllocator(const TByteAllocator<U>&) {}
  T* allocate(size_t n) { return static_cast<T*>(AllocateBytes(n * sizeof(T))); }
  void deallocate(T* p, size_t n) noexcept { FreeBytes(p, n * sizeof(T)); }
  // A byte made by resize is left as it is, not zeroed: it is about to be
  // overwritten (a read into the buffer, AppendBytes).
  template <typename U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <typename U, typename... TArgs>
  void construct(U* p, TArgs&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<TArgs>(args)...);
  }
  template <typename U>
  bool operator==(const TByteAllocator<U>&) const {
    return true;
  }
};

using TBytes = std::vector<uint8_t, TByteAllocator<uint8_t>>;
using TByteSpan = std::span<const uint8_t>;

// Appends N bytes to Out in one copy. Out's own insert copies byte by byte,
// as a vector does with an allocator of its own; this is the way to append
// anything but a few bytes.
void AppendBytes(TBytes& out, const void* bytes, size_t n);
// A copy of Bytes, made in one step.
TBytes CopyBytes(TByteSpan bytes);

// 128 bits that tell apart the contents of files: equal bytes give equal
// digests, and two files that differ one in 2^128, whatever their
// contents (not a guard against someone who makes two files alike on
// purpose: only against chance). Four lanes of eight bytes at a time, so
// that it takes about as long as reading the bytes.
struct TByteDigest {
  uint64_t Low = 0;
  uint64_t High = 0;
  bool operator==(const TByteDigest&) const = default;
};
TByteDigest DigestOf(TByteSpan bytes);

// Where Part lies within Whole, when all of it does: its offset there. Part
// is told by its address, not its content.
std::optional<size_t> OffsetIn(TByteSpan whole, TByteSpan part);

// Bytes in pieces: bytes of their own and, between them, views of bytes that
// live elsewhere. A file's new bytes are made this way when long runs of
// them are those of the file that was read: the runs are passed on as they
// are, neither copied nor held twice. A view is valid as long as the bytes
// it looks at.
class TPiecedBytes {
 public:
  TPiecedBytes() = default;
  // Bytes of its own, all of them.
  explicit TPiecedBytes(TBytes own) : FOwn(std::move(own)) {}
  // A copy copies its own bytes in one step (TBytes's own copy goes byte by byte).
  TPiecedBytes(const TPiecedBytes& other);
  TPiecedBytes& operator=(const TPiecedBytes& other);
  TPiecedBytes(TPiecedBytes&&) noexcept = default;
  TPiecedBytes& operator=(TPiecedBytes&&) noexcept = default;
  // A view of Bytes, and nothing else.
  static TPiecedBytes ViewOf(TByteSpan bytes);

  // The bytes of its own, to append to: they follow the last view.
  TBytes& Own() { return FOwn; }
  void AppendView(TByteSpan bytes);

  size_t Size() const { return FOwn.size() + FViewed; }
  // The pieces in order, empty ones left out.
  std::vector<TByteSpan> Pieces() const;
  // All the bytes in one buffer (the own bytes themselves when there is no view).
  TBytes Join() &&;
  // The same bytes, each view of From looking at the same place in To
  // instead: what pieces made of one file are for a copy of it. From is
  // told by its address alone and need not live any more.
  TPiecedBytes MovedTo(TByteSpan from, TByteSpan to) const;
  // Whether these are the bytes of Bytes. A view of the very same bytes
  // counts as equal without being compared byte by byte.
  bool SameAs(TByteSpan bytes) const;

 private:
  struct TView {
    size_t At;  // the own bytes before it
    TByteSpan Bytes;
  };
  TBytes FOwn;
  std::vector<TView> FViews;
  size_t FViewed = 0;  // the bytes of all views
};

class TByteReader {
 public:
  explicit TByteReader(TByteSpan bytes) : FBytes(bytes) {}

  size_t Position() const { return FPos; }
  size_t Size() const { return FBytes.size(); }
  size_t Remaining() const { return FBytes.size() - FPos; }
  bool AtEnd() const { return FPos == FBytes.size(); }

  bool GetU8(uint8_t& value);
  bool GetU16(uint16_t& value);
  bool GetU32(uint32_t& value);
  bool GetU64(uint64_t& value);
  bool GetI8(int8_t& value);
  bool GetI16(int16_t& value);
  bool GetI32(int32_t& value);
  bool GetI64(int64_t& value);
  // The byte at the current position, which stays where it is.
  bool PeekU8(uint8_t& value) const;
  // An unsigned little-endian field of Size bytes (1 to 8).
  bool GetUnsigned(size_t size, uint64_t& value);
  // n bytes as a string.
  bool GetBytes(size_t n, std::string& value);
  // n bytes as a view of the bytes read, which must outlive it.
  bool GetView(size_t n, std::string_view& value);
  // Moves on to the next byte Value (it stays unread); false, and the reader
  // where it was, when there is none.
  bool SkipTo(uint8_t value);
  // A short string: one length byte, then that many bytes.
  bool GetShortString(std::string& value);
  bool Skip(size_t n);
  // The bytes from the current position to the end; the reader is then at its end.
  TByteSpan Rest();

 private:
  // A little-endian field of sizeof(T) bytes.
  template <typename T>
  bool GetLittleEndian(T& value);

  TByteSpan FBytes;
  size_t FPos = 0;
};

class TByteWriter {
 public:
  TByteWriter() = default;
  // Writes on after Bytes.
  explicit TByteWriter(TBytes bytes) : FBytes(std::move(bytes)) {}

  void PutU8(uint8_t value) { FBytes.push_back(value); }
  void PutU16(uint16_t value);
  void PutU32(uint32_t value);
  void PutU64(uint64_t value);
  void PutI32(int32_t value) { PutU32(static_cast<uint32_t>(value)); }
  void PutI64(int64_t value) { PutU64(static_cast<uint64_t>(value)); }
  void PutBytes(std::string_view bytes) { AppendBytes(FBytes, bytes.data(), bytes.size()); }
  void PutBytes(TByteSpan bytes) { AppendBytes(FBytes, bytes.data(), bytes.size()); }
  void PutZeros(size_t n) { FBytes.insert(FBytes.end(), n, 0); }
  // A short string; the caller has checked that it holds at most 255 bytes.
  void PutShortString(std::string_view text);

  // Makes room for N bytes in all: a writer that knows how many it will
  // write then holds them in a buffer of that size, not in one grown step by
  // step to up to twice it.
  void Reserve(size_t n) { FBytes.reserve(n); }
  size_t Size() const { return FBytes.size(); }
  const TBytes& Bytes() const { return FBytes; }
  TBytes Take() { return std::move(FBytes); }

 private:
  TBytes FBytes;
};

}  // namespace orv
