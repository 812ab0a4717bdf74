// A strict JSON checker (RFC 8259) for the fuzz target: one value, nothing
// around it but blanks; strings in well-formed UTF-8 with no raw control
// characters and only the escapes the grammar has.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace duvrel::cli::fuzz {

// Recursive descent over a view of the text with a single cursor, i_, which only moves forward.
// Valid starts it, Value picks a parser by the next byte, and Object and Array call Value again
// for what they hold. A parser that returns true leaves i_ just past what it read; after a false
// the cursor's place means nothing, so each caller gives up at once.
class JsonChecker {
 public:
  explicit JsonChecker(std::string_view text) : s_(text) {}

  // Good for one call per checker, since i_ is not reset: a second call starts where the first
  // ended.
  bool Valid() {
    Blanks();
    if (!Value(0)) return false;
    Blanks();
    return i_ == s_.size();
  }

 private:
  bool Value(int depth) {
    // The depth limit bounds the recursion, so a long run of '[' cannot exhaust the stack. The
    // size test lets the parsers below read s_[i_] unchecked.
    if (depth > 64 || i_ >= s_.size()) return false;
    switch (s_[i_]) {
      case '{':
        return Object(depth);
      case '[':
        return Array(depth);
      case '"':
        return String();
      case 't':
        return Word("true");
      case 'f':
        return Word("false");
      case 'n':
        return Word("null");
      default:
        return Number();
    }
  }

  bool Object(int depth) {
    ++i_;
    Blanks();
    if (Take('}')) return true;
    do {
      Blanks();
      if (i_ >= s_.size() || s_[i_] != '"' || !String()) return false;
      Blanks();
      if (!Take(':')) return false;
      Blanks();
      if (!Value(depth + 1)) return false;
      Blanks();
    } while (Take(','));
    return Take('}');
  }

  bool Array(int depth) {
    ++i_;
    Blanks();
    if (Take(']')) return true;
    do {
      Blanks();
      if (!Value(depth + 1)) return false;
      Blanks();
    } while (Take(','));
    return Take(']');
  }

  bool String() {
    ++i_;
    while (i_ < s_.size()) {
      const auto c = static_cast<uint8_t>(s_[i_]);
      if (c == '"') {
        ++i_;
        return true;
      }
      if (c < 0x20) return false;
      if (c == '\\') {
        if (++i_ >= s_.size()) return false;
        const char e = s_[i_];
        if (e == 'u') {
          for (std::size_t k = 1; k <= 4; ++k) {
            if (i_ + k >= s_.size() || !IsHexDigit(s_[i_ + k])) return false;
          }
          // i_ stands on the 'u' here: 5 steps over it and its four hex digits.
          i_ += 5;
          continue;
        }
        if (std::string_view("\"\\/bfnrt").find(e) == std::string_view::npos) return false;
        ++i_;
        continue;
      }
      const std::size_t n = Utf8Length();
      if (n == 0) return false;
      i_ += n;
    }
    return false;
  }

  // The length of the well-formed UTF-8 sequence at i_, 0 if there is none.
  std::size_t Utf8Length() const {
    const auto b = [&](std::size_t k) { return static_cast<uint8_t>(s_[i_ + k]); };
    const uint8_t b0 = b(0);
    if (b0 < 0x80) return 1;
    std::size_t n = 0;
    // Bounds of the second byte, narrowed below to refuse overlong forms (after E0 and F0),
    // surrogates (after ED) and values past U+10FFFF (after F4). ED A0 80, which would be U+D800,
    // gives 0 because A0 > 9F.
    uint8_t low = 0x80, high = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
      n = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
      n = 3;
      if (b0 == 0xE0) low = 0xA0;
      if (b0 == 0xED) high = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
      n = 4;
      if (b0 == 0xF0) low = 0x90;
      if (b0 == 0xF4) high = 0x8F;
    } else {
      return 0;
    }
    // The length test comes first, as b() does no bounds check.
    if (i_ + n > s_.size() || b(1) < low || b(1) > high) return 0;
    for (std::size_t k = 2; k < n; ++k) {
      if (b(k) < 0x80 || b(k) > 0xBF) return 0;
    }
    return n;
  }

  bool Number() {
    Take('-');
    // A leading zero stands alone: of 01 only the 0 is taken, and the caller then fails on the 1
    // left over.
    if (!Take('0') && !Digits()) return false;
    if (Take('.') && !Digits()) return false;
    if (Take('e') || Take('E')) {
      if (!Take('+')) Take('-');
      if (!Digits()) return false;
    }
    return true;
  }

  bool Digits() {
    const std::size_t start = i_;
    while (i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9') ++i_;
    return i_ > start;
  }

  bool Word(std::string_view w) {
    if (s_.substr(i_, w.size()) != w) return false;
    i_ += w.size();
    return true;
  }

  bool Take(char c) {
    if (i_ < s_.size() && s_[i_] == c) {
      ++i_;
      return true;
    }
    return false;
  }

  void Blanks() {
    while (i_ < s_.size() &&
           (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\n' || s_[i_] == '\r')) {
      ++i_;
    }
  }

  static bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
  }

  std::string_view s_;
  std::size_t i_ = 0;
};

inline bool IsValidJson(std::string_view text) { return JsonChecker(text).Valid(); }

}  // namespace duvrel::cli::fuzz
