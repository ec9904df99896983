// The totals of a document and the analysis of its title: type, date and
// number text.
#pragma once

#include "spool/SpoolDocument.h"

namespace scan {

void ReadTotals(SpoolDocument& doc);
void ParseDocumentTitle(SpoolDocument& doc);
void CutDocumentNumber(SpoolDocument& doc);

}  // namespace scan
