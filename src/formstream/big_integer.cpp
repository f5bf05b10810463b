/*
 * Does exact unsigned arithmetic on numbers kept as 32-bit limbs, least significant first. Zero is
 * the empty list, and the top limb must not be zero: the bit length and the comparison rely on
 * that, so operations that can clear high limbs trim them. Division builds on comparison,
 * subtraction and shifts, and changes its dividend in place.
 */
#include "formstream/big_integer.h"

#include <algorithm>
#include <bit>

namespace orv {

TBigInt::TBigInt(uint64_t value) {
  while (value != 0) {
    FLimbs.push_back(static_cast<uint32_t>(value));
    value >>= 32;
  }
}

void TBigInt::Trim() {
  while (!FLimbs.empty() && FLimbs.back() == 0) FLimbs.pop_back();
}

size_t TBigInt::BitLength() const {
  if (FLimbs.empty()) return 0;
  return (FLimbs.size() - 1) * 32 + static_cast<size_t>(std::bit_width(FLimbs.back()));
}

bool TBigInt::Bit(size_t index) const {
  size_t limb = index / 32;
  return limb < FLimbs.size() && ((FLimbs[limb] >> (index % 32)) & 1) != 0;
}

bool TBigInt::AnyBitBelow(size_t index) const {
  size_t limb = std::min(index / 32, FLimbs.size());
  for (size_t i = 0; i < limb; ++i)
    if (FLimbs[i] != 0) return true;
  if (limb < FLimbs.size() && index % 32 != 0) return (FLimbs[limb] & ((1u << (index % 32)) - 1)) != 0;
  return false;
}

uint64_t TBigInt::Bits(size_t index, unsigned count) const {
  uint64_t value = 0;
  for (unsigned i = count; i-- > 0;) value = (value << 1) | (Bit(index + i) ? 1 : 0);
  return value;
}

void TBigInt::MulSmall(uint32_t factor) {
  uint64_t carry = 0;
  for (uint32_t& limb : FLimbs) {
    // Limb times factor plus carry fits in 64 bits even when all three are at their largest.
    uint64_t product = uint64_t{limb} * factor + carry;
    limb = static_cast<uint32_t>(product);
    carry = product >> 32;
  }
  if (carry != 0) FLimbs.push_back(static_cast<uint32_t>(carry));
  // A zero factor leaves limbs of zero, which would break the rule that zero has none.
  if (factor == 0) FLimbs.clear();
}

void TBigInt::AddSmall(uint32_t value) {
  uint64_t carry = value;
  for (size_t i = 0; carry != 0; ++i) {
    if (i == FLimbs.size()) FLimbs.push_back(0);
    uint64_t sum = uint64_t{FLimbs[i]} + carry;
    FLimbs[i] = static_cast<uint32_t>(sum);
    carry = sum >> 32;
  }
}

void TBigInt::MulPow10(unsigned exponent) {
  // 10^9 is the largest power of ten that fits a limb; 10^12 is done as 10^9, then 10^3.
  for (; exponent >= 9; exponent -= 9) MulSmall(1000000000u);
  static constexpr uint32_t kPow10[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
  if (exponent > 0) MulSmall(kPow10[exponent]);
}

void TBigInt::ShiftLeft(size_t bits) {
  if (FLimbs.empty() || bits == 0) return;
  size_t limbs = bits / 32;
  unsigned rest = static_cast<unsigned>(bits % 32);
  // Whole-limb shifts skip this, as a shift of a 32-bit value by 32 is undefined.
  if (rest != 0) {
    uint32_t carry = 0;
    for (uint32_t& limb : FLimbs) {
      uint32_t next = limb >> (32 - rest);
      limb = (limb << rest) | carry;
      carry = next;
    }
    if (carry != 0) FLimbs.push_back(carry);
  }
  FLimbs.insert(FLimbs.begin(), limbs, 0);
}

void TBigInt::ShiftRight1() {
  for (size_t i = 0; i < FLimbs.size(); ++i) {
    uint32_t high = i + 1 < FLimbs.size() ? FLimbs[i + 1] << 31 : 0;
    FLimbs[i] = (FLimbs[i] >> 1) | high;
  }
  Trim();
}

void TBigInt::Add(const TBigInt& other) {
  if (FLimbs.size() < other.FLimbs.size()) FLimbs.resize(other.FLimbs.size(), 0);
  uint64_t carry = 0;
  for (size_t i = 0; i < FLimbs.size(); ++i) {
    uint64_t sum = uint64_t{FLimbs[i]} + (i < other.FLimbs.size() ? other.FLimbs[i] : 0) + carry;
    FLimbs[i] = static_cast<uint32_t>(sum);
    carry = sum >> 32;
    // With the other number used up and no carry left, the higher limbs stay as they are.
    if (carry == 0 && i >= other.FLimbs.size()) break;
  }
  if (carry != 0) FLimbs.push_back(static_cast<uint32_t>(carry));
}

void TBigInt::Sub(const TBigInt& other) {
  int64_t borrow = 0;
  for (size_t i = 0; i < FLimbs.size(); ++i) {
    int64_t diff = int64_t{FLimbs[i]} - (i < other.FLimbs.size() ? other.FLimbs[i] : 0) - borrow;
    borrow = diff < 0 ? 1 : 0;
    // A negative difference borrows 2^32 from the next limb.
    FLimbs[i] = static_cast<uint32_t>(diff + (borrow << 32));
    if (borrow == 0 && i >= other.FLimbs.size()) break;
  }
  Trim();
}

std::strong_ordering TBigInt::Compare(const TBigInt& a, const TBigInt& b) {
  // More limbs means a larger number, as the top limb is never zero.
  if (a.FLimbs.size() != b.FLimbs.size()) return a.FLimbs.size() <=> b.FLimbs.size();
  for (size_t i = a.FLimbs.size(); i-- > 0;)
    if (a.FLimbs[i] != b.FLimbs[i]) return a.FLimbs[i] <=> b.FLimbs[i];
  return std::strong_ordering::equal;
}

std::strong_ordering TBigInt::CompareSum(const TBigInt& a, const TBigInt& b, const TBigInt& c) {
  TBigInt sum = a;
  sum.Add(b);
  return Compare(sum, c);
}

void TBigInt::DivMod(const TBigInt& divisor, TBigInt& quotient) {
  quotient.FLimbs.clear();
  if (*this < divisor) return;
  // Lines up the top bits, so the quotient has at most shift + 1 bits. For 1000 / 3 the lengths
  // are 10 and 2: shift is 8, the first trial subtracts 768, and the end is quotient 333,
  // remainder 1.
  size_t shift = BitLength() - divisor.BitLength();
  TBigInt shifted = divisor;
  shifted.ShiftLeft(shift);
  quotient.FLimbs.assign(shift / 32 + 1, 0);
  for (size_t i = shift + 1; i-- > 0;) {
    if (*this >= shifted) {
      Sub(shifted);
      quotient.FLimbs[i / 32] |= 1u << (i % 32);
    }
    shifted.ShiftRight1();
  }
  quotient.Trim();
}

}  // namespace orv
