/*
 * Checks a lower-cased copy against a fixed character set and a few rules on where "@" and "." may
 * stand, refusing at the first rule broken.
 */
#include "spool/Email.h"

#include <string>

#include "common/Text.h"

namespace scan {

bool IsValidEmail(std::string_view text) {
  static constexpr std::string_view kAllowed = "@_-.0123456789abcdefghijklmnopqrstuvwxyz";
  // The part after the first "@" is looked at for at most this many bytes.
  constexpr size_t kDomainSpan = 255;

  const std::string s = LowerCase(text);
  for (const char c : s)
    if (kAllowed.find(c) == std::string_view::npos) return false;
  if (!s.empty() && (s.front() == '@' || s.front() == '.')) return false;
  const size_t n = s.size();
  // The length test also keeps the s[n - 2] read below within the text.
  if (n < 6) return false;
  if (s[n - 1] == '.' || s[n - 2] == '.') return false;
  const size_t at = s.find('@');
  if (at == std::string::npos) return false;
  const std::string_view domain = std::string_view(s).substr(at + 1, kDomainSpan);
  if (domain.find('@') != std::string_view::npos) return false;
  if (at > 0 && s[at - 1] == '.') return false;
  if (!domain.empty() && domain.front() == '.') return false;
  if (domain.find('.') == std::string_view::npos) return false;
  return true;
}

}  // namespace scan
