/*
 * Checks how a printed document's text is taken apart: finding the header end and the layout,
 * reading line by line, splitting the two columns, reading the customer block, closing up address
 * lines and fetching the value behind a label. Most tests run a table of cases through one
 * function and compare the results. The helpers build texts with exact column positions and put
 * them in the working text, which AdvanceLine then consumes from the front. Tests that read a
 * customer block call DetectLayout first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Pipeline.h"
#include "spool/CustomerBlock.h"
#include "spool/LineReader.h"
#include "spool/SpoolDocument.h"

namespace scan {
namespace {

using namespace std::string_literals;

const std::string kCrLf = "\r\n";
// CR LF and 30 blanks, the shortest run that counts as a header end. kCrLf has to be defined above
// it, as these constants are initialised in order.
const std::string kHeaderEnd = kCrLf + std::string(30, ' ');
// Holds the three words DetectLayout looks for above the header end, so a text opening with it is
// layout "2".
const std::string kLayout2Header = "KORMELT AUTOMOBILES  SIRET 123 456 789  TVA FR12";

// A printed line: the left column padded to 40 bytes, then the right column.
std::string Line(const std::string& left, const std::string& right) {
  std::string line = left;
  // Pads a short left text and would cut one longer than 40 bytes, so the right text starts at
  // column 41 in either case.
  line.resize(40, ' ');
  return line + right;
}
// Its 40 blanks after a CR LF would pass for a header end too, so the block texts put a line of 30
// blanks ahead of such lines for the search to stop there.
std::string Right(const std::string& right) { return Line("", right); }

// The lines joined by CR LF, each one ended by it.
std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += l + kCrLf;
  return text;
}

SpoolDocument Document(const std::string& text) {
  SpoolDocument doc;
  doc.Working.Assign(text);
  return doc;
}

// HeaderEnd is the 1-based position of the CR: after "HEAD" it is 5. In the case with two header
// ends, "A", CR LF, 29 blanks and "B" take 33 bytes, so the CR is byte 34.
TEST(DetectLayout, HeaderEndAndLayoutWords) {
  struct Case {
    std::string name, text;
    size_t headerEnd;  // 0: none
    std::string layout;
  };
  const std::string blanks29 = kCrLf + std::string(29, ' ');
  // The s suffix keeps the bytes after a NUL; without it the text would end at the NUL and the
  // case would test something else.
  const std::vector<Case> cases = {
      {"29 blanks are no header end", "HEAD" + blanks29 + "X\r\n", 0, ""},
      {"30 blanks", "HEAD" + kHeaderEnd + "X\r\n", 5, "1"},
      {"40 blanks", "HEAD" + kCrLf + std::string(40, ' '), 5, "1"},
      {"a NUL before hides it", "HE\0AD"s + kHeaderEnd, 0, ""},
      {"a NUL right before the CR", "HEAD\0"s + kHeaderEnd, 0, ""},
      {"a NUL after it does not", "HEAD" + kHeaderEnd + "\0"s, 5, "1"},
      {"the first of two", "A" + blanks29 + "B" + kHeaderEnd + kHeaderEnd, 34, "1"},
      {"CR LF blanks at the very start", kHeaderEnd + "KORMELT SIRET TVA", 1, "1"},
      {"empty file", "", 0, ""},
      {"LF alone", "HEAD\n" + std::string(30, ' '), 0, ""},
      {"layout words in capitals", kLayout2Header + kHeaderEnd, kLayout2Header.size() + 1, "2"},
      {"layout words in small letters", "kormelt siret tva" + kHeaderEnd, 18, "2"},
      {"layout words in mixed case, any order", "Tva SiReT KorMelt" + kHeaderEnd, 18, "2"},
      {"layout words glued to others", "XKORMELTXSIRETXTVAX" + kHeaderEnd, 20, "2"},
      {"two of the three words", "KORMELT SIRET" + kHeaderEnd + "TVA", 14, "1"},
      {"words only below the header end", "HEAD" + kHeaderEnd + "KORMELT SIRET TVA\r\n", 5, "1"},
      {"words split by the header end", "KORMELT SIRET T" + kHeaderEnd + "VA", 16, "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SpoolDocument doc = Document(c.text);
    EXPECT_EQ(DetectLayout(doc), c.headerEnd != 0);
    EXPECT_EQ(doc.HeaderEnd, c.headerEnd);
    EXPECT_EQ(doc.TypeDMS, c.layout);
  }
}

// CurrentLine gives a line when a CR LF can be found. Without one it is empty and AdvanceLine
// drops a single byte, so "abc" becomes "bc" and a reading loop still moves forward.
TEST(LineReader, CurrentLineAndAdvanceLine) {
  struct Case {
    std::string text, line, afterAdvance;
    bool holdsLineEnd;
  };
  const std::vector<Case> cases = {
      {"a\0b\r\nc\r\n"s, "", "\0b\r\nc\r\n"s, false},  // a NUL hides every later line end
      {"abc", "", "bc", false},                        // an unterminated piece is no line
      {"", "", "", false},
      {"\r\n", "", "", true},
      {"ab\r\ncd", "ab", "cd", true},
      {"a\rb\nc\r\nd", "a\rb\nc", "d", true},  // only CR LF ends a line
      {"\x0C page\r\n", "\x0C page", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    SpoolDocument doc = Document(c.text);
    EXPECT_EQ(HoldsLineEnd(doc), c.holdsLineEnd);
    EXPECT_EQ(std::string(CurrentLine(doc)), c.line);
    AdvanceLine(doc);
    EXPECT_EQ(doc.Working.Str(), c.afterAdvance);
  }
}

TEST(LineReader, SplitColumnsTakesColumns41To140) {
  SpoolDocument doc = Document("");
  doc.TypeDMS = "1";
  // 2 blanks, NAME, 92 blanks and XY make 100 bytes, columns 41 to 140; BEYOND starts at column
  // 141 and must be cut. The leading blanks are trimmed, the 92 inner ones kept.
  const std::string right = "  NAME" + std::string(92, ' ') + "XY" + "BEYOND";  // 140 ends at Y
  EXPECT_EQ(SplitColumns(doc, Line("LEFT", right)), "NAME" + std::string(92, ' ') + "XY");
  EXPECT_EQ(SplitColumns(doc, "short"), "");
  EXPECT_EQ(SplitColumns(doc, std::string(40, 'L') + "\tR\x01"), "R");
  EXPECT_EQ(doc.LeftColumnText, "");  // layout "1" ignores the left column
}

// Layout "2" keeps the first left column that is not blank, trimmed. A blank one leaves the
// capture open: in the first case NAME comes with no left text, then C123 is kept and C999
// ignored.
TEST(LineReader, LeftColumnTextKeepsTheFirstCaptureInLayout2) {
  struct Case {
    std::string name, layout;
    std::vector<std::string> calls;
    std::string left;
  };
  const std::vector<Case> cases = {
      {"first non-blank left column",
       "2",
       {Right("NAME"), Line("  C123  ", "ADDR"), Line("C999", "X")},
       "C123"},
      {"columns 31 to 40 of the header-end line",
       "2",
       {std::string(30, ' ') + "REF 42" + std::string(4, ' ') + "NAME"},
       "REF 42"},
      {"a left column with no right column", "2", {"ONLY LEFT", Right("X")}, "ONLY LEFT"},
      {"only bytes up to column 40", "2", {std::string(39, ' ') + "AB"}, "A"},
      {"control bytes count as blank", "2", {"\t\x01", Line("K", "")}, "K"},
      {"layout 1", "1", {Line("C123", "NAME")}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SpoolDocument doc = Document("");
    doc.TypeDMS = c.layout;
    for (const std::string& line : c.calls) SplitColumns(doc, line);
    EXPECT_EQ(doc.LeftColumnText, c.left);
  }
}

// The expected outcome of one block read. The cases fill it by position, and swapped neighbours of
// the same type would still compile, so the field order must stay in step with the tables.
struct Block {
  bool goesOn = true;
  std::string sClient, sAdresse1, sAdresse2, Adresse3, sCP, sVille;
  bool ForAccount = false;
  std::string next;  // CurrentLine once the block is read
};

void ExpectBlock(const SpoolDocument& doc, bool goesOn, const Block& want) {
  EXPECT_EQ(goesOn, want.goesOn);
  EXPECT_EQ(doc.sClient, want.sClient);
  EXPECT_EQ(doc.sAdresse1, want.sAdresse1);
  EXPECT_EQ(doc.sAdresse2, want.sAdresse2);
  EXPECT_EQ(doc.Adresse3, want.Adresse3);
  EXPECT_EQ(doc.sCP, want.sCP);
  EXPECT_EQ(doc.sVille, want.sVille);
  EXPECT_EQ(doc.ForAccount, want.ForAccount);
  if (want.goesOn) {
    EXPECT_EQ(std::string(CurrentLine(doc)), want.next);
  }
}

// A plain block is a name, three address lines and a town; after an on-behalf line it has two
// address lines, so Adresse3 stays empty and ForAccount is set. Blank lines are passed over before
// the name but count as empty address lines after it. The result is false when no terminated line
// follows the town, even though the fields are filled.
TEST(CustomerBlock, BlocksWithAndWithoutOnBehalfLines) {
  struct Case {
    std::string name, afterCrLf;
    Block want;
  };
  const std::string blank30(30, ' ');
  // In the last case "abcd" has no line end: the three address lines and the town each read empty,
  // and each step drops one byte.
  const std::vector<Case> cases = {
      {"the text ends on the header-end line", blank30, {false, "", "", "", "", "", "", false, ""}},
      {"the text ends before a name",
       Lines({blank30, Right(""), "   "}) + Right("NAME"),
       {false, "", "", "", "", "", "", false, ""}},
      {"a NUL before the name hides every later line end",
       Lines({blank30}) + "\0"s + Lines({Right("NAME"), "A", "B", "C", "75001 PARIS", "T"}),
       {false, "", "", "", "", "", "", false, ""}},
      {"no on-behalf line: name, three address lines, town",
       Lines({blank30, Right("DUPONT JEAN"), Right("1 RUE A"), Right("BAT B"), Right("ESC C"),
              Right("75001 PARIS"), "TITLE"}),
       {true, "DUPONT JEAN", "1 RUE A", "BAT B", "ESC C", "75001", "PARIS", false, "TITLE"}},
      {"an invoice on behalf: name, two address lines, town",
       Lines({blank30, Right("FACTURE ETABLIE POUR LE COMPTE DE"), Right("ASSUR SA"),
              Right("1 RUE A"), Right("BAT B"), Right("75001 PARIS"), "TITLE"}),
       {true, "ASSUR SA", "1 RUE A", "BAT B", "", "75001", "PARIS", true, "TITLE"}},
      {"a credit note on behalf",
       Lines({blank30, Right("AVOIR ETABLI POUR LE COMPTE DE"), Right("ASSUR SA"), Right("1 RUE A"),
              Right(""), Right("69002 LYON"), "TITLE"}),
       {true, "ASSUR SA", "1 RUE A", "", "", "69002", "LYON", true, "TITLE"}},
      {"two on-behalf lines",
       Lines({blank30, Right("AVOIR ETABLI POUR LE COMPTE DE"), Right(""),
              Right("FACTURE ETABLIE POUR LE COMPTE DE"), Right("ASSUR SA"), Right("A1"),
              Right("A2"), Right("69002 LYON"), "TITLE"}),
       {true, "ASSUR SA", "A1", "A2", "", "69002", "LYON", true, "TITLE"}},
      {"an on-behalf text in small letters is the name",
       Lines({blank30, Right("facture etablie pour le compte de"), Right("A1"), Right("A2"),
              Right("A3"), Right("69002 LYON"), "T"}),
       {true, "facture etablie pour le compte de", "A1", "A2", "A3", "69002", "LYON", false, "T"}},
      {"an on-behalf text with more in the column is the name",
       Lines({blank30, Right("FACTURE ETABLIE POUR LE COMPTE DE :"), Right("A1"), Right("A2"),
              Right("A3"), Right("69002 LYON"), "T"}),
       {true, "FACTURE ETABLIE POUR LE COMPTE DE :", "A1", "A2", "A3", "69002", "LYON", false,
        "T"}},
      {"the name on the header-end line itself",
       Lines({blank30 + std::string(10, ' ') + "DUPONT", Right("A1"), Right("A2"), Right("A3"),
              Right("69002 LYON"), "T"}),
       {true, "DUPONT", "A1", "A2", "A3", "69002", "LYON", false, "T"}},
      {"blank lines only before the name are passed over",
       Lines({blank30, Right(""), "", Line("LEFT", "  "), Right("DUPONT"), Right(""), Right(""),
              Right("A3"), Right("69002 LYON"), "T"}),
       {true, "DUPONT", "", "", "A3", "69002", "LYON", false, "T"}},
      {"the town line followed by nothing",
       Lines({blank30, Right("N"), Right("A1"), Right("A2"), Right("A3"), Right("69002 LYON")}),
       {false, "N", "A1", "A2", "A3", "69002", "LYON", false, ""}},
      {"the town line followed by an unterminated line",
       Lines({blank30, Right("N"), Right("A1"), Right("A2"), Right("A3"), Right("69002 LYON")}) +
           "TITLE",
       {false, "N", "A1", "A2", "A3", "69002", "LYON", false, ""}},
      {"the town line followed by an empty line",
       Lines({blank30, Right("N"), Right("A1"), Right("A2"), Right("A3"), Right("69002 LYON"), ""}),
       {true, "N", "A1", "A2", "A3", "69002", "LYON", false, ""}},
      {"the text runs out after the name: lines read empty, one byte at a time",
       Lines({blank30, Right("N")}) + "abcd",
       {false, "N", "", "", "", "", "", false, ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SpoolDocument doc = Document("HEAD" + kCrLf + c.afterCrLf);
    // ASSERT ends the whole test, not just the case: without a header end the block read has no
    // starting point.
    ASSERT_TRUE(DetectLayout(doc));
    const bool goesOn = ReadCustomerBlock(doc);
    ExpectBlock(doc, goesOn, c.want);
  }
}

// The first five bytes are the postcode unless they read as -1 or as no number, and the rest,
// trimmed, is the town. Otherwise the postcode is empty and the whole line is the town: "7500
// PARIS" gives "7500 ", which the trailing blank spoils.
TEST(CustomerBlock, PostcodeAndTown) {
  struct Case {
    std::string town, sCP, sVille;
  };
  const std::vector<Case> cases = {
      {"-0001 TOWN", "", "-0001 TOWN"},        // reads as -1: no postcode
      {"2A004 AJACCIO", "", "2A004 AJACCIO"},  // a letter in it
      {"75001PARIS", "75001", "PARIS"},        // glued: still cut after byte 5
      {"123", "123", ""},                      // short, but a number
      {"", "", ""},
      {"7500 PARIS", "", "7500 PARIS"},  // "7500 " is no number
      {"75 001 PARIS", "", "75 001 PARIS"},
      {"+7500 X", "+7500", "X"},  // a sign is part of the reading
      {"0x1F2 X", "0x1F2", "X"},  // and so is hexadecimal
      {"75001 PARIS", "75001", "PARIS"},
      {"75001   SAINT   DENIS  ", "75001", "SAINT   DENIS"},
      {"75001", "75001", ""},
      {"CEDEX", "", "CEDEX"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.town);
    // kHeaderEnd leaves its line open, so the first empty entry ends it. The last one gives a
    // terminated line after the town, without which the read would return false.
    SpoolDocument doc =
        Document("HEAD" + kHeaderEnd +
                 Lines({"", Right("N"), Right("A1"), Right("A2"), Right("A3"), Right(c.town), ""}));
    ASSERT_TRUE(DetectLayout(doc));
    EXPECT_TRUE(ReadCustomerBlock(doc));
    EXPECT_EQ(doc.sCP, c.sCP);
    EXPECT_EQ(doc.sVille, c.sVille);
  }
}

// The left text is captured by the block read itself, from the header-end line, an on-behalf line
// or the name line, whichever has one first.
TEST(CustomerBlock, LeftColumnTextOfTheBlockInLayout2) {
  struct Case {
    std::string name, header, afterCrLf, left;
  };
  const std::string blank30(30, ' ');
  // Enough lines after the name to finish the block. The third case already gives one A1, so A3
  // falls on its town line; the left text is the sole field compared, so this does not matter.
  const std::string rest = Lines({Right("A1"), Right("A2"), Right("A3"), Right("1 T"), "T"});
  const std::vector<Case> cases = {
      {"on the header-end line", kLayout2Header, Lines({blank30 + "C1/O2", Right("N")}) + rest,
       "C1/O2"},
      {"on the on-behalf line", kLayout2Header,
       Lines({blank30, Line("REFS", "FACTURE ETABLIE POUR LE COMPTE DE"), Right("N"), Right("A1"),
              Right("A2"), Right("1 T"), Line("LATER", "T")}),
       "REFS"},
      {"later lines do not change it", kLayout2Header,
       Lines({blank30, Line("FIRST", "N"), Line("SECOND", "A1")}) + rest, "FIRST"},
      {"layout 1 reads no left column", "HEAD", Lines({blank30 + "C1/O2", Right("N")}) + rest, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SpoolDocument doc = Document(c.header + kCrLf + c.afterCrLf);
    ASSERT_TRUE(DetectLayout(doc));
    EXPECT_TRUE(ReadCustomerBlock(doc));
    EXPECT_EQ(doc.LeftColumnText, c.left);
  }
}

// Empty lines close up towards the front and the order is kept: two empty lines and "B" give "B"
// and then an empty line. Three filled lines leave the first two as they are. What Adresse3 holds
// afterwards is not compared.
TEST(CustomerBlock, CompactAddressLines) {
  struct Case {
    std::string a1, a2, a3, r1, r2;
  };
  const std::vector<Case> cases = {
      {"", "A", "B", "A", "B"}, {"A", "", "B", "A", "B"},  {"", "", "B", "B", ""},
      {"", "A", "", "A", ""},   {"A", "B", "C", "A", "B"}, {"", "", "", "", ""},
      {"A", "B", "", "A", "B"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("(" + c.a1 + "," + c.a2 + "," + c.a3 + ")");
    SpoolDocument doc;
    doc.sAdresse1 = c.a1;
    doc.sAdresse2 = c.a2;
    doc.Adresse3 = c.a3;
    CompactAddressLines(doc);
    EXPECT_EQ(doc.sAdresse1, c.r1);
    EXPECT_EQ(doc.sAdresse2, c.r2);
  }
}

// The skip is taken from the raw bytes after the label, then the width, then the trim. In "Label:
// 12 34" those bytes are " 12 34", so skip 3 gives "34", width 3 gives "12" and skip 6 leaves
// nothing. A width of 0 sets no limit.
TEST(ValueAfterLabel, SkipWidthAndTheLineEnd) {
  struct Case {
    std::string name, text, label;
    long skip, width;
    std::string value;
  };
  // The line end must lie within 10000 bytes counted after the label. 9990 bytes, 8 digits and CR
  // LF make exactly 10000 and are found; with 9 digits the LF is byte 10001 and the value comes
  // back empty.
  const std::string filler(9990, 'x');
  const std::vector<Case> cases = {
      {"label absent", "Other: 12\r\n", "Label:", 0, 0, ""},
      {"on the last unterminated piece", "a\r\nLabel: 12", "Label:", 0, 0, ""},
      {"CR LF past the 10000 bytes", "Label:" + filler + "1234567890\r\n", "Label:", 0, 0, ""},
      {"CR within, LF past the 10000 bytes", "Label:" + filler + "123456789\r\n", "Label:", 0, 0,
       ""},
      {"CR LF ending at byte 10000", "Label:" + filler + "12345678\r\n", "Label:", 0, 0,
       filler + "12345678"},
      {"skip as long as the value", "Label: 12 34\r\n", "Label:", 6, 0, ""},
      {"skip longer than the value", "Label: 12 34\r\n", "Label:", 9, 0, ""},
      {"label after a NUL", "x\0Label: 12\r\n"s, "Label:", 0, 0, ""},
      {"a NUL before the line end", "Label: 12\0\r\n"s, "Label:", 0, 0, ""},
      {"no skip, no width", "Label: 12 34\r\n", "Label:", 0, 0, "12 34"},
      {"skip 3", "Label: 12 34\r\n", "Label:", 3, 0, "34"},
      {"width 3", "Label: 12 34\r\n", "Label:", 0, 3, "12"},
      {"skip then width", "Label: 12 34\r\n", "Label:", 1, 2, "12"},
      {"in the middle of a line", "head Label:  X \r\n", "Label:", 0, 0, "X"},
      {"on a later page", "p1\r\n\x0Cp2\r\nLabel: Y\r\n", "Label:", 0, 0, "Y"},
      {"the first occurrence", "Label: 1\r\nLabel: 2\r\n", "Label:", 0, 0, "1"},
      {"label at the very end of its line", "Label:\r\nnext\r\n", "Label:", 0, 0, ""},
      {"compared with its case", "LABEL: 1\r\nLabel: 2\r\n", "Label:", 0, 0, "2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SpoolDocument doc = Document(c.text);
    EXPECT_EQ(ValueAfterLabel(doc, c.label, c.skip, c.width), c.value);
  }
}

TEST(ValueAfterLabel, SearchesOnlyTheRestOfTheWorkingText) {
  SpoolDocument doc = Document("Label: above\r\nTITLE\r\nLabel: below\r\n");
  // Removes the first line, so its label is out of reach; a search over the full text would give
  // "above".
  AdvanceLine(doc);
  EXPECT_EQ(ValueAfterLabel(doc, "Label:", 0, 0), "below");
}

}  // namespace
}  // namespace scan
