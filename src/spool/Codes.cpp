// Placeholder until the code routines land.
#include "spool/Codes.h"

namespace scan {
std::string DocumentTypeCode(std::string_view) { return "0"; }
std::string SplitDocumentNumber(std::string_view, int) { return {}; }
}  // namespace scan
