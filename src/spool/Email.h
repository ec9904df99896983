// Whether a printed text is a plausible e-mail address; applied to a
// lower-cased copy, the text itself unchanged.
#pragma once

#include <string_view>

namespace scan {
bool IsValidEmail(std::string_view text);
}
