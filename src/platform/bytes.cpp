/*
 * Hands out raw buffers, using mmap for the large ones outside Windows, and reads and writes
 * little-endian numbers and length-prefixed texts. The reader's methods share one position, FPos:
 * a getter first checks that enough bytes are left and otherwise returns false with the position
 * unmoved. The signed getters go through the unsigned ones and reinterpret the bits. The writer
 * sends out its numbers and length bytes one at a time through PutU8.
 */
#include "bytes.h"

#include <cassert>

#ifndef _WIN32
#include <sys/mman.h>
#endif
#include <new>

namespace orv {

namespace {
// From this size on a buffer is mapped on its own, with its pages populated.
constexpr size_t kMappedFrom = size_t{1} << 18;
}  // namespace

// Outside Windows a block of 256 KiB (1 << 18) or more comes from mmap. Nothing in the block
// records this; the size alone tells. Failure throws bad_alloc either way.
void* AllocateBytes(size_t n) {
#ifndef _WIN32
  if (n >= kMappedFrom) {
    void* p = ::mmap(nullptr, n, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    return p;
  }
#endif
  return ::operator new(n);
}

// N must be the size passed to AllocateBytes: a size on the other side of kMappedFrom would send a
// mapped block to operator delete, or a heap block to munmap.
void FreeBytes(void* p, size_t n) noexcept {
#ifndef _WIN32
  if (n >= kMappedFrom) {
    ::munmap(p, n);
    return;
  }
#endif
  ::operator delete(p);
}

namespace {
uint64_t ReadLittleEndian(const uint8_t* p, size_t n) {
  uint64_t value = 0;
  // Starts with the last byte, the most significant one: 34 12 gives 0x12 first, then 0x12 << 8 |
  // 0x34 = 0x1234.
  for (size_t i = n; i-- > 0;) value = (value << 8) | p[i];
  return value;
}
}  // namespace

bool TByteReader::GetU8(uint8_t& value) {
  if (Remaining() < 1) return false;
  value = FBytes[FPos++];
  return true;
}

bool TByteReader::GetU16(uint16_t& value) {
  if (Remaining() < 2) return false;
  value = static_cast<uint16_t>(ReadLittleEndian(FBytes.data() + FPos, 2));
  FPos += 2;
  return true;
}

bool TByteReader::GetU32(uint32_t& value) {
  if (Remaining() < 4) return false;
  value = static_cast<uint32_t>(ReadLittleEndian(FBytes.data() + FPos, 4));
  FPos += 4;
  return true;
}

bool TByteReader::GetU64(uint64_t& value) {
  if (Remaining() < 8) return false;
  value = ReadLittleEndian(FBytes.data() + FPos, 8);
  FPos += 8;
  return true;
}

bool TByteReader::GetI8(int8_t& value) {
  uint8_t raw;
  if (!GetU8(raw)) return false;
  value = static_cast<int8_t>(raw);
  return true;
}

bool TByteReader::GetI16(int16_t& value) {
  uint16_t raw;
  if (!GetU16(raw)) return false;
  value = static_cast<int16_t>(raw);
  return true;
}

bool TByteReader::GetI32(int32_t& value) {
  uint32_t raw;
  if (!GetU32(raw)) return false;
  value = static_cast<int32_t>(raw);
  return true;
}

bool TByteReader::GetI64(int64_t& value) {
  uint64_t raw;
  if (!GetU64(raw)) return false;
  value = static_cast<int64_t>(raw);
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
  // The length byte is consumed only together with its text: a 3 followed by just two bytes fails
  // here (3 < 1 + 3), and FPos still stands at the 3.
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

void TByteWriter::PutU16(uint16_t value) {
  PutU8(static_cast<uint8_t>(value));
  PutU8(static_cast<uint8_t>(value >> 8));
}

void TByteWriter::PutU32(uint32_t value) {
  for (int i = 0; i < 4; ++i) PutU8(static_cast<uint8_t>(value >> (8 * i)));
}

void TByteWriter::PutU64(uint64_t value) {
  for (int i = 0; i < 8; ++i) PutU8(static_cast<uint8_t>(value >> (8 * i)));
}

void TByteWriter::PutShortString(std::string_view text) {
  // The length has to fit the single byte written before the text.
  assert(text.size() <= 255);
  PutU8(static_cast<uint8_t>(text.size()));
  PutBytes(text);
}

}  // namespace orv
