// The exact path to the shortest text of a value, in big integers: the
// reference that the quicker paths of shortest.cpp are held to, and which
// takes whatever they decline.
#pragma once

#include <optional>
#include <string>

#include "duvrel/stored_value.h"

namespace duvrel::detail {

// The shortest text of v as ShortestDecimal (duvrel/shortest_decimal.h)
// writes it, found by searching the decimal grids inside the interval of
// values that round to v; nullopt where v has no value.
std::optional<std::string> ShortestDecimalReference(StoredValue v);

}  // namespace duvrel::detail
