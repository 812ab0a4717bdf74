// The compiler's 128-bit unsigned integer (GCC and Clang), for the exact
// products, quotients and sticky shifts of the arithmetic and the decimal
// writer.
#pragma once

namespace duvrel {

__extension__ typedef unsigned __int128 Uint128;

}  // namespace duvrel
