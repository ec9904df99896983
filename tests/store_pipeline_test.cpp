// The store's stages inside the scan of a spool folder: a known document's
// row rewritten, short names told apart from earlier prints, and database
// faults ending the scan at their file with the cause in the error dialog.
#include <gtest/gtest.h>

#include <optional>

#include "app/Scanner.h"
#include "common/Clock.h"
#include "spool/Codes.h"
#include "store/DocumentStore.h"
#include "support/Database.h"
#include "support/Files.h"
#include "support/TestHost.h"
#include "web/HttpClient.h"

namespace scan {
namespace {

using test::Cell;
using test::Database;
using test::Row;

const std::nullopt_t N = std::nullopt;

std::string VehicleSale() {
  return test::ReadFile(std::string(SPOOLSCAN_TEST_DATA) + "/layout2/facture_vo.spl");
}

// The office's folders under a scratch home: the parameter document, a spool
// folder and a database made from the shipped schema.
struct Office {
  Office() {
    test::WriteFile(home.ParametersFile(), "<?xml version=\"1.0\"?>\n<document/>\n");
    host.directory = home.home() + "/projects/drevik/data/spool";
    host.baseName = home.home() + "/projects/drevik/drevikline.db";
    db.emplace(host.baseName);
  }

  void Spool(const std::string& relative, const std::string& bytes) {
    test::WriteFile(host.directory + "/" + relative, bytes);
  }

  void Scan() {
    HttpClient http;
    Scanner scanner(host, http);
    scanner.BtnScanFilesClick();
  }

  // A row with something in the columns the update writes.
  void InsertStoredRow(const std::string& sFichier) {
    db->Exec("INSERT INTO SPL_DOCS (sFichier, Site, DateDocument, TypeDocument, nDocument,"
             " sClient, sAtelier, email, MEC, HT, MtRemises, idClient, vCheckEmail) VALUES ('" +
             sFichier +
             "', 'old', '2000-01-01', 'old', 'old', 'old', 'old', 'old', '2000-01-01', 9, 9, 9,"
             " 9)");
  }

  std::vector<Row> Rows() { return db->Rows("SELECT * FROM SPL_DOCS ORDER BY sFichier"); }

  test::ScratchHome home;
  test::TestHost host;
  std::optional<Database> db;
};

// The office's one row holds exactly these columns with these values.
void ExpectOnlyRow(Office& office, const std::map<std::string, Cell>& expected) {
  const auto rows = office.Rows();
  ASSERT_EQ(rows.size(), 1u);
  const Row& row = rows[0];
  EXPECT_EQ(row.size(), expected.size());
  for (const auto& [column, value] : expected) {
    SCOPED_TRACE(column);
    ASSERT_TRUE(row.count(column));
    EXPECT_EQ(row.at(column), value);
  }
}

class StorePipeline : public ::testing::Test {
 protected:
  void SetUp() override {
    SetClockForTests([] { return std::time_t{1718452800}; });  // June 2024
  }
  void TearDown() override {
    SetClockForTests({});
    SetBusyTimeout(kDefaultBusyTimeoutMs);
  }
};


TEST_F(StorePipeline, KnownLayout2DocumentIsRewritten) {
  Office office;
  office.InsertStoredRow("VO00023074.spl");
  office.db->Exec("INSERT INTO tVehiclesVantel VALUES (82, 417, 'ab123cd', 'VF3MCYHZRLS012345', NULL, '');"
           "INSERT INTO tClients (idClient, CliNom, CliPrenom, CliCP, CliVille) VALUES"
           " (417, 'Dupont', 'Jean-Pierre', '67200', 'Strasbourg')");
  office.Spool("VO00023074.spl", VehicleSale());
  office.Scan();

  ASSERT_EQ(office.host.errors, std::vector<std::string>());
  EXPECT_EQ(office.host.log,
            (std::vector<std::string>{office.host.directory + "/VO00023074.spl", "23074 - 1/0"}));

  const std::string title = "FACTURE N\xF8" "23074 du 14/03/24";
  const std::string memo =
      "    PEUGEOT   3008 GT     AB-123-CD  VF3MCYHZRLS012345 15/06/2021  GAZOLE      45120 "
      " -  -  - VENTE VEHICULE D'OCCASION - COMMANDE 8812                VENDEUR : M. KLEIN - " +
      title;
  const std::map<std::string, Cell> expected = {
      {"sFichier", "VO00023074.spl"},
      {"Site", "old"},
      {"DateDocument", "2024-03-14"},
      {"TypeDocument", "FACTURE"},
      {"nDocument", "23074"},
      {"TypeDoc", "1"},
      {"NumDoc", "23074"},
      {"NumDocExt", N},
      {"sClient", "M. DUPONT JEAN-PIERRE"},
      {"MLItems", N},
      {"MLExcludeSoc", N},
      {"TypeDMS", "2"},
      {"nOrdre", "8812"},
      {"sCategorie", "Vehicules"},
      {"sAtelier", N},
      {"email", N},
      {"nClient", "004512"},
      {"nPolice", N},
      {"nTVA", "FR45987654321"},
      {"sConseiller", N},
      {"sType", N},
      {"sMarque", "PEUGEOT"},
      {"sMoteur", N},
      {"MEC", N},
      {"DateEntree", N},
      {"sModele", "3008 GT"},
      {"sCNIT", N},
      {"sMemo", memo},
      {"sImmatriculation", "AB123CD"},
      {"sChassis", "VF3MCYHZRLS012345"},
      {"sCP", "67200"},
      {"sVille", "STRASBOURG"},
      {"sAdresse1", "14 RUE DU MOULIN"},
      {"sAdresse2", "BATIMENT C"},
      {"nTelephone1", N},
      {"nTelephone2", N},
      {"KMS", "45120"},
      {"HT", "15250"},
      {"TTC", "18300"},
      {"MtPrestations", "0"},
      {"MtPieces", "250"},
      {"MtRemises", "15000"},
      {"idClient", "417"},
      {"idVehVantel", "82"},
      {"vCheckImmat", "1"},
      {"vCheckChassis", "1"},
      {"vCheckIdentite", "1"},
      {"vCheckCPVille", "1"},
      {"vCheckTelDom", "0"},
      {"vCheckMobile", "0"},
      {"vCheckEmail", "0"},
  };
  ExpectOnlyRow(office, expected);
}

TEST_F(StorePipeline, KnownLayout1DocumentIsRewrittenButForDateTypeAndNumber) {
  Office office;
  office.InsertStoredRow("FA00000742.spl");
  office.db->Exec(
      "INSERT INTO tVehiclesVantel VALUES (1207, 88, 'AB123CD', 'vf1br1b0h12345678', '', NULL);"
      "INSERT INTO tClients VALUES (88, 'Martin', 'Jean', '49100', 'Angers', '02 41 11 22 33',"
      " '06 12 34 56 78', 'Jean.Martin@orange.fr', NULL, 'x', NULL)");
  office.Spool("FA00000742.spl",
               test::ReadFile(std::string(SPOOLSCAN_TEST_DATA) + "/layout1/facture-742.spl"));
  office.Scan();

  ASSERT_EQ(office.host.errors, std::vector<std::string>());
  EXPECT_EQ(office.host.log,
            (std::vector<std::string>{office.host.directory + "/FA00000742.spl", " 742 - 1/0"}));

  const std::map<std::string, Cell> expected = {
      {"sFichier", "FA00000742.spl"},
      {"Site", "old"},
      {"DateDocument", "2000-01-01"},
      {"TypeDocument", "old"},
      {"nDocument", "old"},
      {"TypeDoc", "1"},
      {"NumDoc", "742"},
      {"NumDocExt", "1"},
      {"sClient", "MONSIEUR JEAN MARTIN"},
      {"MLItems", N},
      {"MLExcludeSoc", N},
      {"TypeDMS", "1"},
      {"nOrdre", "58231"},
      {"sCategorie", "MECA"},
      {"sAtelier", "ANGERS"},
      {"email", "jean.martin@orange.fr"},
      {"nClient", "104233"},
      {"nPolice", "POL-778812"},
      {"nTVA", "FR12345678901"},
      {"sConseiller", "DUPONT PIERRE"},
      {"sType", "CLIO III"},
      {"sMarque", "RENAULT"},
      {"sMoteur", "K9K 1.5 DCI"},
      {"MEC", "2006-03-12"},
      {"DateEntree", "2009-03-12"},
      {"sModele", "CLIO III 1.5 DCI 85 EXPRESSION"},
      {"sCNIT", N},
      {"sMemo",
       "RENAULT CLIO III   VF1BR1B0H12345678   12/03/2006  K9K 1.5 DCI   AB-123-CD 12/03/09     "
       "87 450     VN"},
      {"sImmatriculation", "AB123CD"},
      {"sChassis", "VF1BR1B0H12345678"},
      {"sCP", "49100"},
      {"sVille", "ANGERS"},
      {"sAdresse1", "12 RUE DES LILAS"},
      {"sAdresse2", "RESIDENCE LES PINS"},
      {"nTelephone1", "02 41 11 22 33"},
      {"nTelephone2", "06 12 34 56 78"},
      {"KMS", N},  // printed with a blank inside
      {"HT", "95.75"},
      {"TTC", "114.52"},
      {"MtPrestations", "45"},
      {"MtPieces", "50.75"},
      {"MtRemises", "0"},
      {"idClient", "88"},
      {"idVehVantel", "1207"},
      {"vCheckImmat", "1"},
      {"vCheckChassis", "1"},
      {"vCheckIdentite", "1"},
      {"vCheckCPVille", "1"},
      {"vCheckTelDom", "1"},
      {"vCheckMobile", "3"},
      {"vCheckEmail", "2"},
  };
  ExpectOnlyRow(office, expected);
}

TEST_F(StorePipeline, ShortNamesAreNewOrEarlierPrints) {
  struct Case {
    const char* what;
    const char* stored;  // values of sFichier, DateDocument, Site, sAtelier; "" for none
    bool listed;
  };
  const std::vector<Case> cases = {
      {"an earlier print of the same document", "'23074.spl', '2024-03-14', 'TORVANE-OR', ''",
       false},
      {"printed again under a longer name", "'230745.spl', '2024-03-14', 'torvane-or', ''", false},
      {"another date", "'23074.spl', '2024-03-15', 'TORVANE-OR', ''", true},
      {"a stored workshop that is missing", "'23074.spl', '2024-03-14', 'TORVANE-OR', NULL", true},
      {"nothing stored", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Office office;
    if (*c.stored) {
      office.db->Exec(
          std::string("INSERT INTO SPL_DOCS (sFichier, DateDocument, Site, sAtelier) VALUES (") +
          c.stored + ")");
    }
    const auto before = office.Rows();
    office.Spool("NORD-2/23074.spl", VehicleSale());
    office.host.newDocuments = true;  // the report then fails: nobody answers
    office.Scan();

    EXPECT_EQ(office.host.errors, std::vector<std::string>());
    ASSERT_GE(office.host.log.size(), 1u);
    EXPECT_EQ(office.host.log[0], office.host.directory + "/NORD-2/23074.spl");
    if (c.listed) {
      EXPECT_EQ(office.host.log, (std::vector<std::string>{office.host.log[0], "23074 - 1/0"}));
    } else {
      EXPECT_EQ(office.host.log.size(), 1u);
    }
    // Nothing of a short-named document is written.
    EXPECT_EQ(office.Rows(), before);
  }
}

TEST_F(StorePipeline, DatabaseFaultEndsTheScanAtItsFile) {
  SetBusyTimeout(300);
  struct Case {
    const char* what;
    std::function<void(Database&)> spoil;
    bool holdWriteLock;
    bool notADatabase;
    bool listed;         // the fault comes after the document's log line
    bool rowsRemain;     // the rows can be read back
    std::string reason;  // the end of the dialog's message
  };
  const std::vector<Case> cases = {
      {"another process writes", nullptr, true, false, true, true, "\r\ndatabase is locked"},
      {"no SPL_DOCS table", [](Database& d) { d.Exec("DROP TABLE SPL_DOCS"); }, false, false,
       false, false, "no such table: SPL_DOCS"},
      {"no vehicle table", [](Database& d) { d.Exec("DROP TABLE tVehiclesVantel"); }, false,
       false, false, true, "no such table: tVehiclesVantel"},
      {"a column missing from the update",
       [](Database& d) { d.Exec("ALTER TABLE SPL_DOCS DROP COLUMN MtRemises"); }, false, false,
       true, true, "\r\nno such column: MtRemises"},
      {"not a database", nullptr, false, true, false, false, "\". file is not a database"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Office office;
    office.InsertStoredRow("VO00023074.spl");
    office.InsertStoredRow("VO00023075.spl");
    office.Spool("VO00023074.spl", VehicleSale());
    office.Spool("later/VO00023075.spl", VehicleSale());  // walked after the folder's files
    if (c.spoil) c.spoil(*office.db);
    const auto before = c.rowsRemain ? office.Rows() : std::vector<Row>();
    if (c.notADatabase) {
      office.db.reset();
      test::WriteFile(office.host.baseName, "Ceci n'est pas une base de donn\xE9" "es.\r\n");
    }
    std::optional<test::WriteLockHolder> other;
    if (c.holdWriteLock) other.emplace(office.host.baseName);

    office.Scan();

    other.reset();
    ASSERT_EQ(office.host.errors.size(), 1u);
    const std::string& message = office.host.errors[0];
    const std::string reason = c.notADatabase ? office.host.baseName + c.reason : c.reason;
    ASSERT_GE(message.size(), reason.size()) << message;
    EXPECT_EQ(message.substr(message.size() - reason.size()), reason) << message;
    std::vector<std::string> log = {office.host.directory + "/VO00023074.spl"};
    if (c.listed) log.push_back("23074 - 1/0");
    EXPECT_EQ(office.host.log, log) << "the later file is not walked";
    if (c.rowsRemain) {
      EXPECT_EQ(office.Rows(), before);
    }
  }
}

}  // namespace
}  // namespace scan
