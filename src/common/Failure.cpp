/*
 * Stores failure texts as 8-bit and hands the dialog UTF-8.
 */
#include "common/Failure.h"

#include "common/Text.h"

namespace scan {

NameFailure::NameFailure(const std::string& utf8) : Failure(Cp1252FromUtf8(utf8)), utf8_(utf8) {}

std::string DialogText(const std::exception& e) {
  // Converting what() back would show the lost characters as question marks.
  if (const auto* name = dynamic_cast<const NameFailure*>(&e)) return name->Utf8();
  return Utf8FromCp1252(e.what());
}

}  // namespace scan
