// The part of a spool text still to be read. Lines are consumed from its
// front; dropping them moves an offset instead of copying the rest, so a
// file is read line by line in linear time.
#pragma once

#include <string>
#include <string_view>

namespace scan {

class WorkingText {
 public:
  WorkingText() = default;
  explicit WorkingText(std::string text) { Assign(std::move(text)); }

  void Assign(std::string text) {
    buffer_ = std::move(text);
    start_ = 0;
    nul_ = buffer_.find('\0');
  }

  // The whole remaining text, NUL bytes included.
  std::string_view View() const { return std::string_view(buffer_).substr(start_); }

  // What a search sees of it: up to its first NUL byte.
  std::string_view Seen() const {
    if (nul_ == std::string::npos) return View();
    return std::string_view(buffer_).substr(start_, nul_ - start_);
  }

  bool Empty() const { return start_ >= buffer_.size(); }
  size_t Size() const { return buffer_.size() - start_; }

  // Removes n bytes (at most what is left) from the front.
  void DropFront(size_t n) {
    start_ += n < Size() ? n : Size();
    if (nul_ != std::string::npos && nul_ < start_) nul_ = buffer_.find('\0', start_);
  }

  std::string Str() const { return std::string(View()); }

 private:
  std::string buffer_;
  size_t start_ = 0;
  size_t nul_ = std::string::npos;  // first NUL at or after start_
};

}  // namespace scan
