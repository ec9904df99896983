// The printed vehicle and customer against the loyalty tables: the client
// and vehicle keys and the seven check codes.
#pragma once

#include "spool/SpoolDocument.h"
#include "store/DocumentStore.h"

namespace scan {
void CheckVehicleAndCustomer(SpoolDocument& doc, DocumentStore& store);
}
