// The JSON string writer over the byte sequences that UTF-8 allows and the
// ones it does not.
#include "json.h"

#include <gtest/gtest.h>

#include <string>

namespace duvrel::cli {
namespace {

struct JsonCase {
  std::string bytes;
  std::string json;
};

TEST(AppendJsonString, KeepsUtf8AndReplacesEveryOtherByte) {
  const std::string r = "\xEF\xBF\xBD";  // U+FFFD
  const JsonCase cases[] = {
      {"", "\"\""},
      {"plain 1.5", "\"plain 1.5\""},
      {"\"\\/", "\"\\\"\\\\/\""},
      {"\b\f\n\r\t", "\"\\b\\f\\n\\r\\t\""},
      {std::string("\0\x1F\x7F", 3), "\"\\u0000\\u001f\\u007f\""},
      // C1 controls, valid UTF-8 that a terminal could act on, are escaped.
      {"\xC2\x9B"
       "1\xC2\x9F\xC2\xA0",
       "\"\\u009b"
       "1\\u009f\xC2\xA0\""},
      // The longest and the edge sequences of each length.
      {"\xC2\x80\xDF\xBF", "\"\\u0080\xDF\xBF\""},
      {"\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80\xEF\xBF\xBF",
       "\"\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80\xEF\xBF\xBF\""},
      {"\xF0\x90\x80\x80\xF4\x8F\xBF\xBF", "\"\xF0\x90\x80\x80\xF4\x8F\xBF\xBF\""},
      // Stray continuation, lead bytes that never start a sequence.
      {"\x80", "\"" + r + "\""},
      {"\xC0\xAF", "\"" + r + r + "\""},
      {"\xF5\x80\x80\x80", "\"" + r + r + r + r + "\""},
      {"\xFF"
       "1",
       "\"" + r + "1\""},
      // Overlong forms, encoded surrogates, beyond U+10FFFF.
      {"\xE0\x9F\xBF", "\"" + r + r + r + "\""},
      {"\xF0\x8F\xBF\xBF", "\"" + r + r + r + r + "\""},
      {"\xED\xA0\x80", "\"" + r + r + r + "\""},
      {"\xF4\x90\x80\x80", "\"" + r + r + r + r + "\""},
      // Sequences cut short, by the end or by another byte.
      {"\xE2\x82", "\"" + r + r + "\""},
      {"\xE2\x82"
       "a\xE2\x82\xAC",
       "\"" + r + r + "a\xE2\x82\xAC\""},
      {"\xF0\x9F\x98", "\"" + r + r + r + "\""},
  };
  for (const JsonCase& c : cases) {
    std::string out = "x";
    AppendJsonString(out, c.bytes);
    EXPECT_EQ(out, "x" + c.json);
  }
}

// Long texts are scanned eight bytes at a time: a byte that needs escaping
// must be found at every position of a word, whatever its value. Its
// escape alone (a text shorter than a word) is the reference.
TEST(AppendJsonString, FindsEveryByteToEscapeInLongTexts) {
  const std::string plain = "0123456789abcdefg";
  for (int b = 0; b < 256; ++b) {
    const std::string byte(1, static_cast<char>(b));
    std::string alone;
    AppendJsonString(alone, byte);
    const std::string escaped = alone.substr(1, alone.size() - 2);
    for (std::size_t at = 0; at < plain.size(); ++at) {
      std::string text = plain;
      text[at] = static_cast<char>(b);
      std::string out;
      AppendJsonString(out, text);
      ASSERT_EQ(out, "\"" + plain.substr(0, at) + escaped + plain.substr(at + 1) + "\"")
          << "byte " << b << " at " << at;
    }
  }
}

}  // namespace
}  // namespace duvrel::cli
