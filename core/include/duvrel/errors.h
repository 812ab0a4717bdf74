// The error kinds of the program. Every failure is one of these exceptions,
// carrying one fixed message from the string table below; only the conversion
// error quotes the user's text inside its message.
#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace duvrel {

// Ids of the string table. The texts are UTF-8.
namespace string_id {
inline constexpr int kInvalidOp = 65534;    // 不正な浮動小数点数演算命令
inline constexpr int kZeroDivide = 65535;   // 0 による浮動小数点数除算
inline constexpr int kOverflow = 65504;     // 浮動小数点数のオーバーフロー
inline constexpr int kUnderflow = 65505;    // 浮動小数点数のアンダーフロー
inline constexpr int kRangeError = 65532;   // 範囲チェックエラー
inline constexpr int kIntOverflow = 65533;  // 整数のオーバーフロー
// '%s' は浮動小数点数ではありません: the one message with a place for text.
inline constexpr int kInvalidFloat = 65408;
}  // namespace string_id

// The text of a string-table entry; empty for an id the table does not hold.
std::string_view LoadResString(int id);

// Root of all errors: holds the message text.
class Exception : public std::exception {
 public:
  explicit Exception(std::string message) : message_(std::move(message)) {}
  const char* what() const noexcept override { return message_.c_str(); }
  const std::string& Message() const noexcept { return message_; }
  // The kind's name, as the fatal report prints it ("EOverflow", ...).
  virtual const char* ClassName() const noexcept { return "Exception"; }

 private:
  std::string message_;
};

#define DUVREL_ERROR_KIND(Name, Base)                                 \
  class Name : public Base {                                          \
   public:                                                            \
    using Base::Base;                                                 \
    const char* ClassName() const noexcept override { return #Name; } \
  }

// Faults that the processor reports.
DUVREL_ERROR_KIND(EExternal, Exception);
DUVREL_ERROR_KIND(EMathError, EExternal);
DUVREL_ERROR_KIND(EIntError, EExternal);
// The silent error: presented as nothing at all.
DUVREL_ERROR_KIND(EAbort, Exception);
#undef DUVREL_ERROR_KIND

// The floating-point and integer faults. Each one's message is its fixed
// string-table entry, so they are made without arguments.
#define DUVREL_FAULT_KIND(Name, Base, Id)                             \
  class Name : public Base {                                          \
   public:                                                            \
    Name() : Base(std::string(LoadResString(Id))) {}                  \
    const char* ClassName() const noexcept override { return #Name; } \
  }

DUVREL_FAULT_KIND(EInvalidOp, EMathError, string_id::kInvalidOp);
DUVREL_FAULT_KIND(EZeroDivide, EMathError, string_id::kZeroDivide);
DUVREL_FAULT_KIND(EOverflow, EMathError, string_id::kOverflow);
DUVREL_FAULT_KIND(EUnderflow, EMathError, string_id::kUnderflow);
DUVREL_FAULT_KIND(ERangeError, EIntError, string_id::kRangeError);
DUVREL_FAULT_KIND(EIntOverflow, EIntError, string_id::kIntOverflow);
#undef DUVREL_FAULT_KIND

// Text that is not a decimal number. The message quotes the whole text as it
// was given, blanks and all: "'50%' は浮動小数点数ではありません".
class EConvertError : public Exception {
 public:
  explicit EConvertError(std::string_view text);
  const char* ClassName() const noexcept override { return "EConvertError"; }
};

}  // namespace duvrel
