// Placeholder until the web exchange lands.
#include "app/StartUp.h"

namespace scan {
void FormActivateWork(ScanHost&, HttpClient&) {}
}  // namespace scan
