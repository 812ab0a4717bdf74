// A step's outcome as the tests compare it: the value's pattern after the
// step, or the name of the error it threw (with the pattern it left behind,
// should a faulting step have written it).
#pragma once

#include <cstdint>
#include <string>

#include "duvrel/errors.h"
#include "duvrel/stored_value.h"

namespace duvrel {

inline std::string StepOutcome(void (*step)(int32_t, StoredValue&, FpEnvironment), int32_t code,
                               StoredValue v, FpEnvironment env = kProgramEnvironment) {
  const StoredValue before = v;
  try {
    step(code, v, env);
  } catch (const Exception& e) {
    return v == before ? e.ClassName()
                       : std::string(e.ClassName()) + " after writing " + HexView(v);
  }
  return HexView(v);
}

}  // namespace duvrel
