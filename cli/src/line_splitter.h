// Cutting a byte stream into lines as it arrives, so that each answer can be
// written before the rest of the input has been read.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace duvrel::cli {

// A line is every byte up to a line feed, which is not part of it, nor is a
// carriage return right before it (or right before the end of the input), so
// that a file saved on Windows reads as any other; any other carriage return,
// a NUL or any other byte is part of the line. Text after the last line feed
// is a last line of its own; an input that ends with a line feed has no empty
// line after it.
class LineSplitter {
 public:
  // The longest line held; a longer one is an input error (Overlong()).
  static constexpr std::size_t kMaxLine = std::size_t{64} << 20;  // 64 MiB

  // Calls on_line(std::string_view) for every line that chunk completes, in
  // order. The views are valid during the call only. Returns false, having
  // stopped, when a line grows beyond kMaxLine or on_line returns false.
  template <typename OnLine>
  bool Feed(std::string_view chunk, OnLine&& on_line) {
    while (!chunk.empty()) {
      const std::size_t end = chunk.find('\n');
      if (end == std::string_view::npos) {
        if (pending_.size() + chunk.size() > kMaxLine) return Overflow();
        pending_.append(chunk);
        return true;
      }
      const std::string_view head = chunk.substr(0, end);
      chunk.remove_prefix(end + 1);
      if (pending_.empty()) {
        if (head.size() > kMaxLine) return Overflow();
        if (!on_line(WithoutReturn(head))) return false;
      } else {
        if (pending_.size() + head.size() > kMaxLine) return Overflow();
        pending_.append(head);
        const bool go_on = on_line(WithoutReturn(pending_));
        pending_.clear();
        if (!go_on) return false;
      }
    }
    return true;
  }

  // At the end of the input: the last line, if it has no line feed.
  template <typename OnLine>
  bool Finish(OnLine&& on_line) {
    if (pending_.empty()) return true;
    const bool go_on = on_line(WithoutReturn(pending_));
    pending_.clear();
    return go_on;
  }

  bool Overlong() const { return overlong_; }

 private:
  static std::string_view WithoutReturn(std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
  }

  bool Overflow() {
    overlong_ = true;
    return false;
  }

  std::string pending_;
  bool overlong_ = false;
};

}  // namespace duvrel::cli
