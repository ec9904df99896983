// Placeholder until the totals and title land.
#include "spool/Totals.h"

namespace scan {
void ReadTotals(SpoolDocument&) {}
void ParseDocumentTitle(SpoolDocument&) {}
void CutDocumentNumber(SpoolDocument& doc) { doc.DocumentNumberText = doc.DocumentTitle; }
}  // namespace scan
