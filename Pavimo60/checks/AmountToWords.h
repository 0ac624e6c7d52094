#pragma once
// A check's amount written out for printing: "One thousand Two Hundred
// Thirty Four and 56/100". Pure functions, shared by every kind of check.
#include <cstdint>
#include <string>

#include "platform/runtime/Currency.h"

namespace Pavimo60 {

// One group of three digits (0 to 999) in words; 0 gives the empty text. A
// group ending in a tens word or in "Hundred" keeps that word's trailing
// space, so the printed form has two spaces there, as checks always had.
std::string HundredsToWords(std::int32_t n);

// The whole amount in words followed by its cents as a fraction of 100.
// Cents finer than a hundredth are dropped, not rounded; a negative amount
// reads "Minus " and its magnitude; thousands of millions go in a " billion "
// group, which itself is written in thousands when it runs past 999.
std::string AmountToWords(platform::Currency amount);

}  // namespace Pavimo60
