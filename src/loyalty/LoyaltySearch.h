// The loyalty results of a listed document: the search items whose pair of
// texts stands in one line of its body, and the excluded company word in the
// customer's name.
#pragma once

#include <string_view>

#include "loyalty/ParameterDocument.h"
#include "spool/SpoolDocument.h"

namespace scan {

void SearchLoyaltyItems(SpoolDocument& doc, const ParameterDocument& params);

// True when a line of body from the 31st of its page on holds x, and y after
// the first character of that x.
bool FindPairInBody(std::string_view body, std::string_view x, std::string_view y);

void FindExcludedCompany(SpoolDocument& doc, const ParameterDocument& params);

}  // namespace scan
