#include "duvrel/errors.h"

#include <string>

namespace duvrel {

namespace {

struct StringEntry {
  int id;
  std::string_view text;
};

constexpr StringEntry kStringTable[] = {
    {string_id::kInvalidOp, "不正な浮動小数点数演算命令"},
    {string_id::kZeroDivide, "0 による浮動小数点数除算"},
    {string_id::kOverflow, "浮動小数点数のオーバーフロー"},
    {string_id::kUnderflow, "浮動小数点数のアンダーフロー"},
    {string_id::kRangeError, "範囲チェックエラー"},
    {string_id::kIntOverflow, "整数のオーバーフロー"},
    {string_id::kInvalidFloat, "'%s' は浮動小数点数ではありません"},
};

}  // namespace

std::string_view LoadResString(int id) {
  for (const StringEntry& e : kStringTable) {
    if (e.id == id) return e.text;
  }
  return {};
}

namespace {

// Puts text in place of the one "%s" of the format. The text is copied as it
// is: a "%" inside it is a plain character, never a directive.
std::string QuoteIntoFormat(std::string_view format, std::string_view text) {
  const std::size_t hole = format.find("%s");
  std::string out;
  out.reserve(format.size() + text.size());
  out.append(format.substr(0, hole));
  out.append(text);
  out.append(format.substr(hole + 2));
  return out;
}

}  // namespace

EConvertError::EConvertError(std::string_view text)
    : Exception(QuoteIntoFormat(LoadResString(string_id::kInvalidFloat), text)) {}

}  // namespace duvrel
