#pragma once

// A small unsigned big integer for exact decimal conversion of floating-point
// values. Only what the conversion needs: no signs, no general
// multiplication; numbers reach a few thousand bits at most.

#include <compare>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace orv {

class TBigInt {
 public:
  TBigInt() = default;
  explicit TBigInt(uint64_t value);

  bool IsZero() const { return FLimbs.empty(); }
  size_t BitLength() const;
  bool Bit(size_t index) const;
  // Whether any bit below index is set.
  bool AnyBitBelow(size_t index) const;
  // count (at most 64) bits from index upwards.
  uint64_t Bits(size_t index, unsigned count) const;

  void MulSmall(uint32_t factor);
  void AddSmall(uint32_t value);
  void MulPow10(unsigned exponent);
  void ShiftLeft(size_t bits);
  void ShiftRight1();
  void Add(const TBigInt& other);
  // *this -= other; other must not be larger.
  void Sub(const TBigInt& other);

  friend std::strong_ordering operator<=>(const TBigInt& a, const TBigInt& b) { return Compare(a, b); }
  friend bool operator==(const TBigInt& a, const TBigInt& b) { return a.FLimbs == b.FLimbs; }
  static std::strong_ordering Compare(const TBigInt& a, const TBigInt& b);
  // a + b compared with c, without building the sum.
  static std::strong_ordering CompareSum(const TBigInt& a, const TBigInt& b, const TBigInt& c);

  // Sets quotient to floor(*this / divisor) and leaves the remainder in *this.
  // The quotient is found bit by bit: meant for quotients of a few dozen bits.
  void DivMod(const TBigInt& divisor, TBigInt& quotient);

 private:
  void Trim();
  std::vector<uint32_t> FLimbs;  // least significant first, no leading zero limbs
};

}  // namespace orv
