#include "fields.h"

#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>

#include "duvrel/errors.h"
#include "duvrel/value_facts.h"
#include "json.h"

namespace duvrel::cli {

namespace {

void AppendInt(std::string& out, int64_t n) {
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, n);
  out.append(buf, r.ptr);
}

// A text field: the text itself, or a JSON string.
void Text(std::string& out, std::string_view text, bool json) {
  if (json) {
    AppendJsonString(out, text);
  } else {
    out.append(text);
  }
}

void OptionalText(std::string& out, Cell& cell, const std::optional<std::string>& text, bool json) {
  if (text) {
    Text(out, *text, json);
  } else {
    cell.kind = Cell::Kind::kAbsent;
  }
}

// A value of the format: "PATTERN (shortest)", or
// {"hex":"PATTERN","shortest":"..."} with null where there is no shortest text.
void Neighbour(std::string& out, StoredValue v, bool json) {
  const std::optional<std::string> shortest = ShortestDecimal(v);
  if (json) {
    out += "{\"hex\":\"";
    AppendHexView(out, v);
    out += "\",\"shortest\":";
    if (shortest) {
      AppendJsonString(out, *shortest);
    } else {
      out += "null";
    }
    out += '}';
    return;
  }
  AppendHexView(out, v);
  if (shortest) {
    out += " (";
    out += *shortest;
    out += ')';
  }
}

void OptionalNeighbour(std::string& out, Cell& cell, const std::optional<StoredValue>& v,
                       bool json) {
  if (v) {
    Neighbour(out, *v, json);
  } else {
    cell.kind = Cell::Kind::kAbsent;
  }
}

void Fault(Cell& cell, Failure failure) {
  cell.kind = Cell::Kind::kFault;
  cell.fault = std::move(failure);
}

void Sign(std::string& out, StoredValue v, bool json) {
  const bool negative = Fields(v).sign;
  if (json) {
    out += negative ? "1" : "0";
  } else {
    out += negative ? "1 (-)" : "0 (+)";
  }
}

// The unbiased exponent is the power of two the significand's integer bit
// stands for: field - bias, and for the field 0 (zeros, subnormals,
// pseudo-denormals) that of the field 1, since those are scaled alike. The
// field of all ones has none.
void Exponent(std::string& out, StoredValue v, bool json) {
  const FormatInfo info = Info(v.Format());
  const auto field = static_cast<int64_t>(Fields(v).exponent);
  const int64_t all_ones = (int64_t{1} << info.exponent_bits) - 1;
  const int64_t unbiased = (field == 0 ? 1 : field) - info.bias;
  if (json) {
    out += "{\"field\":";
    AppendInt(out, field);
    out += ",\"bias\":";
    AppendInt(out, info.bias);
    out += ",\"unbiased\":";
    if (field == all_ones) {
      out += "null";
    } else {
      AppendInt(out, unbiased);
    }
    out += '}';
    return;
  }
  AppendInt(out, field);
  out += " (bias ";
  AppendInt(out, info.bias);
  if (field == all_ones) {
    out += ", all ones: infinity or NaN)";
  } else {
    out += ", unbiased ";
    AppendInt(out, unbiased);
    out += ')';
  }
}

void Significand(std::string& out, StoredValue v, bool json) {
  const FormatInfo info = Info(v.Format());
  const StoredFields f = Fields(v);
  std::string bits;
  for (int i = info.fraction_bits - 1; i >= 0; --i)
    bits.push_back(((f.fraction >> i) & 1) ? '1' : '0');
  const char integer = f.integer_bit ? '1' : '0';
  const bool implicit = !info.explicit_integer_bit;
  if (json) {
    out += "{\"integer_bit\":";
    out += integer;
    out += implicit ? ",\"implicit\":true,\"fraction\":\"" : ",\"implicit\":false,\"fraction\":\"";
    out += bits;
    out += "\"}";
    return;
  }
  out += integer;
  out += '.';
  out += bits;
  out += implicit ? " (implicit " : " (explicit ";
  out += integer;
  out += ')';
}

void Ulp(std::string& out, Cell& cell, StoredValue v, bool json) {
  const std::optional<StoredValue> ulp = duvrel::Ulp(v);
  if (!ulp) {
    cell.kind = Cell::Kind::kAbsent;
    return;
  }
  const std::optional<std::string> hexfloat = HexFloat(*ulp);
  const std::optional<std::string> shortest = ShortestDecimal(*ulp);
  if (json) {
    out += "{\"hex\":\"";
    AppendHexView(out, *ulp);
    out += "\",\"hexfloat\":";
    AppendJsonString(out, hexfloat.value_or(""));
    out += ",\"shortest\":";
    AppendJsonString(out, shortest.value_or(""));
    out += '}';
    return;
  }
  out += hexfloat.value_or("");
  out += " (";
  out += shortest.value_or("");
  out += ')';
}

// x87 result minus the reference, in units in the last place.
void UlpsApart(std::string& out, Cell& cell, StoredValue x87, StoredValue reference) {
  if (const std::optional<int64_t> d = UlpDistance(x87, reference)) {
    AppendInt(out, *d);
  } else {
    cell.kind = Cell::Kind::kAbsent;
  }
}

// The x87 result against the reference: "same" when the patterns agree.
void SameOrDiffers(std::string& out, StoredValue x87, StoredValue reference, bool json) {
  Text(out, x87 == reference ? "same" : "differs", json);
}

}  // namespace

void RenderField(Field field, const Explanation& e, bool json, std::string& out, Cell& cell) {
  cell.kind = Cell::Kind::kValue;
  const StoredValue v = e.Value();
  switch (field) {
    case Field::kDecimal:
      try {
        Text(out, DecimalText(v, e.Settings().mark), json);
      } catch (const Exception& x) {
        Fault(cell, ToFailure(x));
      }
      return;
    case Field::kHex:
      if (json) out += '"';
      AppendHexView(out, v);
      if (json) out += '"';
      return;
    case Field::kBinary: {
      std::string bits = BinaryView(v);
      bits.pop_back();  // the blank after the last group
      Text(out, bits, json);
      return;
    }
    case Field::kClass:
      Text(out, ClassName(Classify(v)), json);
      return;
    case Field::kSign:
      Sign(out, v, json);
      return;
    case Field::kExponent:
      Exponent(out, v, json);
      return;
    case Field::kSignificand:
      Significand(out, v, json);
      return;
    case Field::kExact:
      OptionalText(out, cell, ExactDecimal(v), json);
      return;
    case Field::kShortest:
      OptionalText(out, cell, ShortestDecimal(v), json);
      return;
    case Field::kHexFloat:
      OptionalText(out, cell, HexFloat(v), json);
      return;
    case Field::kUlp:
      Ulp(out, cell, v, json);
      return;
    case Field::kNextUp:
      OptionalNeighbour(out, cell, NextUp(v), json);
      return;
    case Field::kNextDown:
      OptionalNeighbour(out, cell, NextDown(v), json);
      return;
    case Field::kReading:
    case Field::kCorrectReading:
    case Field::kReadingUlps:
      if (!e.HasReading()) {
        cell.kind = Cell::Kind::kAbsent;
      } else if (field == Field::kReading) {
        SameOrDiffers(out, e.X87Reading(), e.CorrectReading(), json);
      } else if (field == Field::kCorrectReading) {
        Neighbour(out, e.CorrectReading(), json);
      } else {
        UlpsApart(out, cell, e.X87Reading(), e.CorrectReading());
      }
      return;
    case Field::kDoubleRounding:
    case Field::kSingleRounding:
    case Field::kRoundingUlps: {
      if (!e.HasSteps()) {
        cell.kind = Cell::Kind::kAbsent;
        return;
      }
      const auto& single = e.SingleRounding();
      if (const Failure* failure = std::get_if<Failure>(&single)) {
        Fault(cell, *failure);
      } else if (field == Field::kDoubleRounding) {
        SameOrDiffers(out, v, std::get<StoredValue>(single), json);
      } else if (field == Field::kSingleRounding) {
        Neighbour(out, std::get<StoredValue>(single), json);
      } else {
        UlpsApart(out, cell, v, std::get<StoredValue>(single));
      }
      return;
    }
  }
}

}  // namespace duvrel::cli
