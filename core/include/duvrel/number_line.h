// The values of a format in their order on the number line: a value's
// neighbours, its ulp, and how many values lie between two of them. Exact
// arithmetic on the encodings (no floating-point operation), the same for
// all formats.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "duvrel/stored_value.h"

namespace duvrel {

// The neighbours in the same format, by value (IEEE nextUp and nextDown):
// +0 and -0 -> the smallest subnormal / its negative; the largest finite ->
// infinity; -infinity's next up is the most negative finite, +infinity's is
// itself; the smallest negative subnormal's is -0. An 80-bit
// non-canonical encoding has the neighbours of its value; a NaN or an encoding
// without a value has none: nullopt.
std::optional<StoredValue> NextUp(StoredValue v);
std::optional<StoredValue> NextDown(StoredValue v);

// The unit in the last place at the value: the distance from |v| to the next
// value of greater magnitude (at the largest finite: to the one below it), a
// positive value of the same format. nullopt for infinities and NaNs.
std::optional<StoredValue> Ulp(StoredValue v);

// How many representable values a lies above b (negative: below), counting
// across zero (+0 and -0 are one value) and up to the infinities. Both in the
// same format and not NaN; nullopt otherwise or when the count does not fit
// (binary64 -inf to +inf is 2^64 - 2^53; 80-bit counts reach 2^79).
std::optional<int64_t> UlpDistance(StoredValue a, StoredValue b);

// The same count, of any size, as a decimal integer ("-54039325968736773533"):
// the 80-bit format's counts reach 2^80, binary128's 2^128.
std::optional<std::string> UlpDistanceText(StoredValue a, StoredValue b);
bool AppendUlpDistance(std::string& out, StoredValue a, StoredValue b);

}  // namespace duvrel
