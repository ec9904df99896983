// The loyalty results of a listed document: the search items whose pair of
// texts stands in one line of its body, and the excluded company word in the
// customer's name. Neither fails, whatever the document or the parameters.
#pragma once

#include <string_view>

#include "loyalty/ParameterDocument.h"
#include "spool/SpoolDocument.h"

namespace scan {

// MLItems: the ";"-joined abbreviations of the items found, for a document
// with a type and a listed category, filtered by its workshop's abbreviation.
void SearchLoyaltyItems(SpoolDocument& doc, const ParameterDocument& params);

// True when a CR LF-terminated line of body, from the 31st of its page on,
// holds x, and y after the first character of that x. A line holding a form
// feed is the last of its page. The body is seen up to its first NUL byte.
bool FindPairInBody(std::string_view body, std::string_view x, std::string_view y);

// MLExcludeSoc: the first excluded company word standing in sClient before a
// blank or at its end.
void FindExcludedCompany(SpoolDocument& doc, const ParameterDocument& params);

}  // namespace scan
