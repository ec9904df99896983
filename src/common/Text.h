// The text routines every stage reads spool text with. Text is 8-bit, one
// byte per character. Searches and replacements see a text only up to its
// first NUL byte; positions and byte ranges are 1-based, as printed columns.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace scan {

// The part of s a search can see: up to its first NUL byte.
std::string_view Searchable(std::string_view s);

// 1-based position of the first occurrence of sub in s; 0 when absent or
// when either text is empty.
size_t Pos(std::string_view sub, std::string_view s);

// Bytes i to i+n-1 of s: fewer at its end, empty when i is past the end or
// n <= 0; an i below 1 counts as 1.
std::string Copy(std::string_view s, long i, long n);

// Characters i to j of s (both 1-based, inclusive).
inline std::string Chars(std::string_view s, long i, long j) { return Copy(s, i, j - i + 1); }

// Removes every byte up to 0x20 at both ends.
std::string Trim(std::string_view s);

// Replaces every occurrence of from by to, left to right, without searching
// the replacement again; occurrences after the first NUL byte stay.
std::string ReplaceAll(std::string_view s, std::string_view from, std::string_view to);

// The whole-number reading: leading blanks, optional sign, decimal digits in
// the signed 32-bit range or "$"/"x"/"0x" hexadecimal fitting 32 bits.
std::optional<int32_t> ReadInteger(std::string_view s);
// The same with a fallback for unreadable text.
int32_t ReadIntegerOr(std::string_view s, int32_t fallback);

// The decimal-number reading, "." as separator, no locale.
std::optional<double> ReadDecimal(std::string_view s);

struct Date {
  int year = 1899;
  int month = 12;
  int day = 30;
  bool operator==(const Date&) const = default;
  bool IsZero() const { return year == 1899 && month == 12 && day == 30; }
  std::string Iso() const;  // YYYY-MM-DD
};

// The date reading: day first, "/" separator, optional year; one- and
// two-digit years fall in the window around the current year.
std::optional<Date> ReadDate(std::string_view s);

// Windows-1252 case mapping.
std::string UpperCase(std::string_view s);
std::string LowerCase(std::string_view s);

// Conversions at the boundaries (XML, database, window). A character with
// no Windows-1252 byte becomes "?".
std::string Utf8FromCp1252(std::string_view s);
std::string Cp1252FromUtf8(std::string_view s);
// The 8-bit form of a UTF-8 text, or none when a character of it has none
// (or it is no valid UTF-8): a name that must stand for itself.
std::optional<std::string> Cp1252FormOf(std::string_view utf8);

}  // namespace scan
