// A failure that ends the scan at the current file. Its message is 8-bit
// (Windows-1252) text, shown as it stands in the error dialog.
#pragma once

#include <stdexcept>
#include <string>

namespace scan {

class Failure : public std::runtime_error {
 public:
  explicit Failure(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace scan
