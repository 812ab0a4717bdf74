// The answer for one input in the three output forms, and the error lines
// that go with it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "explanation.h"
#include "fields.h"

namespace duvrel::cli {

// Which input an error line is about: "argument 3", "line 2", or nothing
// (an empty what). Kept as a number, and written out only for a line that
// fails, which most never do.
struct Where {
  std::string_view what;
  uint64_t number = 0;

  void AppendTo(std::string& out) const;
};

// A reusable writer: it keeps its scratch space between inputs.
class Reporter {
 public:
  // width: the terminal's width, to which the default output's lines are
  // broken; 0 for none (every field on one line).
  explicit Reporter(const Options& options, std::size_t width = 0);

  // What goes before the first answer: with --header, the TSV line of field
  // names.
  void Begin(std::string& out) const;

  // Appends the answer for e to out, and to errors one line
  // "duvrel-cli: WHERE: KIND: message\n" for the whole failure or for each
  // field that faulted, WHERE naming the input ("line 2", "argument 3";
  // left out where where.what is empty). Returns true when nothing failed.
  //
  // Default form: a block of aligned "label  value" lines (the labels are the
  // field names, after "input", "type" and any "steps"), fields that do not
  // apply left out, blocks separated by an empty line; text from the input
  // shown visible (see AppendVisible). --fields: the fields' texts on one
  // line, separated by tabs, "-" for a field that does not apply, the error
  // kind for one that faulted or, when the value failed whole, in every
  // place but input, type and steps. --json: one object on one line, keys
  // "input", "type", "steps", then the other fields (null where one does not
  // apply, {"error":{"kind":..,"message":..}} where one faulted), or "error"
  // alone in place of the fields when the value failed whole.
  bool Write(const Explanation& e, Where where, std::string& out, std::string& errors);

 private:
  void WriteHuman(const Explanation& e, std::string& out);
  void WriteFields(const Explanation& e, std::string& out);
  void WriteJson(const Explanation& e, std::string& out);
  // An aligned line of the default output: label, then line_ in the value
  // column, broken to the width.
  void Line(std::string_view label, std::string& out);
  // Notes a failure and its error line.
  void Fail(const Failure& f);

  const Options& options_;
  std::size_t width_ = 0;
  std::size_t label_width_ = 0;
  bool first_block_ = true;
  bool failed_ = false;
  std::string* errors_ = nullptr;  // where Write() puts the error lines
  Where where_;
  std::string line_;                    // a line's value, before it is broken
  std::vector<FieldValue> values_;      // the fields of the current value
  std::vector<std::string> json_keys_;  // ,"name": for each field
};

// A failure's message made visible, a quoted input shortened to kQuoteLimit
// characters with its size in bytes after the message when it was.
void AppendMessage(std::string& out, const Failure& f);

// The error line for standard error: "duvrel-cli: WHERE: KIND: message\n",
// the message made visible and a quoted input shortened to kQuoteLimit
// characters, with its size in bytes after the message when it was.
void AppendErrorLine(std::string& errors, Where where, const Failure& f);

}  // namespace duvrel::cli
