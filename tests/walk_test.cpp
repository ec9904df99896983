#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/Scanner.h"
#include "common/Locations.h"
#include "common/Text.h"
#include "support/Database.h"
#include "support/Files.h"
#include "support/HttpServer.h"
#include "support/TestHost.h"
#include "web/HttpClient.h"

namespace scan {
namespace {

namespace fs = std::filesystem;
using test::FileWriter;
using test::TempDir;
using test::WriteFile;
using Lines = std::vector<std::string>;

// A spool file the pipeline drops at once: it has no header end.
const char kNoHeaderEnd[] = "NO HEADER END\r\nJUST TEXT\r\n";

std::string OpenMessage(const std::string& path, int error) {
  return "Impossible d'ouvrir le fichier \"" + path + "\". " + std::strerror(error);
}

// The names of a folder's entries in the order the file system lists them.
Lines Listed(const std::string& folder, bool folders) {
  Lines names;
  for (const fs::directory_entry& e : fs::directory_iterator(folder))
    if (e.is_directory() == folders) names.push_back(e.path().filename().string());
  return names;
}

// Paths of the .spl files of a folder (written, as here, in lower case) in
// the file system's order.
Lines SpoolFilesListed(const std::string& folder) {
  Lines paths;
  for (const std::string& name : Listed(folder, false))
    if (name.size() > 4 && name.substr(name.size() - 4) == ".spl")
      paths.push_back(folder + "/" + name);
  return paths;
}

Lines Concat(std::initializer_list<Lines> parts) {
  Lines all;
  for (const Lines& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

class Walk : public testing::Test {
 protected:
  Walk() {
    db = home.home() + "/projects/drevik/drevikline.db";
    WriteFile(db, "");
    host.directory = root.path();
    host.baseName = db;
  }

  std::string Spool(const std::string& relative, const std::string& bytes = kNoHeaderEnd) {
    WriteFile(root / relative, bytes);
    return root / relative;
  }

  test::ScratchHome home;
  TempDir root;
  std::string db;
  test::TestHost host;
  HttpClient http;
  Scanner scanner{host, http};
};

TEST_F(Walk, FilesFirstThenSubFoldersDepthFirst) {
  Spool("b.spl");
  Spool("A.SPL");            // upper-case extension
  Spool(".dot.spl");         // dot files are processed
  Spool("caf\xC3\xA9.spl");  // logged in 8-bit text
  Spool("notes.txt");
  Spool("b.spl.bak");
  Spool("b.splx");
  Spool("S1/c.spl");
  Spool("S1/deeper/d.spl");
  Spool("S1/deeper/.cache/skipped.spl");  // a dot folder at any depth
  Spool(".old/skipped.spl");
  Spool("S2/.hid/skipped.spl");
  Spool("x.spl/g.spl");  // a folder named like a spool file
  fs::create_directories(root / "Empty");

  Lines rootFiles;
  for (const std::string& name : Listed(root.path(), false)) {
    if (name == "b.spl" || name == "A.SPL" || name == ".dot.spl") rootFiles.push_back(root / name);
    if (name == "caf\xC3\xA9.spl") rootFiles.push_back(root / "caf\xE9.spl");
  }
  ASSERT_EQ(rootFiles.size(), 4u);
  Lines expected = rootFiles;
  for (const std::string& name : Listed(root.path(), true)) {
    if (name == "S1") expected = Concat({expected, {root / "S1/c.spl", root / "S1/deeper/d.spl"}});
    if (name == "x.spl") expected.push_back(root / "x.spl/g.spl");
  }

  scanner.BtnScanFilesClick();
  EXPECT_EQ(host.log, expected);
  EXPECT_EQ(scanner.FilesScanned(), 7);
  EXPECT_EQ(scanner.DocumentsListed(), 0);
  EXPECT_TRUE(host.errors.empty());
}

TEST_F(Walk, ASeparatorIsAddedOnlyWhenMissing) {
  Spool("a.spl");
  Spool("S/b.spl");
  for (const std::string& typed : {root.path(), root.path() + "/"}) {
    SCOPED_TRACE(typed);
    host.directory = typed;
    scanner.BtnScanFilesClick();
    EXPECT_EQ(host.log, (Lines{root / "a.spl", root / "S/b.spl"}));
  }
}

TEST_F(Walk, CountersGoOnAcrossScansAndEachScanClearsTheLog) {
  Spool("a.spl");
  Spool("b.spl");
  const Lines first = SpoolFilesListed(root.path());
  scanner.BtnScanFilesClick();
  EXPECT_EQ(host.log, first);
  EXPECT_EQ(scanner.FilesScanned(), 2);

  Spool("c.spl");
  scanner.BtnScanFilesClick();
  EXPECT_EQ(host.log, SpoolFilesListed(root.path()));
  EXPECT_EQ(scanner.FilesScanned(), 5);
  EXPECT_EQ(scanner.DocumentsListed(), 0);
}

TEST_F(Walk, AClickWithoutBothPathsDoesNothing) {
  Spool("a.spl");
  fs::create_directories(root / "folder.db");
  struct Case {
    std::string name, directory, baseName;
  };
  const std::vector<Case> cases = {
      {"missing spool folder", root / "missing", db},
      {"spool folder naming a file", root / "a.spl", db},
      {"empty spool folder field", "", db},
      {"database path naming a folder", root.path(), root / "folder.db"},
      {"missing database", root.path(), root / "missing.db"},
      {"empty database field", root.path(), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host.directory = c.directory;
    host.baseName = c.baseName;
    scanner.BtnScanFilesClick();
    EXPECT_EQ(host.log, Lines{"MemoSpl"});
    EXPECT_EQ(scanner.FilesScanned(), 0);
    EXPECT_TRUE(host.errors.empty());
  }

  // After a scan, such a click leaves that scan's log as it is.
  host.directory = root.path();
  host.baseName = db;
  scanner.BtnScanFilesClick();
  host.directory = root / "missing";
  scanner.BtnScanFilesClick();
  EXPECT_EQ(host.log, Lines{root / "a.spl"});
}

TEST_F(Walk, AFileHeldOpenForWritingEndsTheScan) {
  Spool("a.spl");
  Spool("b.spl");
  Spool("c.spl");
  Spool("S/d.spl");
  const Lines files = SpoolFilesListed(root.path());
  for (bool inChild : {false, true}) {
    SCOPED_TRACE(inChild ? "held by another process" : "held by this process");
    const long before = scanner.FilesScanned();
    {
      FileWriter writer(files[1], inChild);
      scanner.BtnScanFilesClick();
    }
    // The scan ends at the held file: the files after it and the sub-folder
    // are not walked, and the held file is not counted.
    EXPECT_EQ(host.log, (Lines{files[0], files[1]}));
    EXPECT_EQ(host.errors, Lines{OpenMessage(files[1], EAGAIN)});
    EXPECT_EQ(scanner.FilesScanned(), before + 1);
    host.errors.clear();
  }

  // Released, the next click walks everything.
  scanner.BtnScanFilesClick();
  EXPECT_EQ(host.log, Concat({files, {root / "S/d.spl"}}));
  EXPECT_TRUE(host.errors.empty());
}

TEST_F(Walk, AFileRemovedSinceTheListingEndsTheScan) {
  Spool("a.spl");
  Spool("b.spl");
  host.onPendingMessages = [&] {
    std::error_code ec;
    fs::remove(root / "a.spl", ec);
    fs::remove(root / "b.spl", ec);
  };
  scanner.BtnScanFilesClick();
  ASSERT_EQ(host.log.size(), 1u);
  EXPECT_EQ(host.errors, Lines{OpenMessage(host.log[0], ENOENT)});
  EXPECT_EQ(scanner.FilesScanned(), 0);
}

// The dialog's text (UTF-8) for an entry whose name the code page cannot
// write: it names the entry as it stands on disk.
std::string UnwritableMessage(const char* kind, const std::string& utf8Path) {
  return std::string("Impossible d'ouvrir le ") + kind + " \"" + utf8Path +
         "\". Son nom ne peut pas s'\xC3\xA9" "crire dans la page de codes Windows-1252.";
}

// "\xCE\xA9" is an omega, which Windows-1252 lacks and would write as "?".
TEST_F(Walk, ANameWithNo8BitFormStandsForNoOtherEntry) {
  Spool("?collide-0001.spl");
  Spool("\xCE\xA9" "collide-0001.spl");
  const Lines order = Listed(root.path(), false);
  const bool questionMarkFirst = order.front() == "?collide-0001.spl";

  scanner.BtnScanFilesClick();
  // The "?" file is read once at most: only when it is listed first.
  EXPECT_EQ(host.errors,
            Lines{UnwritableMessage("fichier", root / "\xCE\xA9" "collide-0001.spl")});
  EXPECT_EQ(host.log, questionMarkFirst ? Lines{root / "?collide-0001.spl"} : Lines{});
  EXPECT_EQ(scanner.FilesScanned(), questionMarkFirst ? 1 : 0);
}

TEST_F(Walk, AnEntryWithNo8BitFormEndsTheScanWhenReached) {
  struct Case {
    const char* name;
    std::string entry;  // created under the root, holding a spool file when a folder
    bool folder;
  };
  const std::vector<Case> cases = {
      {"a folder with an omega", "\xCE\xA9-site-2", true},
      {"a file with a Cyrillic letter", "\xD0\xB6.spl", false},
      {"a file named in Latin-1 bytes, no UTF-8", "\xE9t\xE9.spl", false},
      {"a folder named in Latin-1 bytes", "caf\xE9", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir spool;
    host.directory = spool.path();
    host.errors.clear();
    WriteFile(spool / "ok.spl", kNoHeaderEnd);
    WriteFile(spool / "notes-\xCE\xA9.txt", kNoHeaderEnd);  // no spool file: not reached
    WriteFile(spool / (c.folder ? c.entry + "/a.spl" : c.entry), kNoHeaderEnd);
    const long before = scanner.FilesScanned();

    scanner.BtnScanFilesClick();
    EXPECT_EQ(host.errors, Lines{UnwritableMessage(c.folder ? "dossier" : "fichier",
                                                   spool / c.entry)});
    if (c.folder) {
      EXPECT_EQ(host.log, Lines{spool / "ok.spl"});  // the folder's files are not seen
    } else {
      EXPECT_TRUE(host.log.empty() || host.log == Lines{spool / "ok.spl"});
    }
    EXPECT_EQ(scanner.FilesScanned(), before + static_cast<long>(host.log.size()));
  }
}

// Gives a file a modification time, so that its report request is known.
void Touch(const std::string& path, std::time_t when) {
  const timespec times[2] = {{when, 0}, {when, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// The log's lines that name a spool file, leaving out the listed lines.
Lines PathLines(const Lines& log, const std::string& root) {
  Lines paths;
  for (const std::string& line : log)
    if (line.rfind(root + "/", 0) == 0) paths.push_back(line);
  return paths;
}

Lines Targets(const test::HttpServer& server) {
  Lines targets;
  for (const test::RecordedRequest& r : server.Requests()) targets.push_back(r.target);
  return targets;
}

// Adds links in folder to target, named first and then l0, l1 ... until the
// listing has one before the entry named real and one after it.
void LinkOnBothSides(const std::string& folder, const std::string& target, const std::string& real,
                     std::initializer_list<const char*> first) {
  auto covered = [&] {
    bool before = false, after = false, seen = false;
    for (const std::string& name : Listed(folder, true)) {
      char buf[4096];
      const ssize_t n = readlink((folder + "/" + name).c_str(), buf, sizeof buf);
      if (name == real) seen = true;
      if (n > 0 && std::string(buf, static_cast<size_t>(n)) == target)
        (seen ? after : before) = true;
    }
    return before && after;
  };
  for (const char* name : first)
    ASSERT_EQ(symlink(target.c_str(), (folder + "/" + name).c_str()), 0);
  for (int i = 0; !covered(); ++i) {
    ASSERT_LT(i, 200) << "no listing order puts a link on both sides";
    const std::string name = folder + "/l" + std::to_string(i);
    ASSERT_EQ(symlink(target.c_str(), name.c_str()), 0);
  }
}

// A path typed with a character the code page lacks names no entry: the
// click ends with the dialog naming the text as typed and walks nothing,
// not even the entry whose name holds "?" in its place.
TEST_F(Walk, APathTypedWithACharacterTheCodePageLacks) {
  Spool("?/a.spl");
  WriteFile(root / "?.db", "");
  const std::string omega = "\xCE\xA9";
  struct Case {
    const char* name;
    std::string directory, baseName;  // as typed, UTF-8
    std::string message;
  };
  const std::string cannot =
      "\". Son nom ne peut pas s'\xC3\xA9"
      "crire dans la page de codes Windows-1252.";
  const std::vector<Case> cases = {
      {"a spool folder standing for the \"?\" folder", root / omega, db,
       "Impossible d'ouvrir le dossier \"" + (root / omega) + cannot},
      {"a spool folder of no entry", root / (omega + "-none"), db,
       "Impossible d'ouvrir le dossier \"" + (root / (omega + "-none")) + cannot},
      {"a database standing for \"?.db\"", root.path(), root / (omega + ".db"),
       "Impossible d'ouvrir la base de donn\xC3\xA9"
       "es \"" +
           (root / (omega + ".db")) + cannot},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host.typedDirectory = c.directory;
    host.directory = Cp1252FromUtf8(c.directory);
    host.typedBaseName = c.baseName;
    host.baseName = Cp1252FromUtf8(c.baseName);
    host.errors.clear();
    scanner.BtnScanFilesClick();
    EXPECT_EQ(host.errors, Lines{c.message});
    EXPECT_EQ(host.log, Lines{"MemoSpl"});
    EXPECT_EQ(scanner.FilesScanned(), 0);
  }
}

// A folder reached through a link to a folder of the walk's own, or a loop,
// is not walked there: the folder is walked once, by its own path. A link
// to a folder outside the root is followed.
TEST_F(Walk, AFolderIsWalkedByItsOwnPathNotThroughALink) {
  WriteFile(ParametersFile(), "<?xml version=\"1.0\"?>\n<document/>\n");
  test::Database database(db);
  database.Exec("INSERT INTO SPL_DOCS (sFichier) VALUES ('VO00023075.spl');"
                "CREATE TABLE Rewrites (sFichier TEXT);"
                "CREATE TRIGGER Rewritten AFTER UPDATE ON SPL_DOCS BEGIN "
                "INSERT INTO Rewrites VALUES (new.sFichier); END;");
  const std::string sale =
      test::ReadFile(std::string(SPOOLSCAN_TEST_DATA) + "/layout2/facture_vo.spl");
  Touch(Spool("sub/VO00023074.spl", sale), test::LocalTimeT(2024, 5, 6, 7, 8, 11));  // new
  Spool("sub/VO00023075.spl", sale);                                                 // known
  TempDir elsewhere;
  WriteFile(elsewhere / "site.spl", kNoHeaderEnd);
  ASSERT_EQ(symlink("../sub", (root / "sub/loop").c_str()), 0);
  ASSERT_EQ(symlink("..", (root / "sub/up").c_str()), 0);  // back to the root
  LinkOnBothSides(root.path(), root / "sub", "sub", {"a-link", "zz-link"});
  ASSERT_EQ(symlink(elsewhere.path().c_str(), (root / "linked-site").c_str()), 0);
  test::HttpServer server;
  host.host = server.BaseAddress();
  host.newDocuments = true;
  // A client of its own, gone before the server, which would otherwise wait
  // for its kept-alive connection.
  HttpClient client;
  Scanner scanner{host, client};

  scanner.BtnScanFilesClick();
  ASSERT_TRUE(host.errors.empty()) << host.errors.front();

  // The root's entries in the order listed: the sub-folder's files with
  // their listed lines, the outside folder's through its link, and nothing
  // through the links to the sub-folder.
  Lines expected;
  long listed = 0, files = 0;
  for (const std::string& entry : Listed(root.path(), true)) {
    if (entry == "sub") {
      for (const std::string& path : SpoolFilesListed(root / "sub")) {
        expected.push_back(path);
        expected.push_back("23074 - " + std::to_string(++listed) + "/" + std::to_string(files++));
      }
    } else if (entry == "linked-site") {
      expected.push_back(root / "linked-site/site.spl");
      ++files;
    }
  }
  EXPECT_EQ(host.log, expected);
  EXPECT_EQ(scanner.FilesScanned(), 3);
  EXPECT_EQ(Targets(server),
            Lines{"/drevikBin/drevik.dll/ReportSPL?XMLC_OutputFormat=XML&sLocalFile=" +
                  (root / "sub/VO00023074.spl") +
                  "&FileName=VO00023074.spl&PrintDate=06/05/2024&PrintTime=07:08:10"
                  "&Site=TORVANE-OR"});
  EXPECT_EQ(database.Scalar("SELECT group_concat(sFichier) FROM Rewrites"),
            test::Cell("VO00023075.spl"));
}

const std::string kCorpus = std::string(SPOOLSCAN_TEST_DATA) + "/corpus";
const std::string kReport = "/drevikBin/drevik.dll/ReportSPL?XMLC_OutputFormat=XML&sLocalFile=";

// The sample spool folder with its database rows and parameter document,
// new documents asked for, and a live web stand-in: the report requests
// tell under which path and site each new document was taken.
struct Sample {
  Sample() {
    fs::create_directories(spool);
    fs::copy(kCorpus + "/spool", spool, fs::copy_options::recursive);
    fs::copy_file(kCorpus + "/MotrelParams.xml", ParametersFile());
    db.Exec(test::ReadFile(kCorpus + "/demo.sql"));
    host.directory = spool;
    host.baseName = db.path();
    host.host = server.BaseAddress();
    host.newDocuments = true;
  }

  void Click() {
    server.ClearRequests();
    scanner.BtnScanFilesClick();
    ASSERT_TRUE(host.errors.empty()) << host.errors.front();
  }

  // The first folder below the spool root of a path line or a request, or
  // "" for one in the root itself.
  std::string TopFolder(const std::string& line) const {
    const size_t start = line.find(spool + "/");
    const size_t end =
        start == std::string::npos ? start : line.find('/', start + spool.size() + 1);
    const size_t field = line.find('&', start);
    if (start == std::string::npos || end == std::string::npos || end > field) return "";
    return line.substr(start + spool.size() + 1, end - start - spool.size() - 1);
  }

  // What a walk of the root gives when the lines of each real folder are
  // those of the walk before links were added, and the followed links give
  // theirs: the root's own lines, then each sub-folder's in the order listed.
  Lines InWalkOrder(const Lines& before, const std::map<std::string, Lines>& followed) const {
    Lines expected;
    for (const std::string& line : before)
      if (TopFolder(line).empty()) expected.push_back(line);
    for (const std::string& entry : Listed(spool, true)) {
      const auto link = followed.find(entry);
      if (link != followed.end()) {
        expected.insert(expected.end(), link->second.begin(), link->second.end());
        continue;
      }
      for (const std::string& line : before)
        if (TopFolder(line) == entry) expected.push_back(line);
    }
    return expected;
  }

  test::ScratchHome home;
  std::string spool = LocalRoot() + "/drevik/data/spool";
  test::Database db{LocalRoot() + "/drevik/drevikline.db"};
  test::HttpServer server;
  test::TestHost host;
  HttpClient http;  // gone before the server, which waits for its connection
  Scanner scanner{host, http};
};

class SampleWalk : public testing::Test, public Sample {};

// Links to the sample folder's own folders, listed before and after them,
// and a loop change no report: the same requests, with the same paths and
// sites, plus one for a document outside the root reached through its link.
TEST_F(SampleWalk, LinksToItsOwnFoldersChangeNoReport) {
  Touch(spool + "/NORD-2/0413.spl", test::LocalTimeT(2024, 4, 3, 9, 12, 31));
  Click();
  const Lines requests = Targets(server);
  const Lines paths = PathLines(host.log, spool);
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_EQ(std::count(requests.begin(), requests.end(),
                       kReport + spool +
                           "/NORD-2/0413.spl&FileName=0413.spl&PrintDate=03/04/2024"
                           "&PrintTime=09:12:30&Site=NORD"),
            1);

  TempDir outside;
  WriteFile(outside / "0417.spl", test::ReadFile(spool + "/NORD-2/0413.spl"));
  Touch(outside / "0417.spl", test::LocalTimeT(2024, 4, 8, 10, 20, 30));
  LinkOnBothSides(spool, spool + "/NORD-2", "NORD-2",
                  {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "zz"});
  ASSERT_EQ(symlink((spool + "/PrintLogs/SUD-1").c_str(), (spool + "/sud").c_str()), 0);
  ASSERT_EQ(symlink("..", (spool + "/NORD-2/loop").c_str()), 0);
  ASSERT_EQ(symlink((spool + "/.old").c_str(), (spool + "/old").c_str()), 0);
  ASSERT_EQ(symlink(outside.path().c_str(), (spool + "/ext-site").c_str()), 0);
  ASSERT_EQ(symlink(".", (outside / "again").c_str()), 0);  // a loop outside the root
  Click();

  const std::string outsideRequest = kReport + spool +
                                     "/ext-site/0417.spl&FileName=0417.spl&PrintDate=08/04/2024"
                                     "&PrintTime=10:20:30&Site=EXT";
  EXPECT_EQ(Targets(server), InWalkOrder(requests, {{"ext-site", {outsideRequest}}}));
  // A folder under a "." folder is walked through its link, once.
  EXPECT_EQ(PathLines(host.log, spool),
            InWalkOrder(paths, {{"ext-site", {spool + "/ext-site/0417.spl"}},
                                {"old", {spool + "/old/FA24000742.spl"}}}));
}

std::string FolderMessage(const std::string& folder, int error) {
  return "Impossible d'ouvrir le dossier \"" + folder + "\". " + std::strerror(error);
}

// A folder that exists but cannot be listed ends the scan there, naming
// it, as a file that cannot be opened does: the rows of the documents
// walked before it keep their updates, and those inside it stay as they
// were.
TEST(UnlistableFolder, EndsTheScanNamingTheFolder) {
  const std::string name(31, 'd');
  struct Case {
    const char* name;
    // Makes the folder; gives the folder the dialog names and the known
    // document inside it.
    std::function<std::pair<std::string, std::string>(Sample&)> make;
    int error;
  };
  const std::vector<Case> cases = {
      {"a sub-folder the user may not list",
       [](Sample& s) {
         chmod((s.spool + "/TORVANE-OR").c_str(), 0);
         return std::make_pair(s.spool + "/TORVANE-OR", std::string("OR240517.spl"));
       },
       EACCES},
      {"the spool folder itself",
       [](Sample& s) {
         chmod(s.spool.c_str(), 0);
         return std::make_pair(s.spool, std::string("FA24000742.spl"));
       },
       EACCES},
      {"a folder whose path is past the system's limit",
       [&name](Sample& s) {
         s.db.Exec("INSERT INTO SPL_DOCS (sFichier, sClient) VALUES ('DEEP000742.spl', 'DEEP')");
         test::MakeDeepFolders(s.spool, name, 130, "DEEP000742.spl",
                               test::ReadFile(s.spool + "/FA24000742.spl"));
         // The first folder that a path with its final separator cannot name.
         std::string folder = s.spool;
         while (folder.size() + 1 < PATH_MAX) folder += "/" + name;
         return std::make_pair(folder, std::string("DEEP000742.spl"));
       },
       ENAMETOOLONG},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Sample s;
    const auto [folder, inside] = c.make(s);
    const std::string rowOf = "SELECT * FROM SPL_DOCS WHERE sFichier = ";
    const std::vector<test::Row> before = s.db.Rows(rowOf + "'" + inside + "'");
    {
      test::NoAccessOverride asAUser;
      s.scanner.BtnScanFilesClick();
    }
    EXPECT_EQ(s.host.errors, Lines{FolderMessage(folder, c.error)});
    EXPECT_EQ(s.db.Rows(rowOf + "'" + inside + "'"), before);
    const Lines paths = PathLines(s.host.log, s.spool);
    EXPECT_EQ(s.scanner.FilesScanned(), static_cast<long>(paths.size()));
    // The root's files come first: the documents there were stored.
    if (folder != s.spool) {
      EXPECT_EQ(s.db.Scalar("SELECT sClient FROM SPL_DOCS WHERE sFichier = 'FA24000742.spl'"),
                test::Cell("M. DUPONT JEAN"));
    } else {
      EXPECT_TRUE(s.host.log.empty());
    }
    chmod((s.spool + "/TORVANE-OR").c_str(), 0755);
    chmod(s.spool.c_str(), 0755);
  }
}

// A sub-folder gone between the listing and its turn holds nothing to
// read; one swapped for a file cannot be listed.
TEST_F(Walk, ASubFolderChangedBeforeItsTurn) {
  struct Case {
    const char* name;
    std::function<void(const std::string&)> change;
    int error;  // 0: no dialog
  };
  const std::vector<Case> cases = {
      {"removed", [](const std::string& f) { fs::remove_all(f); }, 0},
      {"replaced by a file",
       [](const std::string& f) {
         fs::remove_all(f);
         WriteFile(f, kNoHeaderEnd);
       },
       ENOTDIR},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir spool;
    WriteFile(spool / "A/a.spl", kNoHeaderEnd);
    WriteFile(spool / "B/b.spl", kNoHeaderEnd);
    const Lines order = Listed(spool.path(), true);
    const std::string first = spool / order[0], second = spool / order[1];
    host.directory = spool.path();
    host.errors.clear();
    bool changed = false;
    host.onPendingMessages = [&] {
      if (!changed) c.change(second);  // while the first folder is walked
      changed = true;
    };
    const long before = scanner.FilesScanned();
    scanner.BtnScanFilesClick();
    EXPECT_EQ(host.log, SpoolFilesListed(first));
    EXPECT_EQ(host.errors, c.error == 0 ? Lines{} : Lines{FolderMessage(second, c.error)});
    EXPECT_EQ(scanner.FilesScanned(), before + 1);
  }
}

// A click while the walk processes pending messages: the nested scan runs to
// its end in the folder then typed, and the outer walk goes on where it was.
class NestedWalk : public Walk {
 protected:
  NestedWalk() {
    Spool("r1.spl");
    Spool("r2.spl");
    Spool("r3.spl");
    outer = SpoolFilesListed(root.path());
    host.onPendingMessages = [this] {
      if (++calls != 2) return;  // before the outer walk's second file
      host.directory = nested.path();
      scanner.BtnScanFilesClick();
    };
  }
  TempDir nested;
  Lines outer;
  int calls = 0;
};

TEST_F(NestedWalk, RunsCompletelyThenTheOuterWalkResumes) {
  WriteFile(nested / "n1.spl", kNoHeaderEnd);
  WriteFile(nested / "n2.spl", kNoHeaderEnd);
  WriteFile(nested / "sub/n3.spl", kNoHeaderEnd);
  const Lines inner = Concat({SpoolFilesListed(nested.path()), {nested / "sub/n3.spl"}});

  scanner.BtnScanFilesClick();
  // The nested scan cleared the log; the outer walk's later lines follow.
  EXPECT_EQ(host.log, Concat({inner, {outer[1], outer[2]}}));
  EXPECT_EQ(scanner.FilesScanned(), 6);
  EXPECT_TRUE(host.errors.empty());
}

TEST_F(NestedWalk, AFailureEndsOnlyTheNestedScan) {
  WriteFile(nested / "n1.spl", kNoHeaderEnd);
  WriteFile(nested / "n2.spl", kNoHeaderEnd);
  WriteFile(nested / "sub/n3.spl", kNoHeaderEnd);
  const Lines inner = SpoolFilesListed(nested.path());
  FileWriter writer(inner[0], false);

  scanner.BtnScanFilesClick();
  EXPECT_EQ(host.errors, Lines{OpenMessage(inner[0], EAGAIN)});
  EXPECT_EQ(host.log, (Lines{inner[0], outer[1], outer[2]}));
  EXPECT_EQ(scanner.FilesScanned(), 3);
}

// A nested scan is a walk of its own: it walks the folders the outer walk
// has already entered, and the outer walk then goes on in them.
TEST_F(NestedWalk, ANestedScanOfTheSameFolderWalksItWhole) {
  Spool("sub/s.spl");
  host.onPendingMessages = [this] {
    if (++calls == 2) scanner.BtnScanFilesClick();  // the field still names the root
  };
  scanner.BtnScanFilesClick();
  EXPECT_EQ(host.log, Concat({outer, {root / "sub/s.spl", outer[1], outer[2], root / "sub/s.spl"}}));
  EXPECT_EQ(scanner.FilesScanned(), 8);
  EXPECT_TRUE(host.errors.empty());
}

TEST_F(NestedWalk, AClickThatPassesNoTestLeavesTheOuterWalkAlone) {
  host.onPendingMessages = [this] {
    if (++calls != 2) return;
    host.directory = nested / "missing";
    scanner.BtnScanFilesClick();
  };
  scanner.BtnScanFilesClick();
  EXPECT_EQ(host.log, outer);
  EXPECT_EQ(scanner.FilesScanned(), 3);
}

TEST_F(Walk, AFileWithAHeaderEndNeedsTheParameterDocument) {
  struct Case {
    std::string name, bytes;
  };
  const std::string headerEnd = "HEAD\r\n" + std::string(30, ' ');
  const std::vector<Case> cases = {
      {"a customer block", headerEnd + "\r\n" + std::string(40, ' ') +
                               "DUPONT\r\nA1\r\nA2\r\nA3\r\n75001 PARIS\r\nTITLE\r\n"},
      {"a header end and nothing after it", headerEnd},  // would end right after the load
  };
  const std::string missing =
      "TXMLCursor.Load FileName[" + ParametersFile() + "] does not exists\r\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host.errors.clear();
    Spool("a.spl", c.bytes);
    Spool("S/b.spl");
    scanner.BtnScanFilesClick();
    EXPECT_EQ(host.log, Lines{root / "a.spl"});
    ASSERT_EQ(host.errors.size(), 1u);
    EXPECT_EQ(host.errors[0].substr(0, missing.size()), missing);
    EXPECT_EQ(scanner.FilesScanned(), 0);
  }
}

// The listed line counts documents listed so far and files returned before
// this one, over every scan of the process; a new document passes the gate
// only when new documents are asked for.
TEST_F(Walk, ListedLinesCountAcrossFilesAndScans) {
  WriteFile(ParametersFile(), "<?xml version=\"1.0\"?>\n<document/>\n");
  test::Database database(db);
  const std::string sale =
      test::ReadFile(std::string(SPOOLSCAN_TEST_DATA) + "/layout2/facture_vo.spl");
  Spool("a.spl");
  Spool("S/VO00023074.spl", sale);
  const std::string known = root / "S/VO00023074.spl";

  // New, and not asked for: walked and counted, not listed.
  scanner.BtnScanFilesClick();
  EXPECT_EQ(host.log, (Lines{root / "a.spl", known}));
  EXPECT_EQ(scanner.FilesScanned(), 2);
  EXPECT_EQ(scanner.DocumentsListed(), 0);

  // Known: listed whatever the check box says.
  database.Exec("INSERT INTO SPL_DOCS (sFichier) VALUES ('VO00023074.spl')");
  scanner.BtnScanFilesClick();
  EXPECT_EQ(host.log, (Lines{root / "a.spl", known, "23074 - 1/3"}));
  scanner.BtnScanFilesClick();
  EXPECT_EQ(host.log, (Lines{root / "a.spl", known, "23074 - 2/5"}));
  EXPECT_EQ(scanner.FilesScanned(), 6);
  EXPECT_EQ(scanner.DocumentsListed(), 2);
  EXPECT_TRUE(host.errors.empty());
}

}  // namespace
}  // namespace scan
