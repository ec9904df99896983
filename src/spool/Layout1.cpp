// Placeholder until the layout "1" fields land.
#include "spool/Layout1.h"

namespace scan {
bool ReadLayout1Fields(SpoolDocument& doc, const ParameterDocument&) {
  doc.sCategorie = "n.a.";
  doc.sAtelier = "n.a.";
  return true;
}
}  // namespace scan
