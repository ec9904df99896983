// The fields of a layout "2" document: the reference text of the customer
// block's left column, the VAT and type lines, and the vehicle or adviser
// line below them.
#pragma once

#include "spool/SpoolDocument.h"

namespace scan {

// Always goes on with the totals; returns true.
bool ReadLayout2Fields(SpoolDocument& doc);

}  // namespace scan
