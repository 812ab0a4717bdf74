// The compiler's 128-bit integers (GCC and Clang), for the exact
// products, quotients and sticky shifts of the arithmetic and the decimal
// writer, and the signed distances between values.
#pragma once

namespace duvrel {

__extension__ typedef unsigned __int128 Uint128;
__extension__ typedef __int128 Int128;

}  // namespace duvrel
