// What a stored value is, exactly: every digit of its value, the shortest
// text that reads back to it, its C hex-float literal, its neighbours, and
// the correctly rounded reading of a decimal text to hold against the x87's,
// and of the hex-float literals, infinities and NaNs that strtod also reads.
// Each has a header of its own; this one gathers them for the callers that
// explain a value whole (the program, its tests).
#pragma once

#include "duvrel/decimal_reading.h"
#include "duvrel/exact_decimal.h"
#include "duvrel/hex_float_reading.h"
#include "duvrel/hex_float_writing.h"
#include "duvrel/number_line.h"
#include "duvrel/rounding.h"
#include "duvrel/shortest_decimal.h"
