#include "report.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>

#include "duvrel/float_format.h"
#include "fields.h"
#include "json.h"
#include "visible.h"

namespace duvrel::cli {

namespace {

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
      // Only the input is text from outside; the rest is the program's own
      // ASCII, the mark included, and goes out as it is.
      if (f == Field::kInput) {
        AppendVisible(out, value.text);
      } else {
        out += value.text;
      }
      return;
    case FieldValue::Kind::kNumber:
      out += value.text;
      return;
    case FieldValue::Kind::kList:
      if (f == Field::kFlags && value.items.empty()) out += "none";
      for (std::size_t i = 0; i < value.items.size(); ++i) {
        if (i > 0) out += ' ';
        AppendVisible(out, value.items[i]);
      }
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

// The JSON of a field whose texts are the program's own (IsOwnText): digits,
// letters, signs, points and blanks, which JSON holds as they are. Every
// answer writes some twenty of these, so a run of them is written through
// one span of out, sized beforehand (OwnJsonRoom), rather than piece by
// piece.
char* Put(char* p, std::string_view text) {
  std::memcpy(p, text.data(), text.size());
  return p + text.size();
}
char* PutQuoted(char* p, std::string_view text) {
  *p++ = '"';
  p = Put(p, text);
  *p++ = '"';
  return p;
}
char* PutInt(char* p, int64_t n) { return std::to_chars(p, p + 20, n).ptr; }

// Room for the texts, and 32 bytes beside each for its key, quotes,
// punctuation, or an integer (20 characters at most).
std::size_t OwnJsonRoom(const FieldValue& value, std::string_view key) {
  std::size_t room = key.size() + value.text.size() + 32;
  for (int i = 0; i < value.part_count; ++i) {
    const Part& part = value.parts[static_cast<std::size_t>(i)];
    room += part.key.size() + part.text.size() + 32;
  }
  for (const std::string_view item : value.items) room += item.size() + 4;
  return room;
}

char* PutOwnJson(char* p, const FieldValue& value, std::string_view key) {
  p = Put(p, key);
  switch (value.kind) {
    case FieldValue::Kind::kAbsent:
      p = Put(p, "null");
      break;
    case FieldValue::Kind::kText:
      p = PutQuoted(p, value.text);
      break;
    case FieldValue::Kind::kInteger:
      p = PutInt(p, value.integer);
      break;
    case FieldValue::Kind::kNumber:  // a JSON number may have any number of digits
      p = Put(p, value.text);
      break;
    case FieldValue::Kind::kList:
      *p++ = '[';
      for (std::size_t i = 0; i < value.items.size(); ++i) {
        if (i > 0) *p++ = ',';
        p = PutQuoted(p, value.items[i]);
      }
      *p++ = ']';
      break;
    case FieldValue::Kind::kRecord:
      *p++ = '{';
      for (int i = 0; i < value.part_count; ++i) {
        const Part& part = value.parts[static_cast<std::size_t>(i)];
        if (i > 0) *p++ = ',';
        p = PutQuoted(p, part.key);
        *p++ = ':';
        switch (part.kind) {
          case Part::Kind::kNull:
            p = Put(p, "null");
            break;
          case Part::Kind::kBool:
            p = Put(p, part.integer != 0 ? "true" : "false");
            break;
          case Part::Kind::kInteger:
            p = PutInt(p, part.integer);
            break;
          case Part::Kind::kString:
            p = PutQuoted(p, part.text);
            break;
        }
      }
      *p++ = '}';
      break;
    case FieldValue::Kind::kFailure:  // not the program's own text: see AppendJson
      break;
  }
  return p;
}

// Any field, its key first. Failures carry messages, and the decimal field
// the user's mark, which may need escaping; the others are written as they
// are.
void AppendJson(const FieldValue& value, std::string_view key, std::string& out) {
  out += key;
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
    default:  // the escaped fields are texts
      break;
  }
}

bool IsHeaderField(Field f) { return static_cast<int>(f) < kHeaderFieldCount; }

// In the default output, the details of a comparison are left out when its
// verdict is "same": the reference is then the value shown above.
bool AgreesWithReference(Field f, const Explanation& e) {
  switch (f) {
    case Field::kCorrectReading:
    case Field::kReadingUlps:
      return e.HasReading() && e.ProgramReading() == e.CorrectReading();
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

void AppendMessage(std::string& out, const Failure& f) {
  const std::string_view message = f.message;
  const std::size_t end = f.quote_begin + f.quote_length;
  if (f.quote_length == 0 || end > message.size()) {
    AppendVisible(out, message);
    return;
  }
  bool shortened = false;
  AppendVisible(out, message.substr(0, f.quote_begin));
  out += VisibleQuote(message.substr(f.quote_begin, f.quote_length), shortened);
  AppendVisible(out, message.substr(end));
  if (shortened) {
    out += " (";
    AppendInt(out, static_cast<int64_t>(f.quote_length));
    out += " bytes)";
  }
}

void Where::AppendTo(std::string& out) const {
  out += what;
  out += ' ';
  char digits[24];
  out.append(digits, std::to_chars(digits, digits + sizeof digits, number).ptr);
}

void AppendErrorLine(std::string& errors, Where where, const Failure& f) {
  errors += "duvrel-cli: ";
  if (!where.what.empty()) {
    where.AppendTo(errors);
    errors += ": ";
  }
  errors += f.kind;
  errors += ": ";
  AppendMessage(errors, f);
  errors += '\n';
}

Reporter::Reporter(const Options& options, std::size_t width) : options_(options), width_(width) {
  label_width_ = std::string_view("steps").size();
  for (const Field f : options.fields) label_width_ = std::max(label_width_, FieldName(f).size());
  label_width_ += 2;
  // Each answer writes every key: made once.
  for (const Field f : options.fields)
    json_keys_.push_back(",\"" + std::string(FieldName(f)) + "\":");
  values_.resize(options.fields.size());
}

void Reporter::Begin(std::string& out) const {
  if (!options_.header || options_.form != OutputForm::kFields) return;
  for (std::size_t i = 0; i < options_.fields.size(); ++i) {
    if (i > 0) out += '\t';
    out += FieldName(options_.fields[i]);
  }
  out += '\n';
}

bool Reporter::Write(const Explanation& e, Where where, std::string& out, std::string& errors) {
  failed_ = false;
  errors_ = &errors;
  where_ = where;
  const auto& failure = e.WholeFailure();
  if (failure) Fail(*failure);
  // Each field once, whatever the form; a field's own failure is reported in
  // the order of the fields. A value that failed whole has only the header
  // fields.
  if (options_.form == OutputForm::kFields) {
    WriteFields(e, out);
    errors_ = nullptr;
    return !failed_;
  }
  for (std::size_t i = 0; i < options_.fields.size(); ++i) {
    const Field f = options_.fields[i];
    if (failure && !IsHeaderField(f)) continue;
    ComputeField(f, e, values_[i]);
    if (values_[i].kind == FieldValue::Kind::kFailure) Fail(values_[i].failure);
  }
  switch (options_.form) {
    case OutputForm::kHuman:
      WriteHuman(e, out);
      break;
    case OutputForm::kFields:  // written above, as it is computed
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
  AppendErrorLine(*errors_, where_, f);
}

void Reporter::Line(std::string_view label, std::string& out) {
  out += label;
  out.append(label_width_ - label.size(), ' ');
  if (width_ == 0) {
    out += line_;
  } else {
    AppendWrapped(out, line_, label_width_, width_);
  }
  out += '\n';
}

void Reporter::WriteHuman(const Explanation& e, std::string& out) {
  if (!first_block_) out += '\n';
  first_block_ = false;
  line_.clear();
  AppendVisible(line_, e.Input());
  Line("input", out);
  line_ = Info(options_.format).name;
  line_ += !options_.hex_input      ? " (decimal text)"
           : options_.little_endian ? " (pattern, little-endian)"
                                    : " (pattern)";
  Line("type", out);
  if (!options_.steps.empty()) {
    line_.clear();
    for (std::size_t i = 0; i < options_.steps.size(); ++i) {
      if (i > 0) line_ += ' ';
      AppendVisible(line_, options_.steps[i].name);
    }
    Line("steps", out);
  }
  if (const auto& failure = e.WholeFailure()) {
    line_ = failure->kind;
    Line("error", out);
    return;
  }
  for (std::size_t i = 0; i < options_.fields.size(); ++i) {
    const Field f = options_.fields[i];
    const FieldValue& value = values_[i];
    if (IsHeaderField(f) || value.kind == FieldValue::Kind::kAbsent || AgreesWithReference(f, e)) {
      continue;
    }
    line_.clear();
    AppendText(f, value, line_);
    Line(FieldName(f), out);
  }
}

void Reporter::WriteFields(const Explanation& e, std::string& out) {
  // Each field computed and written in one pass: the plain ones straight
  // into the line, the others through their FieldValue, whose failures are
  // reported in the order of the fields.
  const auto& failure = e.WholeFailure();
  for (std::size_t i = 0; i < options_.fields.size(); ++i) {
    if (i > 0) out += '\t';
    const Field f = options_.fields[i];
    if (failure && !IsHeaderField(f)) {
      out += failure->kind;
      continue;
    }
    if (!failure && AppendPlainField(f, e, out)) continue;
    FieldValue& value = values_[i];
    ComputeField(f, e, value);
    if (value.kind == FieldValue::Kind::kFailure) Fail(value.failure);
    if (value.kind == FieldValue::Kind::kAbsent) {
      out += '-';
    } else {
      AppendText(f, value, out);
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
    AppendJsonString(out, options_.steps[i].name);
  }
  out += ']';
  if (const auto& failure = e.WholeFailure()) {
    out += ",\"error\":";
    AppendJsonFailure(out, *failure);
    out += "}\n";
    return;
  }
  // Runs of fields of the program's own text, each through one span; the
  // others (the header fields were written first, whether chosen or not)
  // one by one.
  const std::size_t count = options_.fields.size();
  const auto own = [this](std::size_t i) {
    return IsOwnText(options_.fields[i]) && values_[i].kind != FieldValue::Kind::kFailure;
  };
  for (std::size_t i = 0; i < count;) {
    if (IsHeaderField(options_.fields[i])) {
      ++i;
    } else if (!own(i)) {
      AppendJson(values_[i], json_keys_[i], out);
      ++i;
    } else {
      std::size_t end = i;
      std::size_t room = 0;
      for (; end < count && (IsHeaderField(options_.fields[end]) || own(end)); ++end) {
        if (!IsHeaderField(options_.fields[end]))
          room += OwnJsonRoom(values_[end], json_keys_[end]);
      }
      const std::size_t start = out.size();
      out.resize(start + room);
      char* p = out.data() + start;
      for (; i < end; ++i) {
        if (!IsHeaderField(options_.fields[i])) p = PutOwnJson(p, values_[i], json_keys_[i]);
      }
      out.resize(static_cast<std::size_t>(p - out.data()));
    }
  }
  out += "}\n";
}

}  // namespace duvrel::cli
