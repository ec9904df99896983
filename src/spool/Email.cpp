// Placeholder until the e-mail test lands.
#include "spool/Email.h"

namespace scan {
bool IsValidEmail(std::string_view) { return false; }
}  // namespace scan
