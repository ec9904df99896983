// The whole road as the office travels it: the real window offscreen, the
// sample spool folder (tests/data/corpus) copied afresh, a database made
// from the shipped schema with the sample rows, and a live stand-in for the
// web application on 127.0.0.1. One click on the button; then every row the
// scan updated is compared column by column with what its document prints,
// the untouched rows with what they held, and the report requests, the
// results file, the log, the status label and both counters with what the
// walk must give. A second click with the box clear shows the counters going
// on and the log cleared.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <ctime>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/window/TForm1.h"
#include "common/Text.h"
#include "support/Database.h"
#include "support/Files.h"
#include "support/HttpServer.h"

namespace scan {
namespace {

namespace fs = std::filesystem;
using test::Cell;
using Columns = std::vector<std::pair<std::string, Cell>>;

const Cell N = std::nullopt;
const std::string kCorpus = std::string(SPOOLSCAN_TEST_DATA) + "/corpus";
const std::string kSign = "N\xF8";  // the printed number sign

// The vehicle lines as printed: layout "1" keeps the whole line as memo.
const std::string kVehicle742 =
    "RENAULT CLIO IV    VF15R4B0H51234567   14/02/2019  K9K608        AB-123-CD 12/03/24     45230";
const std::string kVehicle118 =
    "PEUGEOT 308 SW     VF7YYYYYYYY000002   03/07/2016  DV6FD         CD-456-EF M10RENVP012  98120";
const std::string kVehicle31 =
    "RENAULT MASTER     VF1ANNUL000000031   22/09/2020  M9R           EF-789-GH 04/03/24     12 450";
const std::string kVehicle57 =
    "DACIA SANDERO      VF1PROFORMA000057               H5H470        MN-901-OP              8740";
const std::string kVehicle743 =
    "RENAULT KANGOO     VF1DUPLI000000743   01/06/2018  K9K           GH-012-IJ 11/03/24     61200";
const std::string kVehicle801 =
    "RENAULT SCENIC     VF1MULTI000000801   19/11/2021  DV5RC         IJ-345-KL 26/03/24     023500";

// Layout "2" memos: the line read last, one " - " per line after the line
// below the type line, that line, and the title built from the references.
const std::string kMemo517 =
    "  PEUGEOT   3008 HDI    KL-678-MN  VF3L2TEST00000517    14/02/2019       38750"
    " -  -  - "
    "MARQUE    MODELE      IMMAT.     CHASSIS              1ERE MEC         KILOMETRES"
    " - FACTURE " + kSign + "240517 du 12/05/24";
const std::string kMemo233 = "VENDEUR" + std::string(27, ' ') + "LAMBERT SOPHIE" +
                             " -  -  -  -  -  - REPRISE VEHICULE D'OCCASION - AVOIR " + kSign +
                             "40233 du 05/06/24";

// Every column the update writes, for each known document. Layout "1"
// leaves DateDocument, TypeDocument and nDocument as stored.
const std::map<std::string, Columns> kUpdated = {
    {"FA24000742.spl",
     {{"TypeDoc", "1"}, {"NumDoc", "742"}, {"NumDocExt", "1"}, {"sClient", "M. DUPONT JEAN"},
      {"MLItems", "MEC;AM"}, {"MLExcludeSoc", N}, {"TypeDMS", "1"}, {"nOrdre", "0012345"},
      {"sCategorie", "APV"}, {"sAtelier", "MECANIQUE"}, {"email", "jean.dupont@orange.fr"},
      {"nClient", "004521"}, {"nPolice", N}, {"nTVA", "FR12345678901"},
      {"sConseiller", "MARTIN P."}, {"sType", "CLIO IV"}, {"sMarque", "RENAULT"},
      {"sMoteur", "K9K608"}, {"MEC", "2019-02-14"}, {"DateEntree", "2024-03-12"},
      {"sModele", "CLIO IV 1.5 DCI 90 ENERGY"}, {"sCNIT", N}, {"sMemo", kVehicle742},
      {"sImmatriculation", "AB123CD"}, {"sChassis", "VF15R4B0H51234567"}, {"sCP", "59000"},
      {"sVille", "LILLE"}, {"sAdresse1", "12 RUE DES LILAS"},
      {"sAdresse2", "RESIDENCE LES TILLEULS"}, {"nTelephone1", "03 20 11 22 33"},
      {"nTelephone2", "06 12 34 56 78"}, {"KMS", "45230"}, {"HT", "405.5"}, {"TTC", "486.6"},
      {"MtPrestations", "180"}, {"MtPieces", "245.5"}, {"MtRemises", "-20"},
      {"idClient", "417"}, {"idVehVantel", "82"}, {"vCheckImmat", "1"}, {"vCheckChassis", "1"},
      {"vCheckIdentite", "1"}, {"vCheckCPVille", "1"}, {"vCheckTelDom", "1"},
      {"vCheckMobile", "1"}, {"vCheckEmail", "1"}}},
    // A credit note printed with its minus signs, on behalf of another party.
    {"AV24000118.spl",
     {{"TypeDoc", "3"}, {"NumDoc", "118"}, {"NumDocExt", N}, {"sClient", "MME DURAND M."},
      {"MLItems", "AM"}, {"MLExcludeSoc", N}, {"TypeDMS", "1"}, {"nOrdre", "0012118"},
      {"sCategorie", "APV"}, {"sAtelier", "n.a."}, {"email", "marie.durand@gmail.com"},
      {"nClient", "004788"}, {"nPolice", N}, {"nTVA", N}, {"sConseiller", "MARTIN P."},
      {"sType", "308 SW"}, {"sMarque", "PEUGEOT"}, {"sMoteur", "DV6FD"}, {"MEC", "2016-07-03"},
      {"DateEntree", N}, {"sModele", "308 SW 1.6 BLUEHDI 120"}, {"sCNIT", "M10RENVP012"},
      {"sMemo", kVehicle118}, {"sImmatriculation", "CD456EF"},
      {"sChassis", "VF7YYYYYYYY000002"}, {"sCP", "59100"}, {"sVille", "ROUBAIX"},
      {"sAdresse1", "8 PLACE DE LA LIBERTE"}, {"sAdresse2", N}, {"nTelephone1", N},
      {"nTelephone2", "06 98 76 54 32"}, {"KMS", "98120"}, {"HT", "-142"}, {"TTC", "-170.4"},
      {"MtPrestations", N}, {"MtPieces", "-142"}, {"MtRemises", "0"}, {"idClient", "418"},
      {"idVehVantel", "90"}, {"vCheckImmat", "2"}, {"vCheckChassis", "2"},
      {"vCheckIdentite", "2"}, {"vCheckCPVille", "2"}, {"vCheckTelDom", "0"},
      {"vCheckMobile", "3"}, {"vCheckEmail", "2"}}},
    // A cancellation: printed positive, stored negative.
    {"AN24000031.spl",
     {{"TypeDoc", "2"}, {"NumDoc", "31"}, {"NumDocExt", "739"},
      {"sClient", "TRANSPORTS LEBLANC SARL"}, {"MLItems", "MEC"}, {"MLExcludeSoc", "SARL"},
      {"TypeDMS", "1"}, {"nOrdre", "0012031"}, {"sCategorie", "V\xE9hicules"},
      {"sAtelier", "n.a."}, {"email", N}, {"nClient", "003310"}, {"nPolice", N}, {"nTVA", N},
      {"sConseiller", "LEROY T."}, {"sType", "MASTER"}, {"sMarque", "RENAULT"},
      {"sMoteur", "M9R"}, {"MEC", "2020-09-22"}, {"DateEntree", "2024-03-04"},
      {"sModele", "MASTER FOURGON L2H2 2.3 DCI"}, {"sCNIT", N}, {"sMemo", kVehicle31},
      {"sImmatriculation", "EF789GH"}, {"sChassis", "VF1ANNUL000000031"}, {"sCP", "59300"},
      {"sVille", "VALENCIENNES"}, {"sAdresse1", "ZI DE PROUVY"}, {"sAdresse2", "BP 120"},
      {"nTelephone1", "03 27 00 11 22"}, {"nTelephone2", N}, {"KMS", N}, {"HT", "-107.4"},
      {"TTC", "-128.88"}, {"MtPrestations", "-60"}, {"MtPieces", "-52.4"}, {"MtRemises", "5"},
      {"idClient", "419"}, {"idVehVantel", "95"}, {"vCheckImmat", "3"}, {"vCheckChassis", "2"},
      {"vCheckIdentite", "2"}, {"vCheckCPVille", "1"}, {"vCheckTelDom", "1"},
      {"vCheckMobile", "0"}, {"vCheckEmail", "0"}}},
    // A pro-forma whose vehicle is not in the loyalty tables.
    {"PF24000057.spl",
     {{"TypeDoc", "7"}, {"NumDoc", "57"}, {"NumDocExt", N}, {"sClient", "MME MOREL CLAIRE"},
      {"MLItems", "PNEU;CT"}, {"MLExcludeSoc", N}, {"TypeDMS", "1"}, {"nOrdre", "0012399"},
      {"sCategorie", "APV"}, {"sAtelier", "CARROSSERIE"}, {"email", "claire.morel@free.fr"},
      {"nClient", "005120"}, {"nPolice", N}, {"nTVA", N}, {"sConseiller", "DURAND ALAIN"},
      {"sType", "SANDERO"}, {"sMarque", "DACIA"}, {"sMoteur", "H5H470"}, {"MEC", N},
      {"DateEntree", N}, {"sModele", "SANDERO STEPWAY TCE 90"}, {"sCNIT", N},
      {"sMemo", kVehicle57}, {"sImmatriculation", "MN901OP"},
      {"sChassis", "VF1PROFORMA000057"}, {"sCP", "59650"}, {"sVille", "VILLENEUVE D'ASCQ"},
      {"sAdresse1", "3 IMPASSE DU CHATEAU"}, {"sAdresse2", N},
      {"nTelephone1", "03 20 55 66 77"}, {"nTelephone2", "06 00 00 00 01"}, {"KMS", "8740"},
      {"HT", "599.9"}, {"TTC", "719.88"}, {"MtPrestations", "210"}, {"MtPieces", "389.9"},
      {"MtRemises", "0"}, {"idClient", "0"}, {"idVehVantel", "0"}, {"vCheckImmat", "0"},
      {"vCheckChassis", "0"}, {"vCheckIdentite", "0"}, {"vCheckCPVille", "0"},
      {"vCheckTelDom", "1"}, {"vCheckMobile", "0"}, {"vCheckEmail", "2"}}},
    // A duplicate: no sign rule, the dealer's own address dropped.
    {"DU24000743.spl",
     {{"TypeDoc", "21"}, {"NumDoc", "743"}, {"NumDocExt", N}, {"sClient", "M. PETIT ANDRE"},
      {"MLItems", N}, {"MLExcludeSoc", N}, {"TypeDMS", "1"}, {"nOrdre", "0012743"},
      {"sCategorie", "GAR"}, {"sAtelier", "MECANIQUE"}, {"email", N}, {"nClient", "006001"},
      {"nPolice", "GAR0743"}, {"nTVA", N}, {"sConseiller", "COLIN R."}, {"sType", "KANGOO"},
      {"sMarque", "RENAULT"}, {"sMoteur", "K9K"}, {"MEC", "2018-06-01"},
      {"DateEntree", "2024-03-11"}, {"sModele", "KANGOO EXPRESS 1.5 DCI 75"}, {"sCNIT", N},
      {"sMemo", kVehicle743}, {"sImmatriculation", "GH012IJ"},
      {"sChassis", "VF1DUPLI000000743"}, {"sCP", N}, {"sVille", "B-7500 TOURNAI"},
      {"sAdresse1", "45 RUE NATIONALE"}, {"sAdresse2", N}, {"nTelephone1", "00 32 69 22 33 44"},
      {"nTelephone2", N}, {"KMS", "61200"}, {"HT", "250"}, {"TTC", "300"},
      {"MtPrestations", "120"}, {"MtPieces", "131"}, {"MtRemises", N}, {"idClient", "0"},
      {"idVehVantel", "0"}, {"vCheckImmat", "1"}, {"vCheckChassis", "3"},
      {"vCheckIdentite", "0"}, {"vCheckCPVille", "0"}, {"vCheckTelDom", "0"},
      {"vCheckMobile", "0"}, {"vCheckEmail", "0"}}},
    // Two pages: vehicle and totals from the last one.
    {"FA24000801.spl",
     {{"TypeDoc", "1"}, {"NumDoc", "801"}, {"NumDocExt", "2"},
      {"sClient", "MME LEFEBVRE CATHERINE"}, {"MLItems", "MEC"}, {"MLExcludeSoc", N},
      {"TypeDMS", "1"}, {"nOrdre", "0012801"}, {"sCategorie", "APV"},
      {"sAtelier", "MECANIQUE"}, {"email", N}, {"nClient", "007801"}, {"nPolice", N},
      {"nTVA", N}, {"sConseiller", "LEROY T."}, {"sType", "SCENIC"}, {"sMarque", "RENAULT"},
      {"sMoteur", "DV5RC"}, {"MEC", "2021-11-19"}, {"DateEntree", "2024-03-26"},
      {"sModele", "SCENIC IV 1.7 BLUE DCI 120"}, {"sCNIT", N}, {"sMemo", kVehicle801},
      {"sImmatriculation", "IJ345KL"}, {"sChassis", "VF1MULTI000000801"}, {"sCP", "62000"},
      {"sVille", "ARRAS"}, {"sAdresse1", "27 RUE DE PARIS"}, {"sAdresse2", "APPARTEMENT 12"},
      {"nTelephone1", "03 21 00 11 22"}, {"nTelephone2", "06 11 22 33 44"}, {"KMS", "23500"},
      {"HT", "805.8"}, {"TTC", "966.96"}, {"MtPrestations", "250"}, {"MtPieces", "585.8"},
      {"MtRemises", "-30"}, {"idClient", "421"}, {"idVehVantel", "98"}, {"vCheckImmat", "0"},
      {"vCheckChassis", "2"}, {"vCheckIdentite", "1"}, {"vCheckCPVille", "1"},
      {"vCheckTelDom", "1"}, {"vCheckMobile", "2"}, {"vCheckEmail", "0"}}},
    // Layout "2": date, type and number rewritten.
    {"OR240517.spl",
     {{"DateDocument", "2024-05-12"}, {"TypeDocument", "FACTURE"}, {"nDocument", "240517"},
      {"TypeDoc", "1"}, {"NumDoc", "240517"}, {"NumDocExt", N}, {"sClient", "M. BERNARD LUC"},
      {"MLItems", N}, {"MLExcludeSoc", N}, {"TypeDMS", "2"}, {"nOrdre", "78901"},
      {"sCategorie", N}, {"sAtelier", N}, {"email", N}, {"nClient", "412345"},
      {"nPolice", N}, {"nTVA", "FR33812345678"}, {"sConseiller", N}, {"sType", N},
      {"sMarque", "PEUGEOT"}, {"sMoteur", N}, {"MEC", N}, {"DateEntree", N},
      {"sModele", "3008 HDI"}, {"sCNIT", N}, {"sMemo", kMemo517},
      {"sImmatriculation", "KL678MN"}, {"sChassis", "VF3L2TEST00000517"}, {"sCP", "62000"},
      {"sVille", "ARRAS"}, {"sAdresse1", "14 RUE PASTEUR"},
      {"sAdresse2", "LOTISSEMENT LES PRES"}, {"nTelephone1", N}, {"nTelephone2", N},
      {"KMS", "38750"}, {"HT", "572.5"}, {"TTC", "687"}, {"MtPrestations", "180"},
      {"MtPieces", "412.5"}, {"MtRemises", "-20"}, {"idClient", "422"},
      {"idVehVantel", "99"}, {"vCheckImmat", "1"}, {"vCheckChassis", "1"},
      {"vCheckIdentite", "1"}, {"vCheckCPVille", "1"}, {"vCheckTelDom", "0"},
      {"vCheckMobile", "0"}, {"vCheckEmail", "0"}}},
    // A vehicle buy-back credit note; the adviser line instead of a vehicle.
    {"VO240233.spl",
     {{"DateDocument", "2024-06-05"}, {"TypeDocument", "AVOIR"}, {"nDocument", "40233"},
      {"TypeDoc", "3"}, {"NumDoc", "40233"}, {"NumDocExt", N},
      {"sClient", "AUTO LOCATION NORD SA"}, {"MLItems", "CT"}, {"MLExcludeSoc", "SA"},
      {"TypeDMS", "2"}, {"nOrdre", "7895"}, {"sCategorie", "Vehicules"}, {"sAtelier", N},
      {"email", N}, {"nClient", "423456"}, {"nPolice", N}, {"nTVA", N},
      {"sConseiller", "LAMBERT SOPHIE"}, {"sType", N}, {"sMarque", N}, {"sMoteur", N},
      {"MEC", N}, {"DateEntree", N}, {"sModele", N}, {"sCNIT", N}, {"sMemo", kMemo233},
      {"sImmatriculation", N}, {"sChassis", N}, {"sCP", "59140"}, {"sVille", "DUNKERQUE"},
      {"sAdresse1", "RUE DU PORT FLUVIAL"}, {"sAdresse2", "ZONE PORTUAIRE"},
      {"nTelephone1", N}, {"nTelephone2", N}, {"KMS", N}, {"HT", "-8500"}, {"TTC", "-8500"},
      {"MtPrestations", N}, {"MtPieces", N}, {"MtRemises", N}, {"idClient", "0"},
      {"idVehVantel", "0"}, {"vCheckImmat", "0"}, {"vCheckChassis", "0"},
      {"vCheckIdentite", "0"}, {"vCheckCPVille", "0"}, {"vCheckTelDom", "0"},
      {"vCheckMobile", "0"}, {"vCheckEmail", "0"}}},
};

// The document line of each listed file (its number cut before any "/");
// files not named here end early and log only their path.
const std::map<std::string, std::string> kListedTitle = {
    {"FA24000742.spl", " 742"},  {"AV24000118.spl", " 118"},
    {"AN24000031.spl", " 31"},   {"PF24000057.spl", " 57"},
    {"DU24000743.spl", " 743"},  {"FA24000801.spl", " 801"},
    {"FA24000900.spl", " 900"},  {"TORVANE-OR/OR240517.spl", "240517"},
    {"TORVANE-OR/VO240233.spl", "40233"}, {"NORD-2/0413.spl", " 413"},
    {"PrintLogs/SUD-1/0415.spl", " 415"}, {"PrintLogs/SUD-1/0416.spl", "241190"},
};

// The new documents: the modification time given to the copy, the print
// date and time it is reported with (seconds to two), and the site.
struct NewDocument {
  std::string file;
  std::tm modified;
  std::string printDate, printTime, site;
};

std::tm At(int year, int month, int day, int hour, int minute, int second) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  t.tm_isdst = -1;
  return t;
}

const std::vector<NewDocument> kNew = {
    {"FA24000900.spl", At(2024, 3, 29, 17, 45, 10), "29/03/2024", "17:45:10", ".."},
    {"NORD-2/0413.spl", At(2024, 4, 3, 9, 12, 31), "03/04/2024", "09:12:30", "NORD"},
    {"PrintLogs/SUD-1/0415.spl", At(2024, 4, 5, 11, 0, 0), "05/04/2024", "11:00:00", "SUD"},
    {"PrintLogs/SUD-1/0416.spl", At(2024, 6, 20, 16, 20, 44), "20/06/2024", "16:20:44",
     "TORVANE-OR"},
};

// The spool files in the order the walk meets them: a folder's files as
// the file system lists them, then its sub-folders, not those whose name
// begins with a dot. Relative to the root.
void WalkOrder(const fs::path& root, const fs::path& rel, std::vector<std::string>& out) {
  std::vector<fs::path> folders;
  for (const fs::directory_entry& e : fs::directory_iterator(root / rel)) {
    const std::string name = e.path().filename().string();
    if (e.is_directory()) {
      if (name[0] != '.') folders.push_back(rel / name);
    } else if (e.path().extension() == ".spl") {
      out.push_back((rel / name).string());
    }
  }
  for (const fs::path& f : folders) WalkOrder(root, f, out);
}

std::string ReportTarget(const std::string& spool, const NewDocument& d) {
  const std::string name = fs::path(d.file).filename().string();
  return "/drevikBin/drevik.dll/ReportSPL?XMLC_OutputFormat=XML&sLocalFile=" + spool + "/" +
         d.file + "&FileName=" + name + "&PrintDate=" + d.printDate + "&PrintTime=" +
         d.printTime + "&Site=" + d.site;
}

std::string Reply(int n) {
  return "<?xml version=\"1.0\" encoding=\"ISO-8859-15\"?><Resultat><Demande>" +
         std::to_string(n) + "</Demande><Etat>OK</Etat></Resultat>";
}

// Records the text of any dialog the scan opens and closes it, so that a
// failure shows as a test failure instead of a window nobody closes.
class DialogCloser {
 public:
  DialogCloser() {
    timer_.setInterval(20);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        texts.push_back(box->text().toStdString());
        box->close();
      }
    });
    timer_.start();
  }
  std::vector<std::string> texts;

 private:
  QTimer timer_;
};

class EndToEnd : public testing::Test {
 protected:
  EndToEnd() {
    fs::create_directories(drevik + "/data");
    fs::copy(kCorpus + "/spool", spool, fs::copy_options::recursive);
    for (const NewDocument& d : kNew) {
      std::tm t = d.modified;
      const timespec times[2] = {{std::mktime(&t), 0}, {std::mktime(&t), 0}};
      utimensat(AT_FDCWD, (spool + "/" + d.file).c_str(), times, 0);
    }
    fs::copy_file(kCorpus + "/MotrelParams.xml", home.ParametersFile());
    db.Exec(test::ReadFile(kCorpus + "/demo.sql"));
    for (int n = 1; n <= static_cast<int>(kNew.size()); ++n) server.Queue(test::Reply::Text(Reply(n)));

    form.show();
    QApplication::processEvents();
    form.edtDirectory->setText(QString::fromStdString(spool));
    form.edtBaseName->setText(QString::fromStdString(db.path()));
    form.edtHost->setText(QString::fromStdString(server.BaseAddress()));
  }

  std::map<std::string, test::Row> RowsByFile() {
    std::map<std::string, test::Row> rows;
    for (test::Row& r : db.Rows("SELECT * FROM SPL_DOCS")) rows[*r.at("sFichier")] = r;
    return rows;
  }

  // The log a scan must write: every path, and the listed documents with
  // the running counts.
  std::vector<std::string> ExpectedLog(bool newWanted, long& listed, long& scanned) {
    std::vector<std::string> files, lines;
    WalkOrder(spool, "", files);
    std::set<std::string> newFiles;
    for (const NewDocument& d : kNew) newFiles.insert(d.file);
    for (const std::string& f : files) {
      lines.push_back(spool + "/" + f);
      const auto title = kListedTitle.find(f);
      if (title != kListedTitle.end() && (newWanted || !newFiles.count(f))) {
        lines.push_back(title->second + " - " + std::to_string(++listed) + "/" +
                        std::to_string(scanned));
      }
      ++scanned;
    }
    return lines;
  }

  std::vector<std::string> Log() const {
    std::vector<std::string> lines;
    for (const QString& l : form.MemoSpl->toPlainText().split('\n')) {
      lines.push_back(Cp1252FromUtf8(l.toStdString()));
    }
    return lines;
  }

  // Every row: the updated ones hold what their documents say in every
  // column of the update and what they held in the others; the rest are
  // as they were.
  void ExpectRows(const std::map<std::string, test::Row>& before) {
    const auto after = RowsByFile();
    ASSERT_EQ(after.size(), before.size());
    for (const auto& [file, row] : after) {
      SCOPED_TRACE(file);
      test::Row expected = before.at(file);
      const auto updated = kUpdated.find(file);
      if (updated != kUpdated.end()) {
        const bool layout2 = file.rfind("OR", 0) == 0 || file.rfind("VO", 0) == 0;
        EXPECT_EQ(updated->second.size(), layout2 ? 49u : 46u);
        for (const auto& [column, value] : updated->second) {
          ASSERT_TRUE(expected.count(column)) << column;
          expected[column] = value;
        }
      }
      for (const auto& [column, value] : expected) {
        EXPECT_EQ(row.at(column), value) << "column " << column;
      }
    }
  }

  test::ScratchHome home;
  std::string drevik = home.home() + "/projects/drevik";
  std::string spool = drevik + "/data/spool";
  test::Database db{drevik + "/drevikline.db"};
  test::HttpServer server;
  TForm1 form;
};

TEST_F(EndToEnd, OneClickThenAnotherWithTheBoxClear) {
  const auto before = RowsByFile();
  DialogCloser dialogs;

  // The first scan takes new documents too.
  form.checkboxNew->setChecked(true);
  form.BtnScanFiles->click();

  EXPECT_EQ(dialogs.texts, std::vector<std::string>{});
  long listed = 0, scanned = 0;
  EXPECT_EQ(Log(), ExpectedLog(true, listed, scanned));
  EXPECT_EQ(form.Driver().FilesScanned(), 18);
  EXPECT_EQ(form.Driver().DocumentsListed(), 12);
  EXPECT_EQ(form.Driver().FilesScanned(), scanned);
  EXPECT_EQ(form.Driver().DocumentsListed(), listed);
  EXPECT_EQ(form.LbInfoIDHttp->text().toStdString(), "try");

  // Only the new documents are reported, in the order the walk met them.
  std::vector<std::string> files, expectedTargets, targets;
  WalkOrder(spool, "", files);
  for (const std::string& f : files) {
    for (const NewDocument& d : kNew) {
      if (d.file == f) expectedTargets.push_back(ReportTarget(spool, d));
    }
  }
  for (const test::RecordedRequest& r : server.Requests()) {
    EXPECT_EQ(r.method, "GET");
    targets.push_back(r.target);
  }
  EXPECT_EQ(targets, expectedTargets);

  // The last reply, naming ISO-8859-1.
  std::string last = Reply(4);
  last.replace(last.find("8859-15"), 7, "8859-1");
  EXPECT_EQ(test::ReadFile(drevik + "/MotrelResults.xml"), last);

  ExpectRows(before);

  // The second scan: the box clear, so new documents end at the gate.
  server.ClearRequests();
  form.checkboxNew->setChecked(false);
  form.BtnScanFiles->click();

  EXPECT_EQ(dialogs.texts, std::vector<std::string>{});
  EXPECT_EQ(Log(), ExpectedLog(false, listed, scanned));
  EXPECT_EQ(form.Driver().FilesScanned(), 36);
  EXPECT_EQ(form.Driver().DocumentsListed(), 20);
  EXPECT_EQ(server.RequestCount(), 0u);
  EXPECT_EQ(form.LbInfoIDHttp->text().toStdString(), "try");
  EXPECT_EQ(test::ReadFile(drevik + "/MotrelResults.xml"), last);
  ExpectRows(before);
}

}  // namespace
}  // namespace scan

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
