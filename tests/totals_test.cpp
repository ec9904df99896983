/*
 * Checks how a spooled document's amounts, type, date and number are read from its text, first
 * step by step and then through a whole scan. The table tests fill a SpoolDocument, run one step
 * on it and compare the fields it leaves. ReadTotals works on the text in Working, while
 * ParseDocumentTitle and then CutDocumentNumber work on DocumentTitle, in that order. The
 * ListedDocument fixture writes a spool file, runs the scanner against a scratch database and a
 * local web server, and compares the log and, where it matters, the requests sent and the stored
 * row.
 */
#include "spool/Totals.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "app/Scanner.h"
#include "support/Database.h"
#include "support/Files.h"
#include "support/HttpServer.h"
#include "support/TestHost.h"
#include "web/HttpClient.h"

namespace scan {
namespace {

// One printed line: each text placed at its 1-based column, blanks between.
std::string Row(std::initializer_list<std::pair<long, std::string>> texts) {
  // Pads with blanks up to col - 1 first, because replace throws when its position lies past the
  // end of the string. An empty text still pads.
  std::string line;
  for (const auto& [col, text] : texts) {
    if (line.size() < static_cast<size_t>(col - 1)) line.resize(col - 1, ' ');
    // At the end of the line this appends; further left it overwrites, so where texts overlap the
    // later one wins.
    line.replace(col - 1, text.size(), text);
  }
  return line;
}

// Row leaves its line open and the callers add this, so a case can also end its text without it.
constexpr char kCrLf[] = "\r\n";

// Layout "2": parts at column 5, labour at 16, the amount at 68.
std::string Amount2(const std::string& label, const std::string& amount,
                    const std::string& parts = "", const std::string& labour = "") {
  // The label has 28 columns, 40 to 67, before the amount would overwrite it. Parts and labour
  // left empty become blanks, which are read as no value.
  return Row({{5, parts}, {16, labour}, {40, label}, {68, amount}}) + kCrLf;
}

// Layout "1": the amount at column 80.
std::string Amount1(const std::string& label, const std::string& amount) {
  // With an empty amount the line is 79 characters long and has no column 80.
  return Row({{1, label}, {80, amount}}) + kCrLf;
}

// The four amounts are the expected fields, as text with a point and two decimals; an empty one
// means that the field stays empty.
struct TotalsCase {
  std::string name;
  std::string TypeDMS;
  std::string text;
  std::string HT, TTC, MtPieces, MtPrestations;
};

// HT and TTC go by position and not by label: TTC is the last amount line and HT the second before
// it, so fewer than three give neither. In layout "1" the parts and labour totals are found by a
// label at the start of the line, after blanks at most.
TEST(ReadTotals, Table) {
  const std::string body = Row({{3, "FILTRE A HUILE"}, {40, "1"}}) + kCrLf;
  // The printed line as meant, with a letter right before the amount
  // column; a form feed in front of it must not shift the columns.
  const std::string pageStart =
      "\f" + Row({{5, "1250,00"}, {16, "340,50"}, {40, "TOTAL TTC"}, {67, "X"}, {68, "1908,60"}}) +
      kCrLf;
  // With 10.00, 2.00, 12.00 and then 9.50 the last three amounts move on by one, giving HT 2.00
  // and TTC 9.50. An amount of -1.00, one of three characters, one with a thousands separator or a
  // line with DATE moves nothing, so HT stays 10.00 and TTC 12.00. A last amount of 0.00 leaves HT
  // and TTC empty, yet parts and labour are still taken from that line.
  const std::vector<TotalsCase> cases = {
      {"three amount lines", "2",
       body + Amount2("TOTAL HT", "10.00") + Amount2("TVA", "2.00") + Amount2("TTC", "12.00"),
       "10.00", "12.00", "", ""},
      {"two amount lines", "2", body + Amount2("TVA", "2.00") + Amount2("TTC", "12.00"), "", "", "",
       ""},
      {"five amount lines", "2",
       Amount2("A", "1.50") + Amount2("B", "2.50") + Amount2("HT", "30.00") +
           Amount2("TVA", "6.00") + Amount2("TTC", "36.00"),
       "30.00", "36.00", "", ""},
      {"last amount zero", "2",
       Amount2("HT", "10.00") + Amount2("TVA", "2.00") + Amount2("TTC", "0.00", "8,00", "2,00"), "",
       "", "8.00", "2.00"},
      {"-1 moves nothing", "2",
       Amount2("HT", "10.00") + Amount2("TVA", "2.00") + Amount2("TTC", "12.00") +
           Amount2("X", "-1.00"),
       "10.00", "12.00", "", ""},
      {"three characters are no amount", "2",
       Amount2("HT", "10.00") + Amount2("TVA", "2.00") + Amount2("TTC", "12.00") +
           Amount2("R", "9.5"),
       "10.00", "12.00", "", ""},
      {"four characters are", "2",
       Amount2("HT", "10.00") + Amount2("TVA", "2.00") + Amount2("TTC", "12.00") +
           Amount2("R", "9.50"),
       "2.00", "9.50", "", ""},
      {"decimal comma", "2",
       Amount2("HT", "1234,56") + Amount2("TVA", "246,91") + Amount2("TTC", "1481,47"), "1234.56",
       "1481.47", "", ""},
      {"thousands separators unreadable", "2",
       Amount2("HT", "10.00") + Amount2("TVA", "2.00") + Amount2("TTC", "12.00") +
           Amount2("A", "1 234,56") + Amount2("B", "1.234,56"),
       "10.00", "12.00", "", ""},
      {"DATE anywhere on the line", "2",
       Amount2("HT", "10.00") + Amount2("TVA", "2.00") + Amount2("TTC", "12.00") +
           Amount2("DATE D'ECHEANCE", "15.04"),
       "10.00", "12.00", "", ""},
      {"form feed at a line's start", "2",
       Amount2("TOTAL HT", "1590,50") + Amount2("TVA", "318,10") + pageStart, "1590.50", "1908.60",
       "1250.00", "340.50"},
      {"last line without line end", "2",
       Amount2("HT", "10.00") + Amount2("TVA", "2.00") + Row({{40, "TTC"}, {68, "12.00"}}), "10.00",
       "12.00", "", ""},
      {"blank parts columns on the last amount line", "2",
       Amount2("HT", "10.00", "4,00", "6,00") + Amount2("TVA", "2.00", "4,00", "6,00") +
           Amount2("TTC", "12.00"),
       "10.00", "12.00", "", ""},
      {"parts columns taken from the last amount line only", "2",
       Amount2("HT", "10.00", "1,00", "2,00") + Amount2("TVA", "2.00") +
           Amount2("TTC", "12.00", "4,00", "6,00") + Row({{5, "9,99"}, {40, "MERCI"}}) + kCrLf,
       "10.00", "12.00", "4.00", "6.00"},
      {"no line end left", "2", Row({{40, "TTC"}, {68, "12.00"}}), "", "", "", ""},
      {"nothing left", "2", "", "", "", "", ""},
      {"layout 1 column 80 and totals by label", "1",
       Amount1("   TOTAL DES PRESTATIONS", "120.00") + Amount1("   TOTAL DES PIECES", "80.00") +
           Amount1("TOTAL H.T.", "200.00") + Amount1("T.V.A.", "40.00") +
           Amount1("TOTAL T.T.C.", "240.00"),
       "200.00", "240.00", "80.00", "120.00"},
      {"layout 1 labels after other text or without amount", "1",
       Amount1("REMISE TOTAL DES PIECES", "5.00") + Amount1("TOTAL DES PRESTATIONS", "") +
           Amount1("TOTAL H.T.", "200.00") + Amount1("T.V.A.", "40.00") +
           Amount1("TOTAL T.T.C.", "240.00"),
       "200.00", "240.00", "", ""},
      {"layout 1 amount at column 68 is not read", "1",
       Amount2("HT", "10.00") + Amount2("TVA", "2.00") + Amount2("TTC", "12.00"), "", "", "", ""},
  };
  for (const TotalsCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new document for each case, so that a field ReadTotals does not fill is seen empty and not
    // with an earlier case's amount.
    SpoolDocument doc;
    // Chooses the amount column, 68 for "2" and 80 for "1"; lines made for one layout give nothing
    // under the other, as the last case shows.
    doc.TypeDMS = c.TypeDMS;
    doc.Working.Assign(c.text);
    ReadTotals(doc);
    EXPECT_EQ(doc.HT, c.HT);
    EXPECT_EQ(doc.TTC, c.TTC);
    EXPECT_EQ(doc.MtPieces, c.MtPieces);
    EXPECT_EQ(doc.MtPrestations, c.MtPrestations);
  }
}

// A NUL byte hides the line ends after it from the line reading; the scan
// still walks past it and reads the amounts beyond.
TEST(ReadTotals, WalksPastNulByte) {
  SpoolDocument doc;
  doc.TypeDMS = "2";
  // The NUL is added as a one-character string because a literal would end at it. One amount
  // stands before it and two after; were either side lost, fewer than three would remain and HT
  // and TTC would be empty.
  doc.Working.Assign(Amount2("HT", "10.00") + std::string(5000, 'x') + std::string(1, '\0') +
                     "\r\n" + Amount2("TVA", "2.00") + Amount2("TTC", "12.00"));
  ReadTotals(doc);
  EXPECT_EQ(doc.HT, "10.00");
  EXPECT_EQ(doc.TTC, "12.00");
  // Reading uses the text up, so code that needs Working after ReadTotals must take a copy first.
  EXPECT_TRUE(doc.Working.Empty());
}

struct TitleCase {
  std::string name;
  std::string title;
  std::string TypeDocument, DateDocument, DocumentTitle;
};

// The title is split at the number sign and at "du". The type is what stands before the sign, less
// one blank; the number stands between the two and keeps its leading blank; the date is up to nine
// characters after "du ". So "742/1 du 15/03/09" followed by blanks gives the date "15/03/09 "
// with a blank at its end, and a four-digit year loses its last digit.
TEST(ParseDocumentTitle, Table) {
  const std::string sign = " N\xF8";
  // Without a number sign the type is empty, and without "du" the date is; in both cases the title
  // stays whole. "No" is the second choice of sign and is sought as bare letters, so "Nord 17"
  // gives "rd 17". "PRO FORMA" is joined only when it is the exact type, so a second blank before
  // the sign prevents it.
  const std::vector<TitleCase> cases = {
      {"invoice", "FACTURE" + sign + " 742/1 du 15/03/09      PAGE 1", "FACTURE", "15/03/09 ",
       " 742/1"},
      {"number sign decides over an earlier No", "AVOIR No 5" + sign + " 88 du 01/02/10",
       "AVOIR No 5", "01/02/10", " 88"},
      {"No found inside a longer word", "DEVIS Nord 17 du 01/02/10", "DEVIS", "01/02/10", "rd 17"},
      {"No as the number sign", "DEVIS No 17 du 01/02/10", "DEVIS", "01/02/10", " 17"},
      {"no number sign", "RELEVE 17/2 du 01/02/10", "", "01/02/10", "RELEVE 17/2 du 01/02/10"},
      {"no du", "FACTURE" + sign + " 742", "FACTURE", "", "FACTURE" + sign + " 742"},
      {"du in capitals", "FACTURE" + sign + " 742 DU 15/03/09", "FACTURE", "15/03/09", " 742"},
      {"four-digit year", "FACTURE" + sign + " 742 du 15/03/2009", "FACTURE", "15/03/200", " 742"},
      {"du right after the sign", "FACTURE" + sign + " du 15/03/09", "FACTURE", "15/03/09", ""},
      {"PRO FORMA", "PRO FORMA" + sign + " 12 du 15/03/09", "PROFORMA", "15/03/09", " 12"},
      {"PRO FORMA with two blanks", "PRO FORMA " + sign + " 12 du 15/03/09", "PRO FORMA ",
       "15/03/09", " 12"},
      {"empty title", "", "", "", ""},
  };
  for (const TitleCase& c : cases) {
    SCOPED_TRACE(c.name);
    SpoolDocument doc;
    doc.DocumentTitle = c.title;
    // Shows that the title's date replaces an earlier one, even with an empty text when the title
    // has no "du".
    doc.DateDocument = "from the layout";
    ParseDocumentTitle(doc);
    EXPECT_EQ(doc.TypeDocument, c.TypeDocument);
    EXPECT_EQ(doc.DateDocument, c.DateDocument);
    EXPECT_EQ(doc.DocumentTitle, c.DocumentTitle);
  }
}

// The default replaces exactly "n.a.", and only when sType or nPolice is filled. An empty category
// stays empty. The title is not set here, so the rule does not depend on it.
TEST(ParseDocumentTitle, DefaultCategory) {
  struct Case {
    std::string sCategorie, sType, nPolice, expected;
  };
  const std::vector<Case> cases = {
      {"n.a.", "208 ACTIVE", "", "V\xE9hicules"},
      {"n.a.", "", "P-4411", "V\xE9hicules"},
      {"n.a.", "", "", "n.a."},
      {"ATELIER", "208 ACTIVE", "", "ATELIER"},
      {"", "208 ACTIVE", "", ""},
      {"Vehicules", "", "", "Vehicules"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sCategorie + "/" + c.sType + "/" + c.nPolice);
    SpoolDocument doc;
    doc.sCategorie = c.sCategorie;
    doc.sType = c.sType;
    doc.nPolice = c.nPolice;
    ParseDocumentTitle(doc);
    EXPECT_EQ(doc.sCategorie, c.expected);
  }
}

// The uncut title is kept in DocumentNumberText, so the part behind the slash is not lost. Blanks
// are not trimmed, and a title that starts with the slash becomes empty.
TEST(CutDocumentNumber, CutsBeforeFirstSlash) {
  struct Case {
    std::string title, cut;
  };
  const std::vector<Case> cases = {
      {" 742/1", " 742"},
      {" 742/1/3 ", " 742"},
      {" 742 ", " 742 "},
      {"/5", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    SpoolDocument doc;
    doc.DocumentTitle = c.title;
    CutDocumentNumber(doc);
    EXPECT_EQ(doc.DocumentTitle, c.cut);
    EXPECT_EQ(doc.DocumentNumberText, c.title);
  }
}

// The title of a layout "1" invoice from its trimmed line to the log text.
TEST(ParseDocumentTitle, InvoiceToLogText) {
  SpoolDocument doc;
  doc.DocumentTitle = "FACTURE N\xF8 742/1 du 15/03/09     EUROS";
  ParseDocumentTitle(doc);
  // Cutting has to follow parsing: the first slash of the unparsed title is the one in "742/1",
  // and a cut there would take the date away with it.
  CutDocumentNumber(doc);
  EXPECT_EQ(doc.TypeDocument, "FACTURE");
  EXPECT_EQ(doc.DateDocument, "15/03/09 ");
  EXPECT_EQ(doc.DocumentNumberText, " 742/1");
  EXPECT_EQ(doc.DocumentTitle, " 742");
}

// The log line of a listed document carries its number, read through the
// whole pipeline from a spool folder, for both layouts: real parameter file,
// database made from the shipped schema, a local web application.
class ListedDocument : public ::testing::Test {
 protected:
  void SetUp() override {
    test::WriteFile(home.ParametersFile(), "<?xml version=\"1.0\"?>\n<document/>\n");
    host.directory = home.home() + "/projects/drevik/data/spool";
    host.baseName = database.path();
    host.host = web.BaseAddress();
    host.newDocuments = true;
  }

  // Runs one scan over a folder holding the given file and returns what was logged. Errors are
  // checked with EXPECT, since ASSERT cannot be used in a function that returns a value.
  std::vector<std::string> Scan(const std::string& name, const std::string& bytes) {
    test::WriteFile(host.directory + "/" + name, bytes);
    HttpClient http;
    Scanner scanner(host, http);
    scanner.BtnScanFilesClick();
    EXPECT_EQ(host.errors, std::vector<std::string>());
    return host.log;
  }

  // home comes first: the database path is built from it, and members are initialised in the order
  // of their declaration.
  test::ScratchHome home;
  test::Database database{home.home() + "/projects/drevik/drevikline.db"};
  test::HttpServer web;
  test::TestHost host;
};

std::string Layout2Invoice() {
  return test::ReadFile(std::string(SPOOLSCAN_TEST_DATA) + "/layout2/facture_vo.spl");
}

TEST_F(ListedDocument, Layout2) {
  const std::string path = host.directory + "/facture_vo_23074.spl";
  const std::vector<std::string> log = Scan("facture_vo_23074.spl", Layout2Invoice());
  EXPECT_EQ(log, (std::vector<std::string>{path, "23074 - 1/0"}));
  // Handed to the web application as a new document.
  EXPECT_EQ(web.RequestCount(), 1u);
}

// A known layout "2" document gets its type, number and date rewritten
// from the title.
TEST_F(ListedDocument, Layout2Known) {
  // This row makes the document known, which is why no request reaches the web application. Only
  // the file name and layout are given, so the other values checked below come from the scan.
  database.Insert("SPL_DOCS", {{"sFichier", "facture_vo_23074.spl"}, {"TypeDMS", "2"}});
  const std::vector<std::string> log = Scan("facture_vo_23074.spl", Layout2Invoice());
  EXPECT_EQ(log.back(), "23074 - 1/0");
  EXPECT_EQ(web.RequestCount(), 0u);
  const std::vector<test::Row> rows = database.Rows(
      "SELECT TypeDocument, nDocument, TypeDoc, NumDoc, NumDocExt, DateDocument, HT, TTC,"
      " MtPieces, MtPrestations FROM SPL_DOCS");
  ASSERT_EQ(rows.size(), 1u);
  const test::Row& row = rows[0];
  EXPECT_EQ(row.at("TypeDocument"), test::Cell("FACTURE"));
  EXPECT_EQ(row.at("nDocument"), test::Cell("23074"));
  EXPECT_EQ(row.at("TypeDoc"), test::Cell("1"));
  EXPECT_EQ(row.at("NumDoc"), test::Cell("23074"));
  // The empty Cell is NULL: the number 23074 has no slash and therefore no extension.
  EXPECT_EQ(row.at("NumDocExt"), test::Cell());
  EXPECT_EQ(row.at("DateDocument"), test::Cell("2024-03-14"));
  EXPECT_EQ(row.at("HT"), test::Cell("15250"));
  EXPECT_EQ(row.at("TTC"), test::Cell("18300"));
  EXPECT_EQ(row.at("MtPieces"), test::Cell("250"));
  EXPECT_EQ(row.at("MtPrestations"), test::Cell("0"));
}

TEST_F(ListedDocument, Layout1) {
  const std::string block = std::string(40, ' ') + "MME MARTIN SYLVIE\r\n" + std::string(40, ' ') +
                            "3 PLACE KLEBER\r\n\r\n\r\n" + std::string(40, ' ') +
                            "67000 STRASBOURG\r\n";
  // The amounts stand at column 80, as layout "1" needs.
  const std::string text =
      "GARAGE DU CENTRE - AGENT PEUGEOT\r\n"
      "ROUTE DE COLMAR 67100 STRASBOURG\r\n\r\n" +
      std::string(30, ' ') + "\r\n" + block +
      "FACTURE N\xF8 742/1 du 15/03/09                          EUROS  03 88 12 34 56\r\n"
      "NUMERO D'ORDRE : 5521 ATELIER/MEC\r\n"
      "NUMERO CLIENT  : 118204\r\n"
      "CONSEILLER SAV : M. KLEIN\r\n"
      "PAGE :  1\r\n\r\n"
      "PEUGEOT 208 ACTIVE VF3CCHMZ6FT123456 12/05/2015  HM01       AB-123-CD 12/05/15 84500\r\n"
      "       208 ACTIVE 1.2 PURETECH 82\r\n" +
      Row({{1, "TOTAL DES PIECES"}, {80, "80,00"}}) + kCrLf +
      Row({{1, "TOTAL H.T."}, {80, "200,00"}}) + kCrLf + Row({{1, "T.V.A."}, {80, "40,00"}}) +
      kCrLf + Row({{1, "TOTAL T.T.C."}, {80, "240,00"}}) + kCrLf;
  const std::string path = host.directory + "/facture_l1_742.spl";
  const std::vector<std::string> log = Scan("facture_l1_742.spl", text);
  // The entry starts with the blank that followed the number sign, and the "/1" has been cut off.
  EXPECT_EQ(log, (std::vector<std::string>{path, " 742 - 1/0"}));
}

}  // namespace
}  // namespace scan
