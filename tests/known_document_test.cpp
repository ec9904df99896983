#include <gtest/gtest.h>

#include <cstdlib>

#include "common/Failure.h"
#include "common/Locations.h"
#include "store/KnownDocument.h"
#include "support/Database.h"
#include "support/Files.h"

namespace scan {
namespace {

using test::Database;

// HOME set to a fixed text while it lives, so the roots read plainly.
class FixedHome {
 public:
  explicit FixedHome(const char* home) {
    if (const char* h = std::getenv("HOME")) saved_ = h;
    setenv("HOME", home, 1);
  }
  ~FixedHome() { setenv("HOME", saved_.c_str(), 1); }

 private:
  std::string saved_;
};

TEST(SiteFromPath, FolderBelowTheSpoolRoots) {
  FixedHome home("/home/office");
  const std::string field = "/home/office/projects/drevik/data/spool";
  struct Case {
    std::string path, field, site;
  };
  const std::vector<Case> cases = {
      {field + "/NORD-2/0412.spl", field, "NORD"},
      {field + "/PrintLogs/NORD-2/0412.spl", field, "NORD"},
      {"/MNT/P/drevik/DATA/SPOOLT2/printlogs/SUD-1/0412.spl", field, "SUD"},
      {field + "/NORD/0412.spl", field, "NORD/0412.spl"},
      {field + "/0412.spl", field, "0412.spl"},
      // The local spoolT2 folder, in any letter case.
      {"/home/office/PROJECTS/Drevik/data/spoolt2/EST-3/0412.spl", field, "EST"},
      {"/mnt/p/drevik/data/spoolT2/OUEST-1/0412.spl", field, "OUEST"},
      // Removed wherever it stands, not only at the start.
      {"x/mnt/p/drevik/data/spoolT2/OUEST-1/0412.spl", field, "xOUEST"},
      // A field that ends in "/" removes nothing of its own.
      {field + "/NORD-2/0412.spl", field + "/", field + "/NORD"},
      // Accented letters pair by the code page.
      {"/home/office/projects/drevik/data/SPOOL\xC9/NORD-2/0412.spl",
       "/home/office/projects/drevik/data/spool\xE9", "NORD"},
      // Trimmed after each removal, not after the cut at "-".
      {field + "/  NORD -2/0412.spl", field, "NORD "},
      {field + "/NORD/0412-B.spl", field, "NORD/0412"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + " in " + c.field);
    EXPECT_EQ(SiteFromPath(c.path, c.field), c.site);
  }
}

TEST(NamePattern, EveryDotAndHashBecomesAnyRunAndADot) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"0412.spl", "0412%.spl"},
      {"a.b.spl", "a%.b%.spl"},
      {"04#1.spl", "04%.1%.spl"},
      {" 0412.spl ", "0412%.spl"},
      {"04_1.spl", "04_1%.spl"},
  };
  for (const auto& [name, pattern] : cases) EXPECT_EQ(NamePattern(name), pattern) << name;
}

class KnownDocumentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    db.Exec(
        "INSERT INTO SPL_DOCS (sFichier, DateDocument, Site, sAtelier) VALUES"
        " ('FACT000123.spl', '2024-05-12', 'NORD', 'MEC'),"
        " ('123456.spl', NULL, NULL, NULL),"
        " ('12345.spl', '2024-05-12', 'NORD', 'MEC'),"
        " ('04127.spl', '2024-05-12', 'NORD', 'MEC'),"
        " ('0555.spl', '1899-12-30', 'NORD', 'MEC'),"
        " ('0777.spl', '2024-05-12', 'TORVANE-OR', ''),"
        " ('0888.spl', '2024-05-12', 'TORVANE-OR', NULL),"
        " ('0999.spl', '2024-05-12', 'nord', 'mec')");
  }

  test::ScratchHome home;
  std::string spool = LocalRoot() + "/drevik/data/spool";
  Database db{home.home() + "/projects/drevik/drevikline.db"};
};

TEST_F(KnownDocumentTest, ByNameOrAsDuplicatePrint) {
  struct Case {
    const char* what;
    const char* path;  // below the spool folder
    const char* TypeDMS;
    const char* TypeDocument;
    const char* DateDocument;
    const char* sAtelier;
    bool goesOn;
    bool known;
    const char* site;
  };
  const std::vector<Case> cases = {
      {"known by name in another case", "NORD-2/fact000123.SPL", "1", "", "", "", true, true, ""},
      {"ten characters take the name road", "NORD-2/123456.spl", "1", "", "", "", true, true, ""},
      {"unknown long name", "NORD-2/FACT999999.spl", "1", "FACTURE", "", "", true, false, ""},
      {"nine characters never known", "NORD-2/12345.spl", "1", "FACTURE", "12/05/2024", "MEC",
       false, false, "NORD"},
      {"nine characters, other date", "NORD-2/12345.spl", "1", "FACTURE", "13/05/2024", "MEC",
       true, false, "NORD"},
      {"short name without a type", "NORD-2/12345.spl", "1", "", "12/05/2024", "MEC", false,
       false, ""},
      {"pattern reaches a longer name", "NORD-2/0412.spl", "1", "FACTURE", "12/05/2024", "MEC",
       false, false, "NORD"},
      {"underscore stands for one character", "NORD-2/04_27.spl", "1", "FACTURE", "12/05/2024",
       "MEC", false, false, "NORD"},
      {"underscore is one character only", "NORD-2/04_7.spl", "1", "FACTURE", "12/05/2024",
       "MEC", true, false, "NORD"},
      {"percent sign from the name", "NORD-2/0%.spl", "1", "FACTURE", "12/05/2024", "MEC", false,
       false, "NORD"},
      {"other workshop", "NORD-2/0412.spl", "1", "FACTURE", "12/05/2024", "CAR", true, false,
       "NORD"},
      {"other site", "SUD-1/0412.spl", "1", "FACTURE", "12/05/2024", "MEC", true, false, "SUD"},
      {"site and workshop in other case", "NORD-2/0999.spl", "1", "FACTURE", "12/05/2024", "MEC",
       false, false, "NORD"},
      {"date that is no date is the zero date", "NORD-2/0555.spl", "1", "FACTURE", "31/02/2024",
       "MEC", false, false, "NORD"},
      {"empty date is the zero date", "NORD-2/0555.spl", "1", "FACTURE", "", "MEC", false, false,
       "NORD"},
      {"a real date is not the zero date", "NORD-2/0555.spl", "1", "FACTURE", "12/05/2024", "MEC",
       true, false, "NORD"},
      {"layout 2 site whatever the folder", "NORD-2/0777.spl", "2", "FACTURE", "12/05/2024", "",
       false, false, "TORVANE-OR"},
      {"empty workshop never matches a missing one", "SUD-1/0888.spl", "2", "FACTURE",
       "12/05/2024", "", true, false, "TORVANE-OR"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SpoolDocument doc;
    doc.SpoolPath = spool + "/" + c.path;
    doc.TypeDMS = c.TypeDMS;
    doc.TypeDocument = c.TypeDocument;
    doc.DateDocument = c.DateDocument;
    doc.sAtelier = c.sAtelier;
    auto store = OpenDocumentStore(db.path());
    EXPECT_EQ(TestKnownDocument(doc, *store, spool), c.goesOn);
    EXPECT_EQ(doc.KnownDocument, c.known);
    EXPECT_EQ(doc.Site, c.site);
  }
}

TEST_F(KnownDocumentTest, ShortNameWithoutTypeMakesNoSelection) {
  db.Exec("DROP TABLE SPL_DOCS");
  SpoolDocument doc;
  doc.SpoolPath = spool + "/NORD-2/0412.spl";
  doc.TypeDMS = "1";
  auto store = OpenDocumentStore(db.path());
  EXPECT_FALSE(TestKnownDocument(doc, *store, spool));  // a selection would fail
  doc.TypeDocument = "FACTURE";
  EXPECT_THROW(TestKnownDocument(doc, *store, spool), Failure);
}

}  // namespace
}  // namespace scan
