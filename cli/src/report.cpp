#include "report.h"

#include <algorithm>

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
  if (const auto& failure = e.WholeFailure()) Fail(*failure);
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
  for (const Field f : options_.fields) {
    if (AgreesWithReference(f, e)) continue;
    const std::size_t line_start = out.size();
    Label(FieldName(f), out);
    RenderField(f, e, false, out, cell_);
    switch (cell_.kind) {
      case Cell::Kind::kValue:
        break;
      case Cell::Kind::kAbsent:
        out.resize(line_start);  // no line for it
        continue;
      case Cell::Kind::kFault:
        out += cell_.fault.kind;
        Fail(cell_.fault);
        break;
    }
    out += '\n';
  }
}

void Reporter::WriteFields(const Explanation& e, std::string& out) {
  const auto& failure = e.WholeFailure();
  bool first = true;
  for (const Field f : options_.fields) {
    if (!first) out += '\t';
    first = false;
    if (failure) {
      out += failure->kind;
      continue;
    }
    RenderField(f, e, false, out, cell_);
    switch (cell_.kind) {
      case Cell::Kind::kValue:
        break;
      case Cell::Kind::kAbsent:
        out += '-';
        break;
      case Cell::Kind::kFault:
        out += cell_.fault.kind;
        Fail(cell_.fault);
        break;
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
  for (const Field f : options_.fields) {
    out += ",\"";
    out += FieldName(f);
    out += "\":";
    RenderField(f, e, true, out, cell_);
    switch (cell_.kind) {
      case Cell::Kind::kValue:
        break;
      case Cell::Kind::kAbsent:
        out += "null";
        break;
      case Cell::Kind::kFault:
        out += "{\"error\":";
        AppendJsonFailure(out, cell_.fault);
        out += '}';
        Fail(cell_.fault);
        break;
    }
  }
  out += "}\n";
}

}  // namespace duvrel::cli
