// The fields of a layout "1" document between the customer block and the
// totals: title line, order group, e-mail, customer numbers, telephones,
// adviser, vehicle and model lines.
#pragma once

#include "loyalty/ParameterDocument.h"
#include "spool/SpoolDocument.h"

namespace scan {

// False ends the processing of the file: no line end left where the vehicle
// line is looked for.
bool ReadLayout1Fields(SpoolDocument& doc, const ParameterDocument& params);

}  // namespace scan
