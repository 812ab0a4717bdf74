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
void Text(Cell& cell, std::string_view text, bool json) {
  if (json) {
    AppendJsonString(cell.content, text);
  } else {
    cell.content.append(text);
  }
}

void OptionalText(Cell& cell, const std::optional<std::string>& text, bool json) {
  if (text) {
    Text(cell, *text, json);
  } else {
    cell.kind = Cell::Kind::kAbsent;
  }
}

// A value of the format: "PATTERN (shortest)", or
// {"hex":"PATTERN","shortest":"..."} with null where there is no shortest text.
void Neighbour(Cell& cell, StoredValue v, bool json) {
  const std::optional<std::string> shortest = ShortestDecimal(v);
  std::string& out = cell.content;
  if (json) {
    out += "{\"hex\":\"";
    AppendHex(out, v);
    out += "\",\"shortest\":";
    if (shortest) {
      AppendJsonString(out, *shortest);
    } else {
      out += "null";
    }
    out += '}';
    return;
  }
  AppendHex(out, v);
  if (shortest) {
    out += " (";
    out += *shortest;
    out += ')';
  }
}

void OptionalNeighbour(Cell& cell, const std::optional<StoredValue>& v, bool json) {
  if (v) {
    Neighbour(cell, *v, json);
  } else {
    cell.kind = Cell::Kind::kAbsent;
  }
}

void Fault(Cell& cell, Failure failure) {
  cell.kind = Cell::Kind::kFault;
  cell.fault = std::move(failure);
}

void Sign(Cell& cell, StoredValue v, bool json) {
  const bool negative = Fields(v).sign;
  if (json) {
    cell.content += negative ? "1" : "0";
  } else {
    cell.content += negative ? "1 (-)" : "0 (+)";
  }
}

// The unbiased exponent is the power of two the significand's integer bit
// stands for: field - bias, and for the field 0 (zeros, subnormals,
// pseudo-denormals) that of the field 1, since those are scaled alike. The
// field of all ones has none.
void Exponent(Cell& cell, StoredValue v, bool json) {
  const FormatInfo info = Info(v.Format());
  const auto field = static_cast<int64_t>(Fields(v).exponent);
  const int64_t all_ones = (int64_t{1} << info.exponent_bits) - 1;
  const int64_t unbiased = (field == 0 ? 1 : field) - info.bias;
  std::string& out = cell.content;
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

void Significand(Cell& cell, StoredValue v, bool json) {
  const FormatInfo info = Info(v.Format());
  const StoredFields f = Fields(v);
  std::string bits;
  for (int i = info.fraction_bits - 1; i >= 0; --i)
    bits.push_back(((f.fraction >> i) & 1) ? '1' : '0');
  const char integer = f.integer_bit ? '1' : '0';
  const bool implicit = !info.explicit_integer_bit;
  std::string& out = cell.content;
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

void Ulp(Cell& cell, StoredValue v, bool json) {
  const std::optional<StoredValue> ulp = duvrel::Ulp(v);
  if (!ulp) {
    cell.kind = Cell::Kind::kAbsent;
    return;
  }
  const std::optional<std::string> hexfloat = HexFloat(*ulp);
  const std::optional<std::string> shortest = ShortestDecimal(*ulp);
  std::string& out = cell.content;
  if (json) {
    out += "{\"hex\":\"";
    AppendHex(out, *ulp);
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
void UlpsApart(Cell& cell, StoredValue x87, StoredValue reference) {
  if (const std::optional<int64_t> d = UlpDistance(x87, reference)) {
    AppendInt(cell.content, *d);
  } else {
    cell.kind = Cell::Kind::kAbsent;
  }
}

// The x87 result against the reference: "same" when the patterns agree.
void SameOrDiffers(Cell& cell, StoredValue x87, StoredValue reference, bool json) {
  Text(cell, x87 == reference ? "same" : "differs", json);
}

}  // namespace

void AppendHex(std::string& out, StoredValue v) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  char text[20];
  char* p = text;
  for (int i = Info(v.Format()).bytes - 1; i >= 0; --i) {
    const uint8_t b = v.Byte(i);
    *p++ = kDigits[b >> 4];
    *p++ = kDigits[b & 0xF];
  }
  out.append(text, p);
}

void RenderField(Field field, const Explanation& e, bool json, Cell& cell) {
  cell.kind = Cell::Kind::kValue;
  cell.content.clear();
  const StoredValue v = e.Value();
  switch (field) {
    case Field::kDecimal:
      try {
        Text(cell, DecimalText(v, e.Settings().mark), json);
      } catch (const Exception& x) {
        Fault(cell, ToFailure(x));
      }
      return;
    case Field::kHex:
      if (json) cell.content += '"';
      AppendHex(cell.content, v);
      if (json) cell.content += '"';
      return;
    case Field::kBinary: {
      std::string bits = BinaryView(v);
      bits.pop_back();  // the blank after the last group
      Text(cell, bits, json);
      return;
    }
    case Field::kClass:
      Text(cell, ClassName(Classify(v)), json);
      return;
    case Field::kSign:
      Sign(cell, v, json);
      return;
    case Field::kExponent:
      Exponent(cell, v, json);
      return;
    case Field::kSignificand:
      Significand(cell, v, json);
      return;
    case Field::kExact:
      OptionalText(cell, ExactDecimal(v), json);
      return;
    case Field::kShortest:
      OptionalText(cell, ShortestDecimal(v), json);
      return;
    case Field::kHexFloat:
      OptionalText(cell, HexFloat(v), json);
      return;
    case Field::kUlp:
      Ulp(cell, v, json);
      return;
    case Field::kNextUp:
      OptionalNeighbour(cell, NextUp(v), json);
      return;
    case Field::kNextDown:
      OptionalNeighbour(cell, NextDown(v), json);
      return;
    case Field::kReading:
    case Field::kCorrectReading:
    case Field::kReadingUlps:
      if (!e.HasReading()) {
        cell.kind = Cell::Kind::kAbsent;
      } else if (field == Field::kReading) {
        SameOrDiffers(cell, e.X87Reading(), e.CorrectReading(), json);
      } else if (field == Field::kCorrectReading) {
        Neighbour(cell, e.CorrectReading(), json);
      } else {
        UlpsApart(cell, e.X87Reading(), e.CorrectReading());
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
        SameOrDiffers(cell, v, std::get<StoredValue>(single), json);
      } else if (field == Field::kSingleRounding) {
        Neighbour(cell, std::get<StoredValue>(single), json);
      } else {
        UlpsApart(cell, v, std::get<StoredValue>(single));
      }
      return;
    }
  }
}

}  // namespace duvrel::cli
