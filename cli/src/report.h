// The answer for one input in the three output forms, and the error lines
// that go with it.
#pragma once

#include <string>
#include <vector>

#include "explanation.h"
#include "fields.h"

namespace duvrel::cli {

// A reusable writer: it keeps its scratch space between inputs.
class Reporter {
 public:
  explicit Reporter(const Options& options);

  // Appends the answer for e to out, and to errors one line
  // "duvrel-cli: KIND: message\n" for the whole failure or for each field
  // that faulted. Returns true when nothing failed.
  //
  // Default form: a block of aligned "label  value" lines (the labels are the
  // field names, after "input", "type" and any "steps"), fields that do not
  // apply left out, blocks separated by an empty line. --fields: the fields'
  // texts on one line, separated by tabs, "-" for a field that does not apply,
  // the error kind for one that faulted or, when the value failed whole, in
  // every place. --json: one object on one line, keys "input", "type",
  // "steps", then the fields (null where one does not apply,
  // {"error":{"kind":..,"message":..}} where one faulted), or "error" alone
  // in place of the fields when the value failed whole.
  bool Write(const Explanation& e, std::string& out, std::string& errors);

 private:
  void WriteHuman(const Explanation& e, std::string& out);
  void WriteFields(const Explanation& e, std::string& out);
  void WriteJson(const Explanation& e, std::string& out);
  void Label(std::string_view name, std::string& out) const;
  // Notes a failure and its error line.
  void Fail(const Failure& f);

  const Options& options_;
  std::size_t label_width_ = 0;
  bool first_block_ = true;
  bool failed_ = false;
  std::string* errors_ = nullptr;   // where Write() puts the error lines
  std::vector<FieldValue> values_;  // the fields of the current value
};

// The error line for standard error: "duvrel-cli: KIND: message\n".
void AppendErrorLine(std::string& errors, const Failure& f);

}  // namespace duvrel::cli
