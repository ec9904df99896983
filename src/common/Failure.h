// A failure that ends the scan at the current file. Its message is 8-bit
// (Windows-1252) text; DialogText gives what the error dialog shows.
#pragma once

#include <exception>
#include <stdexcept>
#include <string>

namespace scan {

class Failure : public std::runtime_error {
 public:
  explicit Failure(const std::string& message) : std::runtime_error(message) {}
};

// A failure about an entry whose name on disk has no 8-bit form. Its text
// is kept in UTF-8 as well, so that the dialog names the entry as it
// stands; what() has "?" in place of the characters the code page lacks.
class NameFailure : public Failure {
 public:
  explicit NameFailure(const std::string& utf8);
  const std::string& Utf8() const { return utf8_; }

 private:
  std::string utf8_;
};

// The text of a failure for the error dialog, in UTF-8.
std::string DialogText(const std::exception& e);

}  // namespace scan
