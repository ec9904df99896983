// The customer block, printed in the right-hand column (41 to 140) below the
// header end: an optional on-behalf line, the name, the address lines and the
// postcode with the town.
#pragma once

#include "spool/SpoolDocument.h"

namespace scan {

// Cuts the working text at the header end and reads the block. False ends
// the processing of the file: the text ran out before a name was found or
// right after the town line.
bool ReadCustomerBlock(SpoolDocument& doc);

// Moves the first two non-empty of the three address lines into sAdresse1
// and sAdresse2.
void CompactAddressLines(SpoolDocument& doc);

}  // namespace scan
