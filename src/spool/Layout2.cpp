// Placeholder until the layout "2" fields land.
#include "spool/Layout2.h"

namespace scan {
bool ReadLayout2Fields(SpoolDocument&) { return true; }
}  // namespace scan
