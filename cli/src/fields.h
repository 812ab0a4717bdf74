// The content of each field, as text (for --fields and the default output)
// or as a JSON value (for --json).
#pragma once

#include <string>

#include "explanation.h"
#include "options.h"

namespace duvrel::cli {

// How a field came out.
struct Cell {
  enum class Kind {
    kValue,   // its text or JSON value was appended
    kAbsent,  // the field does not apply (nothing appended): "-" in text, null in JSON
    kFault,   // computing it raised an error of its own (nothing appended): fault
  };
  Kind kind = Kind::kValue;
  Failure fault;
};

// Appends the field of a value that was read (no WholeFailure()) to out, as
// text or as a JSON value, and tells in cell how it came out. For binary64 0.1:
//   decimal      0.1
//   hex          3FB999999999999A
//   binary       0011 1111 1011 1001 ... 1010 (no blank at the end)
//   class        normal
//   sign         0 (+)                          JSON 0
//   exponent     1019 (bias 1023, unbiased -4)  JSON {"field":1019,"bias":1023,"unbiased":-4}
//   significand  1.1001...1010 (implicit 1)
//                JSON {"integer_bit":1,"implicit":true,"fraction":"1001...1010"}
//   exact        0.1000000000000000055511151231257827021181583404541015625
//   shortest     0.1
//   hexfloat     0x1.999999999999ap-4
//   ulp          0x1p-56 (1.3877787807814457e-17)
//                JSON {"hex":"3C70000000000000","hexfloat":"0x1p-56",
//                      "shortest":"1.3877787807814457e-17"}
//   next_up      3FB999999999999B (0.10000000000000002)
//                JSON {"hex":"3FB999999999999B","shortest":"0.10000000000000002"}
//   reading      same (or differs)
//   reading_ulps 0 (1, -1, ...)                 JSON a number
// and the other comparison fields alike; texts are JSON strings.
void RenderField(Field field, const Explanation& e, bool json, std::string& out, Cell& cell);

}  // namespace duvrel::cli
