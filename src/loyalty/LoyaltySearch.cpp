// Placeholder until the loyalty search lands.
#include "loyalty/LoyaltySearch.h"

namespace scan {
void SearchLoyaltyItems(SpoolDocument& doc, const ParameterDocument&) { doc.MLItems.clear(); }
bool FindPairInBody(std::string_view, std::string_view, std::string_view) { return false; }
void FindExcludedCompany(SpoolDocument& doc, const ParameterDocument&) { doc.MLExcludeSoc.clear(); }
}  // namespace scan
