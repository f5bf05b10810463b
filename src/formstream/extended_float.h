#pragma once

// Floating-point values of the form stream as decimal text and back, bit for
// bit, by exact integer arithmetic (no long double, whose width differs
// between compilers).
//
// Writing gives the shortest decimal that reads back as the same bits (the
// digits of the Steele & White / Burger & Dybvig free-format method), in
// plain notation ("123.456", "0.5", "1.0") or with an exponent ("1E-5",
// "-3.25E10"), whichever is shorter; plain on a tie. The text always holds a
// "." or an "E", so that it never reads as an integer. Reading rounds to the
// nearest value, ties to even, as IEEE 754 asks.
//
// The formats:
//   Single    1 sign bit,  8 exponent bits (bias 127),   23 fraction bits (hidden integer bit)
//   Double    1 sign bit, 11 exponent bits (bias 1023),  52 fraction bits (hidden integer bit)
//   Extended  1 sign bit, 15 exponent bits (bias 16383), 64 mantissa bits with an explicit integer bit

#include <cstdint>
#include <string>
#include <string_view>

#include "formstream/form_handler.h"

namespace orv {

enum class TFloatKind { Single, Double, Extended };

enum class TNumberParse { Ok, Syntax, OutOfRange };

// Appends the text of a value and returns true; returns false for infinities,
// NaNs, and the extended encodings that no number names (a mantissa whose
// integer bit disagrees with its exponent).
bool FloatToText(TFloatKind kind, TFloatBits bits, std::string& out);

// Reads "[-]digits[.digits][E[+|-]digits]". OutOfRange for a value too large
// for the format.
TNumberParse TextToFloat(TFloatKind kind, std::string_view text, TFloatBits& bits);

// The extended value equal to a double (every double has one).
TFloatBits DoubleToExtended(uint64_t doubleBits);

// A currency amount (units of 1/10000) as exact decimal text: "12.34", "-0.0001", "0".
void CurrencyToText(int64_t units, std::string& out);
// Reads a decimal amount, rounding to the nearest 1/10000, ties to even.
TNumberParse TextToCurrency(std::string_view text, int64_t& units);

}  // namespace orv
