// New documents handed to the web application by a whole scan: the walk,
// the pipeline, a real database and the test web server.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

#include "app/Scanner.h"
#include "common/Locations.h"
#include "support/Database.h"
#include "support/Files.h"
#include "support/HttpServer.h"
#include "support/TestHost.h"
#include "web/HttpClient.h"

namespace scan {
namespace {

using test::HttpServer;
using test::Reply;

constexpr char kParameters[] =
    "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
    "<document>\n"
    "<ListExcludeMailS></ListExcludeMailS>\n"
    "<ListMotrelSearchS><ListMotrelSearch><AbbrInfo>VID</AbbrInfo>"
    "<LibelleInfo>VIDANGE;moteur</LibelleInfo></ListMotrelSearch></ListMotrelSearchS>\n"
    "<ListCategorieS><ListCategorie><sCate>n.a.</sCate></ListCategorie>"
    "<ListCategorie><sCate>V\xE9hicules</sCate></ListCategorie></ListCategorieS>\n"
    "<ListAtelierS></ListAtelierS>\n"
    "<ListExcludeSocS><ListExcludeSoc><ExclSoc>SA</ExclSoc></ListExcludeSoc></ListExcludeSocS>\n"
    "</document>\n";

std::string Right(const std::string& left, const std::string& right) {
  std::string line = left;
  line.resize(40, ' ');
  return line + right;
}

// A printed document: a page header, the customer block in the right-hand
// column and a body, every line ended by CR LF.
std::string SpoolText(bool layout2) {
  std::vector<std::string> lines = {
      layout2 ? "KORMELT AUTOMOBILES  SIRET 123 456 789 00012  TVA FR00123456789"
              : "DREVIK AUTOMOBILES  12 RUE DE LA GARE  59000 LILLE",
      "TEL 03 20 00 00 00",
      Right(layout2 ? "998877 OR 4711 FACTURE 12345 05/03/2008" : "", "GARAGE DUPONT SA"),
      Right("", "12 RUE DES LILAS"),
      Right("", "BATIMENT B"),
      Right("", ""),
      Right("", "59000 LILLE"),
      "FACTURE N\xF8 12345 DU 05/03/2008",
      "NUMERO D'ORDRE : 4711",
      "NUMERO CLIENT  : 998877",
      "CONSEILLER SAV : MARTIN",
      "PAGE :  1",
      "RENAULT CLIO       VF1AAAAA123456789  01/02/2005  K9K          AB-123-CD 05/03/08  45000",
      "       CLIO III 1.5 DCI",
      "",
      "  REMPLACEMENT FILTRE A HUILE",
      "  CONTROLE DES NIVEAUX",
      "  VIDANGE moteur 5W30",  // line 31 of the page, once the work lines are in
      "TOTAL HT                100,00",
      "TOTAL TTC               119,60",
      "",
  };
  const auto at = std::find(lines.begin(), lines.end(), "  CONTROLE DES NIVEAUX");
  lines.insert(at, 13, "  MAIN D'OEUVRE");
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

class NewDocumentReport : public ::testing::Test {
 protected:
  NewDocumentReport() {
    test::WriteFile(ParametersFile(), kParameters);
    test::WriteFile(ResultsFile(), "previous");
    host_.directory = spool_;
    host_.baseName = db_.path();
    host_.host = server_.BaseAddress();
    host_.newDocuments = true;
  }

  // A spool file below the spool folder, modified on 5 March 2008 at 14:32:08.
  std::string AddSpoolFile(const std::string& relative, bool layout2 = false) {
    const std::string path = spool_ + "/" + relative;
    test::WriteFile(path, SpoolText(layout2));
    const std::time_t t = test::LocalTimeT(2008, 3, 5, 14, 32, 8);
    const timespec times[2] = {{t, 0}, {t, 0}};
    EXPECT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    return path;
  }

  std::string Report(const std::string& path, const std::string& name, const std::string& site) {
    return "/drevikBin/drevik.dll/ReportSPL?XMLC_OutputFormat=XML&sLocalFile=" + path +
           "&FileName=" + name + "&PrintDate=05/03/2008&PrintTime=14:32:08&Site=" + site;
  }

  std::vector<std::string> Targets() const {
    std::vector<std::string> targets;
    for (const auto& r : server_.Requests()) targets.push_back(r.target);
    return targets;
  }

  test::ScratchHome home_;
  const std::string spool_ = LocalRoot() + "/drevik/data/spool";
  test::Database db_{LocalRoot() + "/drevik/drevikline.db"};
  HttpServer server_;
  HttpClient http_;
  test::TestHost host_;
  Scanner scanner_{host_, http_};
};

TEST_F(NewDocumentReport, NewDocumentIsReportedWhenAskedFor) {
  const std::string path = AddSpoolFile("NORD-2/FACT012345.spl");
  server_.Queue(Reply::Text("<?xml version=\"1.0\" encoding=\"ISO-8859-15\"?><ok/>"));

  scanner_.BtnScanFilesClick();

  EXPECT_TRUE(host_.errors.empty());
  EXPECT_EQ(Targets(), std::vector<std::string>{Report(path, "FACT012345.spl", "..")});
  EXPECT_EQ(test::ReadFile(ResultsFile()), "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><ok/>");
  EXPECT_EQ(host_.status, "try");
  EXPECT_EQ(scanner_.DocumentsListed(), 1);
}

// The window is blocked while the request runs: the log is drawn first, so
// that it shows the file being reported.
TEST_F(NewDocumentReport, TheLogIsShownBeforeTheRequest) {
  const std::string path = AddSpoolFile("NORD-2/FACT000001.spl");
  scanner_.BtnScanFilesClick();
  EXPECT_EQ(host_.events, (std::vector<std::string>{"log " + path, "log  12345 - 1/0", "log shown",
                                                    "label try", "log shown"}));
}

TEST_F(NewDocumentReport, ShortNameIsReportedWithTheSiteOfItsFolder) {
  const std::string path = AddSpoolFile("nord-2/0412.spl");
  scanner_.BtnScanFilesClick();
  EXPECT_TRUE(host_.errors.empty());
  EXPECT_EQ(Targets(), std::vector<std::string>{Report(path, "0412.spl", "NORD")});
}

TEST_F(NewDocumentReport, Layout2DocumentIsReportedForItsSite) {
  const std::string path = AddSpoolFile("NORD-2/KORM012345.spl", true);
  scanner_.BtnScanFilesClick();
  EXPECT_TRUE(host_.errors.empty());
  EXPECT_EQ(Targets(), std::vector<std::string>{Report(path, "KORM012345.spl", "TORVANE-OR")});
}

TEST_F(NewDocumentReport, NewDocumentIsNotReportedWhenNotAskedFor) {
  AddSpoolFile("NORD-2/FACT012345.spl");
  host_.newDocuments = false;
  scanner_.BtnScanFilesClick();
  EXPECT_TRUE(host_.errors.empty());
  EXPECT_EQ(server_.RequestCount(), 0u);
  EXPECT_EQ(scanner_.FilesScanned(), 1);
  EXPECT_EQ(scanner_.DocumentsListed(), 0);
  EXPECT_EQ(test::ReadFile(ResultsFile()), "previous");
}

// The vehicle and client look-ups come before the check box is read: a
// missing loyalty table ends the scan also at a document that is dropped.
TEST_F(NewDocumentReport, NewDocumentNotAskedForIsStillLookedUp) {
  AddSpoolFile("NORD-2/FACT012345.spl");
  db_.Exec("DROP TABLE tVehiclesVantel");
  host_.newDocuments = false;
  scanner_.BtnScanFilesClick();
  EXPECT_EQ(host_.errors, std::vector<std::string>{"no such table: tVehiclesVantel"});
  EXPECT_EQ(server_.RequestCount(), 0u);
  EXPECT_EQ(scanner_.DocumentsListed(), 0);
}

TEST_F(NewDocumentReport, KnownDocumentIsNeverReported) {
  AddSpoolFile("NORD-2/FACT012345.spl");
  db_.Insert("SPL_DOCS", {{"sFichier", "FACT012345.spl"}});
  for (const bool wanted : {true, false}) {
    SCOPED_TRACE(wanted);
    host_.newDocuments = wanted;
    scanner_.BtnScanFilesClick();
    EXPECT_TRUE(host_.errors.empty());
    EXPECT_EQ(server_.RequestCount(), 0u);
  }
  EXPECT_EQ(scanner_.DocumentsListed(), 2);
  // The loyalty results reach the row.
  const auto rows = db_.Rows("SELECT MLItems, MLExcludeSoc FROM SPL_DOCS");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].at("MLItems"), "VID");
  EXPECT_EQ(rows[0].at("MLExcludeSoc"), "SA");
}

TEST_F(NewDocumentReport, FailedReportShowsInTheLabelAndTheScanGoesOn) {
  AddSpoolFile("NORD-2/FACT000001.spl");
  AddSpoolFile("NORD-2/FACT000002.spl");
  const struct {
    const char* name;
    Reply reply;
    std::string label;
  } cases[] = {
      {"not found", Reply::Text("", 404), "Exception : HTTP/1.1 404 Not Found"},
      {"a reply without end", Reply::Stream(Reply::kEndless),
       "Exception : R\xE9ponse trop volumineuse : plus de 16 Mo"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server_.ClearRequests();
    test::WriteFile(ResultsFile(), "previous");
    host_.status = "...";
    const long scanned = scanner_.FilesScanned(), listed = scanner_.DocumentsListed();
    server_.Queue(c.reply);
    std::vector<std::string> labels;  // as each file begins
    host_.onPendingMessages = [&] { labels.push_back(host_.status); };

    scanner_.BtnScanFilesClick();

    EXPECT_TRUE(host_.errors.empty());
    EXPECT_EQ(server_.RequestCount(), 2u);
    EXPECT_EQ(labels, (std::vector<std::string>{"...", c.label}));
    EXPECT_EQ(host_.status, "try");
    EXPECT_EQ(scanner_.FilesScanned(), scanned + 2);
    EXPECT_EQ(scanner_.DocumentsListed(), listed + 2);
    EXPECT_EQ(test::ReadFile(ResultsFile()), "<?xml version=\"1.0\"?><result>ok</result>");
  }
}

TEST_F(NewDocumentReport, UnreachableApplicationDoesNotStopTheScan) {
  const test::RefusingPort refusing;
  host_.host = refusing.BaseAddress();
  AddSpoolFile("NORD-2/FACT000001.spl");
  AddSpoolFile("SUD-1/FACT000002.spl");
  scanner_.BtnScanFilesClick();
  EXPECT_TRUE(host_.errors.empty());
  EXPECT_EQ(host_.status.rfind("Exception : ", 0), 0u) << host_.status;
  EXPECT_EQ(scanner_.FilesScanned(), 2);
  EXPECT_EQ(scanner_.DocumentsListed(), 2);
  EXPECT_EQ(test::ReadFile(ResultsFile()), "previous");
}

// libcurl refuses an address that holds a control byte: a new document
// named with a line feed or a tab reaches the application once, the byte
// percent-encoded.
TEST_F(NewDocumentReport, NamesWithControlCharactersAreReported) {
  AddSpoolFile("NORD-2/FACT\n12345.spl");
  AddSpoolFile("SUD-1/FACT\t12346.spl");

  scanner_.BtnScanFilesClick();

  EXPECT_TRUE(host_.errors.empty());
  EXPECT_EQ(host_.status, "try");
  std::vector<std::string> targets = Targets();
  std::sort(targets.begin(), targets.end());
  EXPECT_EQ(targets, (std::vector<std::string>{
                         Report(spool_ + "/NORD-2/FACT%0A12345.spl", "FACT%0A12345.spl", ".."),
                         Report(spool_ + "/SUD-1/FACT%0912346.spl", "FACT%0912346.spl", ".."),
                     }));
}

}  // namespace
}  // namespace scan
