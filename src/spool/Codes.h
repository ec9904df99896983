// The numeric document type and the two parts of the document number, as
// stored in TypeDoc, NumDoc and NumDocExt.
#pragma once

#include <string>
#include <string_view>

namespace scan {

// Decimal digits of the code; "0" when nothing matches, never empty.
std::string DocumentTypeCode(std::string_view text);

// Part 1 or 2 of the number text, as text that reads as a whole number, or
// empty.
std::string SplitDocumentNumber(std::string_view text, int part);

}  // namespace scan
