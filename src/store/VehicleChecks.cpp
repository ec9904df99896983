// Placeholder until the checks land.
#include "store/VehicleChecks.h"

namespace scan {
void CheckVehicleAndCustomer(SpoolDocument& doc, DocumentStore&) {
  doc.idClient = "0";
  doc.idVehVantel = "0";
}
}  // namespace scan
