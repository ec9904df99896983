/*
 * Turns 8-bit spool text into numbers, dates and other texts, and converts it to and from UTF-8.
 * The number and date readers move an index over the text and give nullopt unless the whole of it
 * fits, so no partial value gets out. ReadDate also depends on CurrentYear, and so on the clock a
 * test may set. The two encoding conversions share the kHigh table, which keeps them in step, and
 * Cp1252FormOf runs both to detect a loss.
 */
#include "common/Text.h"

#include <charconv>
#include <cstring>

#include "common/Clock.h"

namespace scan {

std::string_view Searchable(std::string_view s) {
  const void* nul = std::memchr(s.data(), 0, s.size());
  if (nul == nullptr) return s;
  return s.substr(0, static_cast<const char*>(nul) - s.data());
}

size_t Pos(std::string_view sub, std::string_view s) {
  if (sub.empty() || s.empty()) return 0;
  // find counts from 0: "b" in "abc" is found at 1 and returned as 2, which leaves 0 free to mean
  // absent.
  const size_t at = Searchable(s).find(sub);
  return at == std::string_view::npos ? 0 : at + 1;
}

std::string Copy(std::string_view s, long i, long n) {
  if (i < 1) i = 1;
  // i is at least 1 by now, so the cast cannot wrap. Raising i does not shorten n: Copy("abc", -1,
  // 2) gives "ab".
  if (n <= 0 || static_cast<size_t>(i) > s.size()) return {};
  return std::string(s.substr(static_cast<size_t>(i - 1), static_cast<size_t>(n)));
}

// Bytes are compared as unsigned; as signed chars, accented letters would be negative and trimmed
// away too.
std::string Trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= 0x20) ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= 0x20) --e;
  return std::string(s.substr(b, e - b));
}

std::string ReplaceAll(std::string_view s, std::string_view from, std::string_view to) {
  // An empty from would match at the same place again and again, and the loop would not end.
  if (from.empty()) return std::string(s);
  const std::string_view seen = Searchable(s);
  std::string out;
  out.reserve(s.size());
  size_t at = 0;
  for (;;) {
    const size_t hit = seen.find(from, at);
    if (hit == std::string_view::npos) break;
    out.append(s.substr(at, hit - at));
    out.append(to);
    at = hit + from.size();
  }
  // Copied from s, not from seen, so the bytes from the first NUL on are kept.
  out.append(s.substr(at));
  return out;
}

std::optional<int32_t> ReadInteger(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  bool negative = false;
  // The sign comes before the hexadecimal prefix: "-$10" reads as -16.
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  bool hex = false;
  if (i < s.size() && s[i] == '$') {
    hex = true;
    ++i;
  } else if (i < s.size() && (s[i] == 'x' || s[i] == 'X')) {
    hex = true;
    ++i;
  } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    hex = true;
    i += 2;
  }
  // A sign or a prefix without digits is unreadable, like an empty text.
  if (i >= s.size()) return std::nullopt;
  uint64_t value = 0;
  for (; i < s.size(); ++i) {
    const char c = s[i];
    int digit;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (hex && c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else if (hex && c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else {
      return std::nullopt;
    }
    value = value * (hex ? 16 : 10) + digit;
    // Tested after each digit, so value stays below 2^36 and cannot wrap, however long the text
    // is.
    if (value > 0xFFFFFFFFull) return std::nullopt;
  }
  if (hex) {
    // A hexadecimal value fills 32 bits; its top bit is the sign.
    int32_t v = static_cast<int32_t>(static_cast<uint32_t>(value));
    // Negated as unsigned, because negating the lowest int32_t would overflow. "$FFFFFFFF" reads
    // as -1, and "-$FFFFFFFF" as 1.
    return negative ? static_cast<int32_t>(0u - static_cast<uint32_t>(v)) : v;
  }
  if (negative) {
    // The negative range reaches one further: "-2147483648" is read, "2147483648" is not.
    if (value > 0x80000000ull) return std::nullopt;
    return static_cast<int32_t>(-static_cast<int64_t>(value));
  }
  if (value > 0x7FFFFFFFull) return std::nullopt;
  return static_cast<int32_t>(value);
}

int32_t ReadIntegerOr(std::string_view s, int32_t fallback) {
  return ReadInteger(s).value_or(fallback);
}

namespace {

// Roughly the power of ten of a number written as whole.fraction e exponent:
// positive for values of 1 and more, the exponent saturating far out.
long long DecimalMagnitude(const std::string& whole, const std::string& fraction,
                           const std::string& exponent) {
  long long e = 0;
  bool negative = false;
  for (char c : exponent) {
    if (c == '-') {
      negative = true;
    } else if (c >= '0' && c <= '9' && e < 1000000000LL) {
      e = e * 10 + (c - '0');
    }
  }
  if (negative) e = -e;
  const size_t firstWhole = whole.find_first_not_of('0');
  // Leading zeros do not count: whole "0012" with exponent "3" gives 2 + 3 = 5.
  if (firstWhole != std::string::npos) return static_cast<long long>(whole.size() - firstWhole) + e;
  const size_t firstFraction = fraction.find_first_not_of('0');
  if (firstFraction == std::string::npos) return 0;
  // Zeros after the point lower the result: fraction "005" with exponent "3" gives 3 - 2 = 1.
  return e - static_cast<long long>(firstFraction);
}

}  // namespace

// The text is checked by hand and rebuilt in normal before from_chars sees it, since from_chars
// refuses a leading plus and would accept "inf" and "nan". " +.5 " becomes "0.5".
std::optional<double> ReadDecimal(std::string_view s) {
  size_t i = 0;
  const size_t n = s.size();
  while (i < n && s[i] == ' ') ++i;
  std::string normal;
  if (i < n && (s[i] == '+' || s[i] == '-')) {
    if (s[i] == '-') normal += '-';
    ++i;
  }
  std::string whole, fraction;
  while (i < n && s[i] >= '0' && s[i] <= '9') whole += s[i++];
  bool point = false;
  if (i < n && s[i] == '.') {
    point = true;
    ++i;
    while (i < n && s[i] >= '0' && s[i] <= '9') fraction += s[i++];
  }
  // A lone point passes and reads as zero, while "e5" is refused.
  if (whole.empty() && fraction.empty() && !point) return std::nullopt;
  std::string exponent;
  if (i < n && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < n && (s[i] == '+' || s[i] == '-')) exponent += s[i++];
    size_t digits = 0;
    while (i < n && s[i] >= '0' && s[i] <= '9') {
      exponent += s[i++];
      ++digits;
    }
    if (digits == 0) return std::nullopt;
  }
  while (i < n && s[i] == ' ') ++i;
  if (i != n) return std::nullopt;
  normal += whole.empty() ? "0" : whole;
  if (!fraction.empty()) normal += "." + fraction;
  if (!exponent.empty()) normal += "e" + exponent;
  double value = 0;
  const char* first = normal.data();
  const char* last = first + normal.size();
  auto [end, ec] = std::from_chars(first, last, value);
  if (ec == std::errc::result_out_of_range) {
    // Too small to hold reads as zero; too large is unreadable. Which one it
    // is follows from the place of the first significant digit and the
    // exponent, not from the exponent's sign alone.
    if (DecimalMagnitude(whole, fraction, exponent) > 0) return std::nullopt;
    return normal[0] == '-' ? -0.0 : 0.0;
  }
  if (ec != std::errc() || end != last) return std::nullopt;
  return value;
}

std::string Date::Iso() const {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", year, month, day);
  return buf;
}

namespace {

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// m must be 1 to 12, as it indexes the table.
int DaysInMonth(int y, int m) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

// One number of a date: digits read while the value stays below 1000, so a
// fifth significant digit is left for the caller to trip over.
bool ScanNumber(std::string_view s, size_t& i, int& value, int& digits) {
  while (i < s.size() && s[i] == ' ') ++i;
  const size_t start = i;
  value = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9' && value < 1000) {
    value = value * 10 + (s[i] - '0');
    ++i;
  }
  // Leading zeros are counted, which lets ReadDate tell "05" from "0005".
  digits = static_cast<int>(i - start);
  return digits > 0;
}

bool ScanSeparator(std::string_view s, size_t& i) {
  while (i < s.size() && s[i] == ' ') ++i;
  if (i < s.size() && s[i] == '/') {
    ++i;
    return true;
  }
  return false;
}

bool AtEnd(std::string_view s, size_t i) {
  while (i < s.size() && s[i] == ' ') ++i;
  return i == s.size();
}

}  // namespace

std::optional<Date> ReadDate(std::string_view s) {
  size_t i = 0;
  int day, month, year, digits;
  if (!ScanNumber(s, i, day, digits)) return std::nullopt;
  if (!ScanSeparator(s, i)) return std::nullopt;
  if (!ScanNumber(s, i, month, digits)) return std::nullopt;
  const int current = CurrentYear();
  if (AtEnd(s, i)) {
    year = current;
  } else {
    if (!ScanSeparator(s, i)) return std::nullopt;
    if (!ScanNumber(s, i, year, digits)) return std::nullopt;
    // One closing separator is allowed: "1/2/2024/" is read, "1/2/2024/5" is not.
    if (!AtEnd(s, i)) {
      if (!ScanSeparator(s, i) || !AtEnd(s, i)) return std::nullopt;
    }
    if (digits <= 2) {
      // The window runs from 50 years back to 49 ahead. In 2024 low is 1974 and the base 1900:
      // "80" becomes 1980, while "30" gives 1930, below low, and so 2030.
      const int low = current - 50;
      year += (low / 100) * 100;
      if (year < low) year += 100;
    }
  }
  // The month has to be tested before DaysInMonth uses it as an index.
  if (year < 1 || year > 9999 || month < 1 || month > 12) return std::nullopt;
  if (day < 1 || day > DaysInMonth(year, month)) return std::nullopt;
  return Date{year, month, day};
}

std::string UpperCase(std::string_view s) {
  std::string out(s);
  for (char& ch : out) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c >= 'a' && c <= 'z') {
      ch = static_cast<char>(c - 0x20);
    } else if (c >= 0xE0 && c <= 0xFE && c != 0xF7) {
      // 0xF7 is the division sign, not a letter; shifting it would turn it into the multiplication
      // sign at 0xD7.
      ch = static_cast<char>(c - 0x20);
    } else if (c == 0x9A || c == 0x9C || c == 0x9E) {
      ch = static_cast<char>(c - 0x10);
    } else if (c == 0xFF) {
      // The capital of this letter lies outside the 0x20 pattern, which would lead to the sharp s
      // at 0xDF.
      ch = static_cast<char>(0x9F);
    }
  }
  return out;
}

std::string LowerCase(std::string_view s) {
  std::string out(s);
  for (char& ch : out) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c >= 'A' && c <= 'Z') {
      ch = static_cast<char>(c + 0x20);
    } else if (c >= 0xC0 && c <= 0xDE && c != 0xD7) {
      // The range stops before the sharp s at 0xDF, which has no capital here and stays as it is
      // in both mappings.
      ch = static_cast<char>(c + 0x20);
    } else if (c == 0x8A || c == 0x8C || c == 0x8E) {
      ch = static_cast<char>(c + 0x10);
    } else if (c == 0x9F) {
      ch = static_cast<char>(0xFF);
    }
  }
  return out;
}

namespace {

// Code points of the bytes 0x80 to 0x9F; the five unassigned bytes keep
// their own value, as the system's code page maps them.
const char32_t kHigh[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                            0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                            0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                            0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Handles code points up to 0xFFFF, enough for kHigh and single bytes: 0x20AC becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Code points 0x80 to 0x9F are looked up in kHigh: 0x81 is there and keeps its value, 0x80 is not
// and becomes "?".
int ByteOf(char32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
  for (int k = 0; k < 32; ++k)
    if (kHigh[k] == cp) return 0x80 + k;
  return '?';
}

}  // namespace

std::string Utf8FromCp1252(std::string_view s) {
  std::string out;
  out.reserve(s.size() + s.size() / 8);
  for (char ch : s) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c < 0x80) {
      out += ch;
    } else if (c < 0xA0) {
      AppendUtf8(out, kHigh[c - 0x80]);
    } else {
      AppendUtf8(out, c);
    }
  }
  return out;
}

std::string Cp1252FromUtf8(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
    if (extra < 0 || i + extra >= s.size()) {
      // A stray or cut sequence has no character of its own.
      out += '?';
      ++i;
      continue;
    }
    // The mask drops the length bits of the lead byte: with two more bytes to come it is 0x0F, so
    // E2 leaves 2.
    char32_t cp = c & (0x3F >> extra);
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      const unsigned char cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (cc & 0x3F);
    }
    if (!ok) {
      out += '?';
      // Just the lead byte is skipped, so a good character after a broken one is still read: C3 41
      // gives "?A".
      ++i;
      continue;
    }
    out += static_cast<char>(ByteOf(cp));
    i += extra + 1;
  }
  return out;
}

std::optional<std::string> Cp1252FormOf(std::string_view utf8) {
  std::string bytes = Cp1252FromUtf8(utf8);
  // A replaced character comes back as "?" and differs from the original, while a real "?"
  // compares equal. Overlong forms fail too: C1 81 decodes to "A", which returns as one byte.
  if (Utf8FromCp1252(bytes) != utf8) return std::nullopt;
  return bytes;
}

}  // namespace scan
