/*
 * Checks the writing of a document into its SPL_DOCS row, from single values up to the stored
 * columns and the error text. The first tests give texts to the functions that build column
 * entries and compare the results without a database. The UpdateTest fixture then fills a scratch
 * database with marked old rows, passes a SpoolDocument to UpdateKnownDocument and reads the row
 * back, so that a column written, emptied or left alone can be told apart. A fixed clock keeps
 * dates without a full year stable, and a refused update must leave the row as it was.
 */
#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <charconv>

#include "common/Clock.h"
#include "common/Failure.h"
#include "spool/Codes.h"
#include "store/Update.h"
#include "support/Database.h"
#include "support/Files.h"

namespace scan {
namespace {

using test::Cell;
using test::Database;
using test::Row;

// Stands for NULL in the expected rows below.
const std::nullopt_t N = std::nullopt;

// 15 June 2024, noon: two-digit years fall between 1974 and 2073.
class FixedClock {
 public:
  // The count of seconds falls at noon UTC, so no time zone moves it out of 2024. A text like
  // "12/05" then reads as 12 May 2024 on whatever day the tests run.
  FixedClock() { SetClockForTests([] { return std::time_t{1718452800}; }); }
  // Without this, later tests in the same program would stay in 2024.
  ~FixedClock() { SetClockForTests({}); }
};

// What the entry holds, as the file would show it: "NULL", digits, a text
// or an ISO date.
std::string Shown(const SqlValue& v) {
  // The kind goes in front, so that the text "-1" and the number -1 give different results.
  switch (v.kind) {
    case SqlValue::Kind::Null:
      return "NULL";
    case SqlValue::Kind::Text:
      return "text:" + v.text;
    case SqlValue::Kind::Number: {
      char buf[64];
      // to_chars writes the shortest digits that read back as the same double, whatever the
      // locale, so 12.50 shows as 12.5. It writes no NUL, hence the end taken from r.ptr; 64 bytes
      // are more than a double needs in this form.
      const auto r = std::to_chars(buf, buf + sizeof buf, v.number);
      return "number:" + std::string(buf, r.ptr);
    }
    case SqlValue::Kind::Date:
      return "date:" + v.date.Iso();
  }
  return "?";
}

// An empty or unreadable value does not drop its column: one entry is still added, holding NULL,
// so that an update clears the old content. For numbers -1 means NULL too, judged by value and not
// by spelling: "-1E0" is NULL while "-1.01" is kept. For dates 30/12/1899 counts as no date, and
// the day after it is an ordinary one.
TEST(ColumnValues, NullForEmptyAndUnreadable) {
  FixedClock clock;
  struct Case {
    // Lets one table drive the three functions, which share this signature: list, value, column
    // name.
    void (*add)(ColumnList&, const std::string&, const std::string&);
    std::string value;
    std::string shown;
  };
  const std::vector<Case> cases = {
      {AddNumberField, "", "NULL"},
      {AddNumberField, "-1", "NULL"},
      {AddNumberField, "-1.0", "NULL"},
      {AddNumberField, "-1.00", "NULL"},
      {AddNumberField, "-1E0", "NULL"},
      {AddNumberField, "-1.01", "number:-1.01"},
      {AddNumberField, "-0.99", "number:-0.99"},
      {AddNumberField, "1", "number:1"},
      {AddNumberField, "0", "number:0"},
      {AddNumberField, "012345", "number:12345"},
      {AddNumberField, " 12.50 ", "number:12.5"},
      {AddNumberField, "12 345", "NULL"},
      {AddNumberField, "12,5", "NULL"},
      {AddNumberField, "12km", "NULL"},
      {AddTextField, "", "NULL"},
      {AddTextField, " a \"b\" ", "text: a \"b\" "},
      {AddTextField, "-1", "text:-1"},
      {AddDateField, "", "NULL"},
      {AddDateField, "12/05/2024", "date:2024-05-12"},
      {AddDateField, "12/05/03", "date:2003-05-12"},
      {AddDateField, "12/05", "date:2024-05-12"},
      {AddDateField, "31/02/2003", "NULL"},
      {AddDateField, "12-05-2003", "NULL"},
      {AddDateField, "30/12/1899", "NULL"},
      {AddDateField, "31/12/1899", "date:1899-12-31"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    ColumnList list;
    c.add(list, c.value, "col");
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].column, "col");
    EXPECT_EQ(Shown(list[0].value), c.shown);
  }
}

std::vector<std::string> Names(const ColumnList& list) {
  std::vector<std::string> names;
  for (const ColumnEntry& e : list) names.push_back(e.column);
  return names;
}

// Layout "2" puts three columns in front of the 46 common ones, which moves the index of each
// common column by three. sFichier and Site are in neither list, so an update leaves them alone.
TEST(ColumnList, EntriesInOrderForEachLayout) {
  const std::vector<std::string> common = {
      "TypeDoc",       "NumDoc",        "NumDocExt",      "sClient",       "MLItems",
      "MLExcludeSoc",  "TypeDMS",       "nOrdre",         "sCategorie",    "sAtelier",
      "email",         "nClient",       "nPolice",        "nTVA",          "sConseiller",
      "sType",         "sMarque",       "sMoteur",        "MEC",           "DateEntree",
      "sModele",       "sCNIT",         "sMemo",          "sImmatriculation", "sChassis",
      "sCP",           "sVille",        "sAdresse1",      "sAdresse2",     "nTelephone1",
      "nTelephone2",   "KMS",           "HT",             "TTC",           "MtPrestations",
      "MtPieces",      "MtRemises",     "idClient",       "idVehVantel",   "vCheckImmat",
      "vCheckChassis", "vCheckIdentite", "vCheckCPVille", "vCheckTelDom",  "vCheckMobile",
      "vCheckEmail"};
  SpoolDocument one;
  one.TypeDMS = "1";
  EXPECT_EQ(Names(BuildColumnList(one)), common);

  std::vector<std::string> layout2 = {"DateDocument", "TypeDocument", "nDocument"};
  layout2.insert(layout2.end(), common.begin(), common.end());
  SpoolDocument two;
  two.TypeDMS = "2";
  EXPECT_EQ(Names(BuildColumnList(two)), layout2);
  EXPECT_EQ(layout2.size(), 49u);

  SpoolDocument other;  // only exactly "2" adds the three
  other.TypeDMS = " 2";
  EXPECT_EQ(BuildColumnList(other).size(), 46u);
}

// The sign is changed in the document's own texts before the discount, HT - MtPrestations -
// MtPieces, is worked out. For the credit note 100.00 and 60.00 become -100.00 and -60.00, and the
// discount is -100 + 60 = -40. An amount that is already negative stays so, and a second pass
// would not turn it back.
TEST(ColumnList, SignRuleAndDiscount) {
  struct Case {
    const char* what;
    const char* TypeDocument;
    std::array<std::string, 4> amounts;  // HT, TTC, MtPrestations, MtPieces
    std::array<std::string, 4> after;
    std::string MtRemises;  // as stored: "NULL" or the number
  };
  // An empty or unreadable amount counts as 0, as in 0 - 50 = -50, but with labour and parts both
  // empty there is no discount. For the invoice 250 - 120 - 131 = -1, which is stored as NULL.
  // Rounding is done on the result: 100.10 - 60.05 - 0.004 = 40.046 gives 40.05.
  const std::vector<Case> cases = {
      {"credit note", "AVOIR", {"100.00", "119.60", "60.00", ""},
       {"-100.00", "-119.60", "-60.00", ""}, "number:-40"},
      {"cancellation", "ANNULATION", {"12.50", "15.00", "", "12.50"},
       {"-12.50", "-15.00", "", "-12.50"}, "number:0"},
      {"already negative", "AVOIR", {"-100.00", "-119.60", "-60.00", "40-"},
       {"-100.00", "-119.60", "-60.00", "40-"}, "number:-40"},
      {"duplicate credit note", "AVOIR DUPLICATA", {"100.00", "119.60", "60.00", ""},
       {"100.00", "119.60", "60.00", ""}, "number:40"},
      {"exact word only", "avoir", {"100.00", "", "", "50.00"}, {"100.00", "", "", "50.00"},
       "number:50"},
      {"invoice", "FACTURE", {"250.00", "300.00", "120.00", "131.00"},
       {"250.00", "300.00", "120.00", "131.00"}, "NULL"},  // -1.00 is the failure mark
      {"no total", "FACTURE", {"", "", "", "50.00"}, {"", "", "", "50.00"}, "number:-50"},
      {"neither labour nor parts", "FACTURE", {"100.00", "120.00", "", ""},
       {"100.00", "120.00", "", ""}, "NULL"},
      {"unreadable amounts count as 0", "FACTURE", {"1 000.00", "", "12,5", "20.00"},
       {"1 000.00", "", "12,5", "20.00"}, "number:-20"},
      {"an amount of -1 counts as -1", "FACTURE", {"10.00", "", "", "-1"},
       {"10.00", "", "", "-1"}, "number:11"},
      {"rounded to the hundredth", "FACTURE", {"100.10", "", "60.05", "0.004"},
       {"100.10", "", "60.05", "0.004"}, "number:40.05"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SpoolDocument doc;
    doc.TypeDMS = "1";
    doc.TypeDocument = c.TypeDocument;
    doc.HT = c.amounts[0];
    doc.TTC = c.amounts[1];
    doc.MtPrestations = c.amounts[2];
    doc.MtPieces = c.amounts[3];
    // This call changes doc, so the amounts can be compared only after it.
    const ColumnList list = BuildColumnList(doc);
    // The outer parentheses keep the macro from splitting its arguments at the commas of the array
    // type and its braces.
    EXPECT_EQ((std::array<std::string, 4>{doc.HT, doc.TTC, doc.MtPrestations, doc.MtPieces}),
              c.after);
    // MtRemises is entry 36, counted from 0, in layout "1"; in layout "2" it would be 39. The
    // check by name stops the test if the list has shifted.
    ASSERT_EQ(list[36].column, "MtRemises");
    EXPECT_EQ(Shown(list[36].value), c.MtRemises);
  }
}

// Halves are rounded away from zero: 10.125 has an exact binary form, and rounding to the even
// digit would give 10.12 instead of 10.13. A result that rounds to zero carries no minus sign. The
// text "-1.00" is still written here and turns into NULL only as a column entry.
TEST(ColumnList, DiscountIsWrittenWithTwoDecimals) {
  const std::vector<std::array<std::string, 4>> cases = {
      // HT, MtPrestations, MtPieces, discount text
      {"100.00", "60.00", "", "40.00"},
      {"-100.00", "-60.00", "", "-40.00"},
      {"250.00", "120.00", "131.00", "-1.00"},
      {"", "", "0.1", "-0.10"},
      {"0.1", "0.1", "", "0.00"},
      {"1E6", "0.005", "", "1000000.00"},
      {"10.125", "", "0", "10.13"},
      {"-10.125", "", "0", "-10.13"},
      {"999999.995", "0", "", "1000000.00"},
      {"0.004", "0", "", "0.00"},
      {"-0.004", "0", "", "0.00"},
      {"0.005", "0", "", "0.01"},
      {"1E-30", "0", "", "0.00"},
      {"123456789012.34", "0.01", "", "123456789012.33"},
      {"1E20", "", "0", "100000000000000000000.00"},
      {"100", "", "", ""},
  };
  for (const auto& c : cases) {
    SpoolDocument doc;
    doc.HT = c[0];
    doc.MtPrestations = c[1];
    doc.MtPieces = c[2];
    EXPECT_EQ(Discount(doc), c[3]) << c[0] << " " << c[1] << " " << c[2];
  }
}

TEST(SystemErrorMessage, CodeAndDescriptionOrTheGenericText) {
  // Code 0 gives a fixed text without a number; the codes 2 and 11 below are those of Linux. The
  // literal is split after \xE9 because the c that follows is a hexadecimal digit and would be
  // read as part of the escape.
  EXPECT_EQ(SystemErrorMessage(0),
            "Un appel \xE0 une fonction du syst\xE8me d'exploitation a \xE9" "chou\xE9");
  EXPECT_EQ(SystemErrorMessage(ENOENT),
            "Erreur syst\xE8me.  Code : 2.\r\nNo such file or directory");
  EXPECT_EQ(SystemErrorMessage(EAGAIN),
            "Erreur syst\xE8me.  Code : 11.\r\nResource temporarily unavailable");
}

// Every column of SPL_DOCS, in the schema's order.
const std::vector<std::string> kAllColumns = {
    "sFichier",     "Site",          "DateDocument",   "TypeDocument",  "nDocument",
    "TypeDoc",      "NumDoc",        "NumDocExt",      "sClient",       "MLItems",
    "MLExcludeSoc", "TypeDMS",       "nOrdre",         "sCategorie",    "sAtelier",
    "email",        "nClient",       "nPolice",        "nTVA",          "sConseiller",
    "sType",        "sMarque",       "sMoteur",        "MEC",           "DateEntree",
    "sModele",      "sCNIT",         "sMemo",          "sImmatriculation", "sChassis",
    "sCP",          "sVille",        "sAdresse1",      "sAdresse2",     "nTelephone1",
    "nTelephone2",  "KMS",           "HT",             "TTC",           "MtPrestations",
    "MtPieces",     "MtRemises",     "idClient",       "idVehVantel",   "vCheckImmat",
    "vCheckChassis", "vCheckIdentite", "vCheckCPVille", "vCheckTelDom",  "vCheckMobile",
    "vCheckEmail"};

// A row as another program left it: every column holds something.
void InsertOldRow(Database& db, const std::string& sFichier) {
  // "old", 2000-01-01 and 999 do not occur among the values the tests write, so a column that
  // still holds one was not updated.
  std::vector<std::pair<std::string, Cell>> row;
  for (const std::string& c : kAllColumns) {
    Cell value = "old";
    if (c == "sFichier") value = sFichier;
    if (c == "DateDocument" || c == "MEC" || c == "DateEntree") value = "2000-01-01";
    // rfind with position 0 can match only at the start, which makes it a test for a prefix: "Mt"
    // covers MtPrestations, MtPieces and MtRemises.
    if (c == "TypeDoc" || c == "NumDoc" || c == "NumDocExt" || c == "KMS" || c == "HT" ||
        c == "TTC" || c.rfind("Mt", 0) == 0 || c.rfind("id", 0) == 0 || c.rfind("vCheck", 0) == 0) {
      value = "999";
    }
    row.emplace_back(c, value);
  }
  db.Insert("SPL_DOCS", row);
}


class UpdateTest : public ::testing::Test {
 protected:
  // The name goes into the SQL as it stands, so it must hold no apostrophe. If no row is found the
  // failure is recorded and an empty Row returned, which spares the access to rows[0].
  Row RowOf(const std::string& sFichier) {
    const auto rows = db.Rows("SELECT * FROM SPL_DOCS WHERE sFichier = '" + sFichier + "'");
    EXPECT_EQ(rows.size(), 1u);
    return rows.empty() ? Row{} : rows[0];
  }

  // Compares whole rows, so that a column changed by mistake shows up as well as one that was
  // missed. A column added to the schema fails the size check until kAllColumns lists it.
  void ExpectRow(const Row& row, const std::map<std::string, Cell>& expected) {
    ASSERT_EQ(row.size(), kAllColumns.size());
    for (const std::string& c : kAllColumns) {
      SCOPED_TRACE(c);
      ASSERT_TRUE(expected.count(c)) << "no expectation";
      EXPECT_EQ(row.at(c), expected.at(c));
    }
  }

  // The order of declaration matters: db needs the folder of dir, so it is built after it and
  // destroyed before it.
  FixedClock clock;
  test::TempDir dir;
  Database db{dir / "drevikline.db"};
};

TEST_F(UpdateTest, KnownLayout1DocumentRewritesItsColumns) {
  InsertOldRow(db, "FACT000123.spl");
  InsertOldRow(db, "FACT000124.spl");

  SpoolDocument doc;
  // The row is found by the bare file name, without the folder and without regard to case, and it
  // keeps its own spelling of the name.
  doc.SpoolPath = "/spool/NORD-2/fact000123.SPL";
  doc.TypeDMS = "1";
  doc.TypeDocument = "FACTURE";
  doc.DateDocument = "12/05/2024";
  doc.DocumentTitle = " 000123";
  // In the row the number appears as 123 in NumDoc, without its leading zeros, and the part after
  // the slash as 1 in NumDocExt.
  doc.DocumentNumberText = "000123/1";
  doc.sClient = "M DUPONT JEAN";
  doc.MLItems = "VID;PNEU";
  doc.nOrdre = "OR4521";
  doc.sCategorie = "V\xE9hicules";
  doc.sAtelier = "MEC";
  doc.email = "jean@mail.fr";
  doc.nClient = "C0042";
  doc.nPolice = "P77";
  doc.nTVA = "FR123";
  doc.sConseiller = "MARTIN";
  doc.sType = "CLIO";
  doc.sMarque = "RENAULT";
  doc.sMoteur = "K9K";
  doc.MEC = "03/02/2019";
  doc.DateEntree = "10/05/24";
  doc.sModele = "CLIO IV";
  doc.sCNIT = "M10RENVP";
  doc.sMemo = "Contr\xF4le N\xF8 12";
  doc.sImmatriculation = "AB-123-CD";
  doc.sChassis = "VF1AAA";
  // With the first address line empty the others move up: sAdresse2 is stored as sAdresse1, and
  // Adresse3, which has no column of its own, as sAdresse2.
  doc.sAdresse1 = "";
  doc.sAdresse2 = "12 RUE DES LILAS";
  doc.Adresse3 = "BAT B";
  doc.sCP = "75001";
  doc.sVille = "PARIS";
  doc.nTelephone1 = "0102030405";
  doc.KMS = "012345";
  doc.HT = "100.00";
  doc.TTC = "120.00";
  doc.MtPrestations = "60.00";
  // Leaves 100 - 60 - 30.5 = 9.5 for MtRemises.
  doc.MtPieces = "30.50";
  doc.idClient = "417";
  doc.idVehVantel = "82";
  doc.vCheckImmat = 1;
  doc.vCheckChassis = 1;
  doc.vCheckIdentite = 2;
  doc.vCheckCPVille = 1;
  doc.vCheckTelDom = 1;
  // Stored as 0 and not as NULL, unlike an empty text.
  doc.vCheckMobile = 0;
  doc.vCheckEmail = 3;

  auto store = OpenDocumentStore(db.path());
  UpdateKnownDocument(doc, *store);

  // Layout "1" leaves DateDocument, TypeDocument and nDocument as they were, although the document
  // has values for them. MLExcludeSoc and nTelephone2 are not set above, and NULL replaces their
  // old content.
  ExpectRow(RowOf("FACT000123.spl"),
            {{"sFichier", "FACT000123.spl"},
             {"Site", "old"},
             {"DateDocument", "2000-01-01"},
             {"TypeDocument", "old"},
             {"nDocument", "old"},
             {"TypeDoc", "1"},
             {"NumDoc", "123"},
             {"NumDocExt", "1"},
             {"sClient", "M DUPONT JEAN"},
             {"MLItems", "VID;PNEU"},
             {"MLExcludeSoc", N},
             {"TypeDMS", "1"},
             {"nOrdre", "OR4521"},
             {"sCategorie", "V\xE9hicules"},
             {"sAtelier", "MEC"},
             {"email", "jean@mail.fr"},
             {"nClient", "C0042"},
             {"nPolice", "P77"},
             {"nTVA", "FR123"},
             {"sConseiller", "MARTIN"},
             {"sType", "CLIO"},
             {"sMarque", "RENAULT"},
             {"sMoteur", "K9K"},
             {"MEC", "2019-02-03"},
             {"DateEntree", "2024-05-10"},
             {"sModele", "CLIO IV"},
             {"sCNIT", "M10RENVP"},
             {"sMemo", "Contr\xF4le N\xF8 12"},
             {"sImmatriculation", "AB-123-CD"},
             {"sChassis", "VF1AAA"},
             {"sCP", "75001"},
             {"sVille", "PARIS"},
             {"sAdresse1", "12 RUE DES LILAS"},
             {"sAdresse2", "BAT B"},
             {"nTelephone1", "0102030405"},
             {"nTelephone2", N},
             {"KMS", "12345"},
             {"HT", "100"},
             {"TTC", "120"},
             {"MtPrestations", "60"},
             {"MtPieces", "30.5"},
             {"MtRemises", "9.5"},
             {"idClient", "417"},
             {"idVehVantel", "82"},
             {"vCheckImmat", "1"},
             {"vCheckChassis", "1"},
             {"vCheckIdentite", "2"},
             {"vCheckCPVille", "1"},
             {"vCheckTelDom", "1"},
             {"vCheckMobile", "0"},
             {"vCheckEmail", "3"}});

  // Another document's row is left alone.
  EXPECT_EQ(RowOf("FACT000124.spl").at("sClient"), "old");
}

TEST_F(UpdateTest, KnownLayout2DocumentRewritesDateTypeAndNumber) {
  InsertOldRow(db, "AV00000777.spl");

  SpoolDocument doc;
  doc.SpoolPath = "/spool/AV00000777.spl";
  doc.TypeDMS = "2";
  // A credit note, so 100.00 is stored as -100 and 119.60 as -119.6, and the discount is -100 + 60
  // = -40. TypeDoc becomes 3, where the invoice above has 1.
  doc.TypeDocument = "AVOIR";
  doc.DateDocument = "12/05/2024";
  // Stored trimmed in nDocument. The letter makes it unreadable as a number, so NumDoc is NULL,
  // and without a slash NumDocExt is NULL as well.
  doc.DocumentTitle = "  A000777 \t";
  doc.DocumentNumberText = "A000777";
  doc.sClient = "SARL GARAGE DU PORT";
  doc.nOrdre = "77";
  doc.sCategorie = "Vehicules";
  doc.nClient = "9001";
  doc.nTVA = "FR99";
  doc.sConseiller = "DURAND";
  doc.sMarque = "PEUGEOT";
  doc.sModele = "208";
  doc.sMemo = "REF 1;REF 2";
  doc.sImmatriculation = "XY-999-ZZ";
  doc.sChassis = "VF3BBB";
  doc.sAdresse1 = "ZI NORD";
  doc.sCP = "";
  doc.sVille = "BREST";
  doc.KMS = "-1";
  doc.HT = "100.00";
  doc.TTC = "119.60";
  doc.MtPrestations = "60.00";
  // An empty id gives NULL, while the "0" on the next line is a number and stays 0.
  doc.idClient = "";
  doc.idVehVantel = "0";

  auto store = OpenDocumentStore(db.path());
  UpdateKnownDocument(doc, *store);

  ExpectRow(RowOf("AV00000777.spl"),
            {{"sFichier", "AV00000777.spl"},
             {"Site", "old"},
             {"DateDocument", "2024-05-12"},
             {"TypeDocument", "AVOIR"},
             {"nDocument", "A000777"},
             {"TypeDoc", "3"},
             {"NumDoc", N},
             {"NumDocExt", N},
             {"sClient", "SARL GARAGE DU PORT"},
             {"MLItems", N},
             {"MLExcludeSoc", N},
             {"TypeDMS", "2"},
             {"nOrdre", "77"},
             {"sCategorie", "Vehicules"},
             {"sAtelier", N},
             {"email", N},
             {"nClient", "9001"},
             {"nPolice", N},
             {"nTVA", "FR99"},
             {"sConseiller", "DURAND"},
             {"sType", N},
             {"sMarque", "PEUGEOT"},
             {"sMoteur", N},
             {"MEC", N},
             {"DateEntree", N},
             {"sModele", "208"},
             {"sCNIT", N},
             {"sMemo", "REF 1;REF 2"},
             {"sImmatriculation", "XY-999-ZZ"},
             {"sChassis", "VF3BBB"},
             {"sCP", N},
             {"sVille", "BREST"},
             {"sAdresse1", "ZI NORD"},
             {"sAdresse2", N},
             {"nTelephone1", N},
             {"nTelephone2", N},
             {"KMS", N},
             {"HT", "-100"},
             {"TTC", "-119.6"},
             {"MtPrestations", "-60"},
             {"MtPieces", N},
             {"MtRemises", "-40"},
             {"idClient", N},
             {"idVehVantel", "0"},
             {"vCheckImmat", "0"},
             {"vCheckChassis", "0"},
             {"vCheckIdentite", "0"},
             {"vCheckCPVille", "0"},
             {"vCheckTelDom", "0"},
             {"vCheckMobile", "0"},
             {"vCheckEmail", "0"}});
}

// Quotes, semicolons and whole statements must pass as plain data, in the values and also in the
// file name by which the row is found.
TEST_F(UpdateTest, TextsAreStoredVerbatim) {
  const std::string name = "it's\"; DROP TABLE SPL_DOCS; --.spl";
  InsertOldRow(db, name);
  const std::vector<std::string> texts = {
      "O'BRIEN \"JR\"",
      "x'); DELETE FROM SPL_DOCS; --",
      "a;b;c",
      "SELECT * FROM tClients WHERE 1=1 OR ''=''",
      "100% _ \\ \x80 N\xF8",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    SpoolDocument doc;
    doc.SpoolPath = "/spool/" + name;
    doc.TypeDMS = "1";
    doc.sClient = text;
    doc.sMemo = text;
    auto store = OpenDocumentStore(db.path());
    UpdateKnownDocument(doc, *store);
    // Read without a condition on the name, which contains an apostrophe. Finding one row also
    // shows that no DROP or DELETE from the texts was run.
    const auto rows = db.Rows("SELECT sFichier, sClient, sMemo FROM SPL_DOCS");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].at("sFichier"), name);
    EXPECT_EQ(rows[0].at("sClient"), text);
    EXPECT_EQ(rows[0].at("sMemo"), text);
  }
}

// Names are compared whole and without regard to case: both spellings are updated, the .bak name
// is not.
TEST_F(UpdateTest, EveryRowOfTheNameIsUpdatedAndNoneIsNoFailure) {
  InsertOldRow(db, "FACT000123.spl");
  InsertOldRow(db, "fact000123.SPL");
  InsertOldRow(db, "FACT000123.spl.bak");
  SpoolDocument doc;
  doc.SpoolPath = "/spool/FACT000123.spl";
  doc.TypeDMS = "1";
  doc.sClient = "NEW";
  auto store = OpenDocumentStore(db.path());
  UpdateKnownDocument(doc, *store);
  EXPECT_EQ(db.Scalar("SELECT count(*) FROM SPL_DOCS WHERE sClient = 'NEW'"), "2");
  EXPECT_EQ(db.Scalar("SELECT sClient FROM SPL_DOCS WHERE sFichier = 'FACT000123.spl.bak'"), "old");

  // No row has this name; an update that reaches no row counts as success.
  doc.SpoolPath = "/spool/GONE000000.spl";
  EXPECT_NO_THROW(UpdateKnownDocument(doc, *store));
}

// The database's reason follows the system's error, after a CR LF.
void ExpectUpdateMessage(const std::string& message, const std::string& reason) {
  const std::string tail = "\r\n" + reason;
  // Without this stop the subtraction below would wrap round for a short message, and substr would
  // throw.
  ASSERT_GE(message.size(), tail.size()) << message;
  EXPECT_EQ(message.substr(message.size() - tail.size()), tail) << message;
  const std::string head = message.substr(0, message.size() - tail.size());
  // The error code the system holds at that moment is not fixed, so the generic text and a
  // numbered one are both accepted, the latter by its beginning and the line break after the code.
  const bool generic = head == SystemErrorMessage(0);
  const bool coded = head.rfind("Erreur syst\xE8me.  Code : ", 0) == 0 &&
                     head.find(".\r\n") != std::string::npos;
  EXPECT_TRUE(generic || coded) << head;
}

TEST_F(UpdateTest, RefusedUpdateLeavesTheRowAndNamesTheCause) {
  // Shortens the wait for the lock, which the locked case has to sit out.
  SetBusyTimeout(200);
  struct Case {
    const char* what;
    std::string setup;
    bool locked;
    std::string reason;
  };
  // The trigger's text is given in UTF-8 and expected back in Windows-1252. Both literals are
  // split before the e, a hexadecimal digit that the escape would take in.
  const std::vector<Case> cases = {
      {"another process writes", "", true, "database is locked"},
      {"a missing column", "ALTER TABLE SPL_DOCS DROP COLUMN MtRemises", false,
       "no such column: MtRemises"},
      {"a trigger refusing the row",
       "CREATE TRIGGER no_change BEFORE UPDATE ON SPL_DOCS BEGIN SELECT RAISE(ABORT, "
       "'ligne verrouill\xC3\xA9" "e'); END",
       false, "ligne verrouill\xE9" "e"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets its own database, since the setups change the schema.
    test::TempDir here;
    Database fresh(here / "drevikline.db");
    InsertOldRow(fresh, "FACT000123.spl");
    if (!c.setup.empty()) fresh.Exec(c.setup);
    // Taken after the setup, so that a dropped column does not count as a difference.
    const auto before = fresh.Rows("SELECT * FROM SPL_DOCS");

    SpoolDocument doc;
    doc.SpoolPath = "/spool/FACT000123.spl";
    doc.TypeDMS = "1";
    doc.sClient = "NEW";
    doc.HT = "10";
    auto store = OpenDocumentStore(fresh.path());
    std::optional<test::WriteLockHolder> other;
    // Locked only once the store is open, so it is the update that meets the lock and not the
    // opening.
    if (c.locked) other.emplace(fresh.path());
    try {
      UpdateKnownDocument(doc, *store);
      ADD_FAILURE() << "no failure";
    } catch (const Failure& e) {
      ExpectUpdateMessage(e.what(), c.reason);
    }
    // Gives up the lock before the table is read again.
    other.reset();
    EXPECT_EQ(fresh.Rows("SELECT * FROM SPL_DOCS"), before);
  }
  // The setting outlives this test, so it is put back for those that follow.
  SetBusyTimeout(kDefaultBusyTimeoutMs);
}

TEST_F(UpdateTest, MissingTable) {
  db.Exec("DROP TABLE SPL_DOCS");
  SpoolDocument doc;
  doc.SpoolPath = "/spool/FACT000123.spl";
  auto store = OpenDocumentStore(db.path());
  try {
    UpdateKnownDocument(doc, *store);
    ADD_FAILURE() << "no failure";
  } catch (const Failure& e) {
    // The database repeats the table name as the update statement spells it, hence not the
    // SPL_DOCS used above.
    ExpectUpdateMessage(e.what(), "no such table: Spl_Docs");
  }
}

}  // namespace
}  // namespace scan
