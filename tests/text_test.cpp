#include "common/Text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "common/Clock.h"

namespace scan {
namespace {

using namespace std::string_literals;

// Midsummer of a year in local time, so no time zone moves it to another year.
std::time_t MidYear(int year) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = 6;
  tm.tm_mday = 1;
  tm.tm_hour = 12;
  tm.tm_isdst = -1;
  return std::mktime(&tm);
}

class FixedYear {
 public:
  explicit FixedYear(int year) {
    const std::time_t t = MidYear(year);
    SetClockForTests([t] { return t; });
  }
  ~FixedYear() { SetClockForTests({}); }
};

TEST(Text, PositionIsFirstOccurrenceBeforeAnyNul) {
  struct Case {
    std::string sub, text;
    size_t pos;
  };
  const std::vector<Case> cases = {
      {"c", "ab\0c"s, 0},     // after a NUL: not found
      {"ab", "xab\0ab"s, 2},  // the one before the NUL counts
      {"\0"s, "a\0b"s, 0},    // the NUL itself is past what a search sees
      {"b\0"s, "ab\0"s, 0},   // nor can a text reach across it
      {"", "abc", 0},         // empty text sought
      {"a", "", 0},           // empty text searched
      {"", "", 0},
      {"b", "abc", 2},
      {"bc", "abcbc", 2},      // the first of two
      {"abcd", "abc", 0},      // longer than the text
      {"A", "a", 0},           // compared with its case
      {"\xE9", "caf\xE9", 4},  // 8-bit bytes compare as they are
      {"\r\n", "a\r\n", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.sub) + " in " + testing::PrintToString(c.text));
    EXPECT_EQ(Pos(c.sub, c.text), c.pos);
  }
}

TEST(Text, CopyTakesBytesIToIPlusNMinusOne) {
  struct Case {
    std::string text;
    long i, n;
    std::string result;
  };
  const std::vector<Case> cases = {
      {"abcdef", 0, 2, "ab"},                            // i below 1 counts as 1
      {"abcdef", -5, 2, "ab"}, {"abcdef", 5, 10, "ef"},  // fewer at the end
      {"abcdef", 7, 1, ""},                              // past the end
      {"abcdef", 2, 0, ""},    {"abcdef", 2, -1, ""},
      {"a\0b"s, 2, 2, "\0b"s},  // every byte counts, NUL included
      {"", 1, 1, ""},          {"abcdef", 2, 3, "bcd"},
      {"abcdef", 6, 1, "f"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + " " + std::to_string(c.i) + "," + std::to_string(c.n));
    EXPECT_EQ(Copy(c.text, c.i, c.n), c.result);
  }
  EXPECT_EQ(Chars("abcdef", 2, 4), "bcd");
  EXPECT_EQ(Chars("abcdef", 3, 2), "");
  EXPECT_EQ(Chars("abcdef", 41, 140), "");
}

TEST(Text, TrimRemovesBytesUpToBlankAtBothEnds) {
  struct Case {
    std::string text, result;
  };
  const std::vector<Case> cases = {
      {"\0 x\0"s, "x"},  // NUL is a control byte
      {"\t\r\n\x0C"
       "a b\x01",
       "a b"},  // control bytes go, inner blanks stay
      {"\xA0"
       "a\xA0",
       "\xA0"
       "a\xA0"},  // bytes from 0x80 up stay
      {"\x7F", "\x7F"},
      {"   ", ""},
      {"", ""},
      {"  a  ", "a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    EXPECT_EQ(Trim(c.text), c.result);
  }
}

TEST(Text, ReplaceAllLeftToRightWithoutSearchingTheReplacement) {
  struct Case {
    std::string text, from, to, result;
  };
  const std::vector<Case> cases = {
      {"ab\0b"s, "b", "x", "ax\0b"s},  // after a NUL nothing is replaced
      {"aaa", "a", "aa", "aaaaaa"},    // the replacement is not searched again
      {"x", "x", "xx", "xx"},         {"aaa", "aa", "b", "ba"},  // left to right, no overlap
      {"aaaa", "aa", "a", "aa"},      {"abcabc", "b", "", "acac"},
      {"abc", "", "x", "abc"},   // nothing to look for
      {"ABC", "b", "x", "ABC"},  // with its case
      {"12,50", ",", ".", "12.50"},   {"", "a", "b", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text) + " " + c.from + "->" + c.to);
    EXPECT_EQ(ReplaceAll(c.text, c.from, c.to), c.result);
  }
}

TEST(Text, WholeNumberReading) {
  struct Case {
    std::string text;
    std::optional<int32_t> value;
  };
  const std::vector<Case> cases = {
      {"0x1F", 31},
      {"-1", -1},
      {"$1F", 31},
      {"x1f", 31},
      {"X1F", 31},
      {"0X1f", 31},
      {"-$10", -16},
      {"+x10", 16},
      {"$FFFFFFFF", -1},  // 32 bits, the top one the sign
      {"$80000000", INT32_MIN},
      {"$0000000000FF", 255},        // leading zeros do not count
      {"$100000000", std::nullopt},  // more than 32 bits
      {"2147483647", INT32_MAX},
      {"2147483648", std::nullopt},
      {"-2147483648", INT32_MIN},
      {"-2147483649", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"  42", 42},            // blanks in front
      {"42 ", std::nullopt},   // but not behind
      {"\t42", std::nullopt},  // only blanks
      {"4 2", std::nullopt},
      {"0001", 1},
      {"-0001", -1},
      {"-0", 0},
      {"0", 0},
      {"", std::nullopt},
      {" ", std::nullopt},
      {"+", std::nullopt},
      {"-", std::nullopt},
      {"$", std::nullopt},
      {"0x", std::nullopt},
      {"x", std::nullopt},
      {"$-1", std::nullopt},
      {"+-1", std::nullopt},
      {"- 1", std::nullopt},
      {"00x1", std::nullopt},
      {"12a", std::nullopt},
      {"1F", std::nullopt},  // hexadecimal needs its prefix
      {"$1G", std::nullopt},
      {"1.0", std::nullopt},
      {"12\0"s, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    EXPECT_EQ(ReadInteger(c.text), c.value);
  }
  EXPECT_EQ(ReadIntegerOr("abc", 7), 7);
  EXPECT_EQ(ReadIntegerOr(" 12", 7), 12);
}

TEST(Text, DecimalNumberReading) {
  struct Case {
    std::string text;
    std::optional<double> value;
  };
  const std::string hugeMantissa = "1" + std::string(400, '0');
  const std::vector<Case> cases = {
      {"1e5", 100000},
      {" 12 ", 12},
      {"12,5", std::nullopt},  // only "." separates
      {".", 0},                // the "." alone stands for the digits
      {".e5", 0},
      {"e5", std::nullopt},
      {"", std::nullopt},
      {" ", std::nullopt},
      {"+", std::nullopt},
      {"-", std::nullopt},
      {".5", 0.5},
      {"5.", 5},
      {"-.5", -0.5},
      {"+1.25", 1.25},
      {"  -0012.50  ", -12.5},
      {"1.5e3", 1500},
      {"1.5E-3", 0.0015},
      {"1e+2", 100},
      {"1e", std::nullopt},
      {"1e+", std::nullopt},
      {"1e 5", std::nullopt},
      {"1 2", std::nullopt},
      {"1 .5", std::nullopt},
      {"1.2.3", std::nullopt},
      {"1,000.50", std::nullopt},
      {"$12", std::nullopt},
      {"12 EUR", std::nullopt},
      {"0x10", std::nullopt},
      {"inf", std::nullopt},
      {"nan", std::nullopt},
      {"--1", std::nullopt},
      {"1e5e5", std::nullopt},
      {"\t12", std::nullopt},
      {"12\0"s, std::nullopt},
      {"1e400", std::nullopt},  // too large
      {"-1e400", std::nullopt},
      {hugeMantissa, std::nullopt},
      {hugeMantissa + "e-5", std::nullopt},  // still too large, exponent negative
      {"1e-400", 0},                         // too small reads as zero
      {"0." + std::string(400, '0') + "1", 0},
      {"0e999999999999999999999", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text.substr(0, 40)));
    const std::optional<double> got = ReadDecimal(c.text);
    ASSERT_EQ(got.has_value(), c.value.has_value());
    if (got) {
      EXPECT_DOUBLE_EQ(*got, *c.value);
    }
  }
}

TEST(Text, DateReadingDayFirstWithTheYearWindow) {
  struct Case {
    std::string text;
    std::optional<Date> date;
  };
  FixedYear clock(2025);  // two-digit years fall in 1975..2074
  const std::vector<Case> cases = {
      {"30/12/1899", Date{1899, 12, 30}},
      {"1/2", Date{2025, 2, 1}},  // no year: the current one
      {"01/02/24", Date{2024, 2, 1}},
      {"1/2/75", Date{1975, 2, 1}},  // the window's first year
      {"1/2/74", Date{2074, 2, 1}},  // its last
      {"1/2/0", Date{2000, 2, 1}},
      {"1/2/1", Date{2001, 2, 1}},
      {"1/2/99", Date{1999, 2, 1}},
      {"1/2/075", Date{75, 2, 1}},  // three digits: as written
      {"1/2/001", Date{1, 2, 1}},
      {"0001/0001/02024", Date{2024, 1, 1}},  // leading zeros do not count
      {"1/1/9999", Date{9999, 1, 1}},
      {"1/1/10000", std::nullopt},  // a fifth significant digit
      {"1/1/20245", std::nullopt},
      {"12345/1/2024", std::nullopt},
      {"1/1/0000", std::nullopt},  // year 0 does not exist
      {"1/2/2024/", Date{2024, 2, 1}},
      {" 1 / 2 / 2024 / ", Date{2024, 2, 1}},
      {"1 /2 ", Date{2025, 2, 1}},
      {"1/2/ 24", Date{2024, 2, 1}},
      {"1/2/2024//", std::nullopt},
      {"1/2/", std::nullopt},
      {"1/", std::nullopt},
      {"1", std::nullopt},
      {"", std::nullopt},
      {"29/02/2024", Date{2024, 2, 29}},
      {"29/02/2023", std::nullopt},
      {"29/02/1900", std::nullopt},
      {"29/02/2000", Date{2000, 2, 29}},
      {"31/04/2024", std::nullopt},
      {"0/1/2024", std::nullopt},
      {"1/0/2024", std::nullopt},
      {"1/13/2024", std::nullopt},
      {"32/1/2024", std::nullopt},
      {"2024/01/02", std::nullopt},  // day first, always
      {"1.1.2024", std::nullopt},
      {"1-1-2024", std::nullopt},
      {"1/2/2024 10:00", std::nullopt},
      {"1/2/24x", std::nullopt},
      {"\t1/2/2024", std::nullopt},
      {"1/2/2024\0"s, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    const std::optional<Date> got = ReadDate(c.text);
    ASSERT_EQ(got.has_value(), c.date.has_value());
    if (got) {
      EXPECT_EQ(got->Iso(), c.date->Iso());
    }
  }
  EXPECT_TRUE(ReadDate("30/12/1899")->IsZero());
}

TEST(Text, TwoDigitYearWindowFollowsTheClock) {
  struct Case {
    int current;
    std::string text;
    int year;
  };
  const std::vector<Case> cases = {
      {2050, "1/1/00", 2000}, {2050, "1/1/99", 2099}, {2049, "1/1/99", 1999},
      {2049, "1/1/98", 2098}, {2000, "1/1/50", 1950}, {2000, "1/1/49", 2049},
      {2031, "1/1", 2031},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.current) + " " + c.text);
    FixedYear clock(c.current);
    const std::optional<Date> got = ReadDate(c.text);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->year, c.year);
  }
}

TEST(Text, CaseMappingFollowsWindows1252) {
  struct Case {
    std::string lower, upper;
  };
  const std::vector<Case> pairs = {
      {"abcz", "ABCZ"},
      {"\xE9\xE8\xE0\xE7\xF4\xFE", "\xC9\xC8\xC0\xC7\xD4\xDE"},  // é è à ç ô þ
      {"\x9A\x9C\x9E\xFF", "\x8A\x8C\x8E\x9F"},                  // š œ ž ÿ
      {"12-_ @[`{", "12-_ @[`{"},
  };
  for (const Case& c : pairs) {
    SCOPED_TRACE(testing::PrintToString(c.lower));
    EXPECT_EQ(UpperCase(c.lower), c.upper);
    EXPECT_EQ(LowerCase(c.upper), c.lower);
  }
  // ß, µ, ÷, ×, ª, º have no other case.
  EXPECT_EQ(UpperCase("\xDF\xB5\xF7\xAA\xBA"), "\xDF\xB5\xF7\xAA\xBA");
  EXPECT_EQ(LowerCase("\xD7\xAA\xBA"), "\xD7\xAA\xBA");
  // Case mapping is no search: bytes after a NUL are mapped too.
  EXPECT_EQ(UpperCase("a\0b"s), "A\0B"s);
}

TEST(Text, Windows1252AndUtf8AtTheBoundaries) {
  struct Case {
    std::string cp1252, utf8;
  };
  const std::vector<Case> cases = {
      {"\xE9", "\xC3\xA9"},      // é
      {"\x80", "\xE2\x82\xAC"},  // €
      {"\x9C", "\xC5\x93"},      // œ
      {"N\xF8", "N\xC3\xB8"},    // the printed number sign
      {"\x81", "\xC2\x81"},      // unassigned bytes keep their value
      {"a\0b"s, "a\0b"s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.cp1252));
    EXPECT_EQ(Utf8FromCp1252(c.cp1252), c.utf8);
    EXPECT_EQ(Cp1252FromUtf8(c.utf8), c.cp1252);
  }
  // Characters without a byte of their own, and broken sequences, become "?".
  EXPECT_EQ(Cp1252FromUtf8("\xD0\xB6"), "?");          // ж
  EXPECT_EQ(Cp1252FromUtf8("\xF0\x9F\x98\x80"), "?");  // an emoji
  EXPECT_EQ(Cp1252FromUtf8("\xC3"), "?");
  EXPECT_EQ(Cp1252FromUtf8("\xC3("), "?(");
  EXPECT_EQ(Cp1252FromUtf8("\xA9"), "?");
  std::string every;
  for (int b = 0; b < 256; ++b) every += static_cast<char>(b);
  EXPECT_EQ(Cp1252FromUtf8(Utf8FromCp1252(every)), every);
}

}  // namespace
}  // namespace scan
