#include "report.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

#include "duvrel/float_format.h"
#include "fields.h"
#include "json.h"

namespace duvrel::cli {

namespace {

// Control bytes in the echoed input would break the block's layout: they are
// shown as \xNN, other bytes as they are.
void AppendVisible(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7F) {
      out += "\\x";
      out.push_back(kHex[b >> 4]);
      out.push_back(kHex[b & 0xF]);
    } else {
      out.push_back(c);
    }
  }
}

void AppendJsonFailure(std::string& out, const Failure& f) {
  out += "{\"kind\":";
  AppendJsonString(out, f.kind);
  out += ",\"message\":";
  AppendJsonString(out, f.message);
  out += '}';
}

void AppendInt(std::string& out, int64_t n) {
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, n);
  out.append(buf, r.ptr);
}

// A field on one line, as the aligned output and TSV show it:
//   sign         0 (+)
//   exponent     1019 (bias 1023, unbiased -4)
//   significand  1.1001...1010 (implicit 1)
//   ulp          0x1p-56 (1.3877787807814457e-17)
//   next_up      3FB999999999999B (0.10000000000000002)
// a failure as its kind, and any other text or integer as it is.
void AppendText(Field f, const FieldValue& value, std::string& out) {
  const auto& p = value.parts;
  switch (value.kind) {
    case FieldValue::Kind::kAbsent:
      return;
    case FieldValue::Kind::kFailure:
      out += value.failure.kind;
      return;
    case FieldValue::Kind::kText:
      out += value.text;
      return;
    case FieldValue::Kind::kInteger:
      if (f == Field::kSign) {
        out += value.integer != 0 ? "1 (-)" : "0 (+)";
      } else {
        AppendInt(out, value.integer);
      }
      return;
    case FieldValue::Kind::kRecord:
      break;
  }
  switch (f) {
    case Field::kExponent:
      AppendInt(out, p[0].integer);
      out += " (bias ";
      AppendInt(out, p[1].integer);
      if (p[2].kind == Part::Kind::kNull) {
        out += ", all ones: infinity or NaN)";
      } else {
        out += ", unbiased ";
        AppendInt(out, p[2].integer);
        out += ')';
      }
      return;
    case Field::kSignificand: {
      const char integer = p[0].integer != 0 ? '1' : '0';
      out += integer;
      out += '.';
      out += p[2].text;
      out += p[1].integer != 0 ? " (implicit " : " (explicit ";
      out += integer;
      out += ')';
      return;
    }
    case Field::kUlp:
      out += p[1].text;
      out += " (";
      out += p[2].text;
      out += ')';
      return;
    default:  // a value of the format: its pattern and its shortest text
      out += p[0].text;
      if (p[1].kind == Part::Kind::kString) {
        out += " (";
        out += p[1].text;
        out += ')';
      }
      return;
  }
}

void AppendJson(const FieldValue& value, std::string& out) {
  switch (value.kind) {
    case FieldValue::Kind::kAbsent:
      out += "null";
      return;
    case FieldValue::Kind::kFailure:
      out += "{\"error\":";
      AppendJsonFailure(out, value.failure);
      out += '}';
      return;
    case FieldValue::Kind::kText:
      AppendJsonString(out, value.text);
      return;
    case FieldValue::Kind::kInteger:
      AppendInt(out, value.integer);
      return;
    case FieldValue::Kind::kRecord:
      break;
  }
  out += '{';
  for (int i = 0; i < value.part_count; ++i) {
    const Part& part = value.parts[static_cast<std::size_t>(i)];
    if (i > 0) out += ',';
    out += '"';
    out += part.key;
    out += "\":";
    switch (part.kind) {
      case Part::Kind::kNull:
        out += "null";
        break;
      case Part::Kind::kBool:
        out += part.integer != 0 ? "true" : "false";
        break;
      case Part::Kind::kInteger:
        AppendInt(out, part.integer);
        break;
      case Part::Kind::kString:
        AppendJsonString(out, part.text);
        break;
    }
  }
  out += '}';
}

// In the default output, the details of a comparison are left out when its
// verdict is "same": the reference is then the value shown above.
bool AgreesWithReference(Field f, const Explanation& e) {
  switch (f) {
    case Field::kCorrectReading:
    case Field::kReadingUlps:
      return e.HasReading() && e.X87Reading() == e.CorrectReading();
    case Field::kSingleRounding:
    case Field::kRoundingUlps: {
      if (!e.HasSteps()) return false;
      const StoredValue* single = std::get_if<StoredValue>(&e.SingleRounding());
      return single != nullptr && *single == e.Value();
    }
    default:
      return false;
  }
}

}  // namespace

void AppendErrorLine(std::string& errors, const Failure& f) {
  errors += "duvrel-cli: ";
  errors += f.kind;
  errors += ": ";
  errors += f.message;
  errors += '\n';
}

Reporter::Reporter(const Options& options) : options_(options) {
  label_width_ = std::string_view("steps").size();
  for (const Field f : options.fields) label_width_ = std::max(label_width_, FieldName(f).size());
  label_width_ += 2;
}

bool Reporter::Write(const Explanation& e, std::string& out, std::string& errors) {
  failed_ = false;
  errors_ = &errors;
  if (const auto& failure = e.WholeFailure()) {
    Fail(*failure);
  } else {
    // Each field once, whatever the form; a field's own failure is reported
    // in the order of the fields.
    values_.resize(options_.fields.size());
    for (std::size_t i = 0; i < options_.fields.size(); ++i) {
      ComputeField(options_.fields[i], e, values_[i]);
      if (values_[i].kind == FieldValue::Kind::kFailure) Fail(values_[i].failure);
    }
  }
  switch (options_.form) {
    case OutputForm::kHuman:
      WriteHuman(e, out);
      break;
    case OutputForm::kFields:
      WriteFields(e, out);
      break;
    case OutputForm::kJson:
      WriteJson(e, out);
      break;
  }
  errors_ = nullptr;
  return !failed_;
}

void Reporter::Fail(const Failure& f) {
  failed_ = true;
  AppendErrorLine(*errors_, f);
}

void Reporter::Label(std::string_view name, std::string& out) const {
  out += name;
  out.append(label_width_ - name.size(), ' ');
}

void Reporter::WriteHuman(const Explanation& e, std::string& out) {
  if (!first_block_) out += '\n';
  first_block_ = false;
  Label("input", out);
  AppendVisible(out, e.Input());
  out += '\n';
  Label("type", out);
  out += Info(options_.format).name;
  out += options_.hex_input ? " (pattern)\n" : " (decimal text)\n";
  if (!options_.steps.empty()) {
    Label("steps", out);
    for (std::size_t i = 0; i < options_.steps.size(); ++i) {
      if (i > 0) out += ' ';
      out += StepName(options_.steps[i]);
    }
    out += '\n';
  }
  if (const auto& failure = e.WholeFailure()) {
    Label("error", out);
    out += failure->kind;
    out += '\n';
    return;
  }
  for (std::size_t i = 0; i < options_.fields.size(); ++i) {
    const Field f = options_.fields[i];
    const FieldValue& value = values_[i];
    if (value.kind == FieldValue::Kind::kAbsent || AgreesWithReference(f, e)) continue;
    Label(FieldName(f), out);
    AppendText(f, value, out);
    out += '\n';
  }
}

void Reporter::WriteFields(const Explanation& e, std::string& out) {
  const auto& failure = e.WholeFailure();
  for (std::size_t i = 0; i < options_.fields.size(); ++i) {
    if (i > 0) out += '\t';
    if (failure) {
      out += failure->kind;
    } else if (values_[i].kind == FieldValue::Kind::kAbsent) {
      out += '-';
    } else {
      AppendText(options_.fields[i], values_[i], out);
    }
  }
  out += '\n';
}

void Reporter::WriteJson(const Explanation& e, std::string& out) {
  out += "{\"input\":";
  AppendJsonString(out, e.Input());
  out += ",\"type\":\"";
  out += Info(options_.format).name;
  out += "\",\"steps\":[";
  for (std::size_t i = 0; i < options_.steps.size(); ++i) {
    if (i > 0) out += ',';
    out += '"';
    out += StepName(options_.steps[i]);
    out += '"';
  }
  out += ']';
  if (const auto& failure = e.WholeFailure()) {
    out += ",\"error\":";
    AppendJsonFailure(out, *failure);
    out += "}\n";
    return;
  }
  for (std::size_t i = 0; i < options_.fields.size(); ++i) {
    out += ",\"";
    out += FieldName(options_.fields[i]);
    out += "\":";
    AppendJson(values_[i], out);
  }
  out += "}\n";
}

}  // namespace duvrel::cli
