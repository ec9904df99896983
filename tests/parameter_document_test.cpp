#include <fcntl.h>
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/Scanner.h"
#include "common/Failure.h"
#include "common/Locations.h"
#include "loyalty/ParameterDocument.h"
#include "support/Files.h"
#include "support/TestHost.h"
#include "web/HttpClient.h"

namespace scan {
namespace {

using test::TempDir;
using test::WriteFile;

std::string LoadError(const std::string& path) {
  try {
    LoadParameterDocument(path);
  } catch (const Failure& f) {
    return f.what();
  }
  return "(loaded)";
}

// Every value of one column of a selection, in order.
std::vector<std::string> Column(XmlCursor rows, const std::string& name) {
  std::vector<std::string> out;
  for (; !rows.Eof(); rows.Next()) out.push_back(rows.ChildText(name));
  return out;
}

using Strings = std::vector<std::string>;

TEST(ParameterDocument, MissingFileGivesTheReaderMessage) {
  TempDir dir;
  const std::string path = dir / "MotrelParams.xml";
  EXPECT_EQ(LoadError(path), "TXMLCursor.Load FileName[" + path +
                                 "] does not exists\r\n"
                                 "Error 1549 on line 0, char 0 in \"" +
                                 path + "\"\r\n\r\nfailed to load external entity \"" + path +
                                 "\"");
}

TEST(ParameterDocument, MalformedFileGivesWhereTheParserStopped) {
  TempDir dir;
  const std::string path = dir / "MotrelParams.xml";
  WriteFile(path, "<?xml version=\"1.0\"?>\n<document>\n  <a>b</c>\n</document>\n");
  const std::string message = LoadError(path);
  const std::string head = "TXMLCursor.Load FileName: \"" + path +
                           "\"\r\n"
                           "Error 76 on line 3, char 11 in \"" +
                           path + "\"\r\n  <a>b</c>\r\n";
  EXPECT_EQ(message.substr(0, head.size()), head);
  EXPECT_EQ(message.substr(head.size()), "Opening and ending tag mismatch: a line 3 and c");
}

TEST(ParameterDocument, EveryUnreadableFileFailsWithTheMalformedOpening) {
  struct Case {
    const char* name;
    std::string bytes;
    int line;
  };
  const std::vector<Case> cases = {
      {"empty file", "", 1},
      {"plain text", "not xml at all\r\n", 1},
      {"cut short", "<document><ListExcludeMailS><ListExcludeMail>", 1},
      {"two roots", "<document/>\n<document/>\n", 2},
      {"bad UTF-8", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<document>caf\xE9</document>", 2},
      {"undeclared entity", "<document><ExclMail>&nope;</ExclMail></document>", 1},
  };
  TempDir dir;
  const std::string path = dir / "p.xml";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(path, c.bytes);
    const std::string message = LoadError(path);
    const std::string opening = "TXMLCursor.Load FileName: \"" + path + "\"\r\nError ";
    ASSERT_EQ(message.substr(0, opening.size()), opening);
    EXPECT_NE(message.find(" on line " + std::to_string(c.line) + ", char "), std::string::npos)
        << message;
    EXPECT_NE(message.find(" in \"" + path + "\"\r\n"), std::string::npos) << message;
    // Four parts: opening, position, source text, reason.
    size_t breaks = 0;
    for (size_t at = message.find("\r\n"); at != std::string::npos;
         at = message.find("\r\n", at + 2))
      ++breaks;
    EXPECT_EQ(breaks, 3u) << message;
    EXPECT_NE(message.substr(message.rfind("\r\n") + 2), "") << message;
  }
}

constexpr const char* kLists = R"(<?xml version="1.0" encoding="UTF-8"?>
<document version="3">
  <ListCategorieS>
    <ListCategorie><sCate>MECA</sCate></ListCategorie>
  </ListCategorieS>
  <ListExcludeMailS>
    <ListExcludeMail id="1"><ExclMail>noreply</ExclMail></ListExcludeMail>
    <ListExcludeMail><Other>x</Other></ListExcludeMail>
    <Comment>not a row</Comment>
  </ListExcludeMailS>
  <Elsewhere>
    <ListExcludeMailS><ListExcludeMail><ExclMail>nested</ExclMail></ListExcludeMail></ListExcludeMailS>
  </Elsewhere>
  <ListExcludeSocS>
    <ListExcludeSoc><ExclSoc>GARAGE</ExclSoc></ListExcludeSoc>
  </ListExcludeSocS>
  <ListExcludeMailS>
    <ListExcludeMail><ExclMail></ExclMail></ListExcludeMail>
    <ListExcludeMail><ExclMail>first</ExclMail><ExclMail>second</ExclMail></ListExcludeMail>
    <ListExcludeMail><ExclMail> spaced </ExclMail></ListExcludeMail>
    <ListExcludeMail><ExclMail>a<!-- note -->b<![CDATA[<c>]]>&amp;d</ExclMail></ListExcludeMail>
  </ListExcludeMailS>
  <ListMotrelSearchS>
    <ListMotrelSearch><AbbrInfo>CT</AbbrInfo><LibelleInfo>CONTROLE;TECHNIQUE</LibelleInfo></ListMotrelSearch>
  </ListMotrelSearchS>
</document>
)";

TEST(ParameterDocument, ListsReadRowsInDocumentOrder) {
  TempDir dir;
  WriteFile(dir / "p.xml", kLists);
  auto params = LoadParameterDocument(dir / "p.xml");
  // Both list elements of that name form one list; a row without the value
  // element reads empty; only the first value element counts; the text is
  // read as it stands.
  EXPECT_EQ(Column(SelectExcludedMailPrefixes(*params), "ExclMail"),
            (Strings{"noreply", "", "", "first", " spaced ", "ab<c>&d"}));
  EXPECT_EQ(Column(SelectExcludedCompanies(*params), "ExclSoc"), (Strings{"GARAGE"}));
  XmlCursor items = SelectSearchItems(*params);
  ASSERT_FALSE(items.Eof());
  EXPECT_EQ(items.ChildText("AbbrInfo"), "CT");
  EXPECT_EQ(items.ChildText("LibelleInfo"), "CONTROLE;TECHNIQUE");
  items.Next();
  EXPECT_TRUE(items.Eof());
}

TEST(ParameterDocument, AnotherRootOrMissingListsReadEmpty) {
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"other root",
       "<parameters><ListExcludeMailS><ListExcludeMail><ExclMail>a</ExclMail></ListExcludeMail>"
       "</ListExcludeMailS></parameters>"},
      {"no lists", "<document/>"},
      {"namespaced",
       "<document xmlns=\"urn:x\"><ListExcludeSocS><ListExcludeSoc><ExclSoc>a"
       "</ExclSoc></ListExcludeSoc></ListExcludeSocS></document>"},
  };
  TempDir dir;
  for (const auto& [name, xml] : cases) {
    SCOPED_TRACE(name);
    WriteFile(dir / "p.xml", xml);
    auto params = LoadParameterDocument(dir / "p.xml");
    EXPECT_FALSE(params->Root().Eof());
    EXPECT_TRUE(SelectExcludedMailPrefixes(*params).Eof());
    EXPECT_TRUE(SelectSearchItems(*params).Eof());
    EXPECT_TRUE(SelectCategoriesEqual(*params, "a").Eof());
    EXPECT_TRUE(SelectWorkshopsEqual(*params, "a").Eof());
    EXPECT_TRUE(SelectExcludedCompanies(*params).Eof());
  }
}

constexpr const char* kValues = R"(<document>
  <ListCategorieS>
    <ListCategorie><n>1</n><sCate>MECA</sCate></ListCategorie>
    <ListCategorie><n>2</n><sCate>L'ATELIER</sCate></ListCategorie>
    <ListCategorie><n>3</n><sCate>dit "rapide"</sCate></ListCategorie>
    <ListCategorie><n>4</n><sCate>a'b"c</sCate></ListCategorie>
    <ListCategorie><n>5</n><sCate></sCate></ListCategorie>
    <ListCategorie><n>6</n></ListCategorie>
    <ListCategorie><n>7</n><sCate/></ListCategorie>
    <ListCategorie><n>8</n><sCate>meca</sCate></ListCategorie>
    <ListCategorie><n>9</n><sCate> MECA</sCate></ListCategorie>
    <ListCategorie><n>10</n><sCate>CARR</sCate><sCate>MECA</sCate></ListCategorie>
    <ListCategorie><n>11</n><sCate>X]/..|*</sCate></ListCategorie>
  </ListCategorieS>
  <ListAtelierS>
    <ListAtelier><LibelleInfo>ATELIER D'ANGERS</LibelleInfo><AbbrInfo>ANG</AbbrInfo></ListAtelier>
    <ListAtelier><LibelleInfo>TOUS</LibelleInfo><AbbrInfo>x</AbbrInfo></ListAtelier>
    <ListAtelier><LibelleInfo>ATELIER D'ANGERS</LibelleInfo><AbbrInfo>ANG2</AbbrInfo></ListAtelier>
    <ListAtelier><AbbrInfo>NONE</AbbrInfo></ListAtelier>
    <ListAtelier><LibelleInfo/><AbbrInfo>EMPTY</AbbrInfo></ListAtelier>
  </ListAtelierS>
</document>
)";

TEST(ParameterDocument, ValuesSelectAsData) {
  struct Case {
    std::string value;
    Strings rows;
  };
  const std::vector<Case> cases = {
      {"MECA", {"1", "10"}},
      {"L'ATELIER", {"2"}},
      {"dit \"rapide\"", {"3"}},
      {"a'b\"c", {"4"}},
      {"", {"5", "7"}},
      {"meca", {"8"}},
      {"X]/..|*", {"11"}},
      {"' or '1'='1", {}},
      {"\" or \"\"=\"", {}},
      {"MECA ", {}},
      {"*", {}},
      {std::string("MECA\0x", 6), {}},
  };
  TempDir dir;
  WriteFile(dir / "p.xml", kValues);
  auto params = LoadParameterDocument(dir / "p.xml");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(Column(SelectCategoriesEqual(*params, c.value), "n"), c.rows);
  }

  EXPECT_EQ(Column(SelectWorkshopsEqual(*params, "ATELIER D'ANGERS"), "AbbrInfo"),
            (Strings{"ANG", "ANG2"}));
  EXPECT_EQ(Column(SelectWorkshopsEqual(*params, ""), "AbbrInfo"), (Strings{"EMPTY"}));
  EXPECT_EQ(Column(SelectWorkshopsEqual(*params, "ATELIER D"), "AbbrInfo"), Strings{});
}

TEST(ParameterDocument, ValuesCrossTheCodePage) {
  TempDir dir;
  // An ISO-8859-1 document: its accented letters arrive as the same bytes.
  WriteFile(dir / "iso.xml",
            "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<document><ListCategorieS>"
            "<ListCategorie><sCate>V\xE9hicules</sCate></ListCategorie></ListCategorieS>"
            "<ListExcludeSocS><ListExcludeSoc><ExclSoc>SOCI\xC9T\xC9 \xC0 \xE7"
            "a</ExclSoc>"
            "</ListExcludeSoc></ListExcludeSocS></document>");
  auto iso = LoadParameterDocument(dir / "iso.xml");
  EXPECT_EQ(Column(SelectExcludedCompanies(*iso), "ExclSoc"), (Strings{"SOCI\xC9T\xC9 \xC0 \xE7"
                                                                       "a"}));
  EXPECT_FALSE(SelectCategoriesEqual(*iso, "V\xE9hicules").Eof());
  EXPECT_TRUE(SelectCategoriesEqual(*iso, "Vehicules").Eof());

  // UTF-8: the euro sign and the oe ligature have Windows-1252 bytes of
  // their own; a character without one reads "?".
  WriteFile(dir / "utf8.xml",
            "<document><ListExcludeSocS><ListExcludeSoc><ExclSoc>\xE2\x82\xAC \xC5\x93 "
            "\xE2\x98\x83</ExclSoc></ListExcludeSoc></ListExcludeSocS></document>");
  auto utf8 = LoadParameterDocument(dir / "utf8.xml");
  EXPECT_EQ(Column(SelectExcludedCompanies(*utf8), "ExclSoc"), (Strings{"\x80 \x9C ?"}));
}

TEST(ParameterDocument, CursorsSelectFromTheirNode) {
  TempDir dir;
  WriteFile(dir / "p.xml", kValues);
  auto params = LoadParameterDocument(dir / "p.xml");
  const XmlCursor& root = params->Root();

  // Relative to the current node; "/" from the document root, whatever the
  // node; the result in document order, whatever the expression's order.
  XmlCursor lists = root.Select("ListAtelierS | ListCategorieS");
  ASSERT_FALSE(lists.Eof());
  EXPECT_EQ(Column(lists.Select("ListCategorie[n = 2 or n = 1]"), "sCate"),
            (Strings{"MECA", "L'ATELIER"}));
  EXPECT_EQ(
      Column(lists.Select("/document/ListAtelierS/ListAtelier[AbbrInfo = 'x']"), "LibelleInfo"),
      (Strings{"TOUS"}));
  lists.Next();
  ASSERT_FALSE(lists.Eof());
  EXPECT_EQ(lists.Select("ListAtelier").ChildText("AbbrInfo"), "ANG");
  lists.Next();
  EXPECT_TRUE(lists.Eof());
  lists.Next();
  EXPECT_TRUE(lists.Eof());

  // A cursor on no node selects nothing, even from the root; a result that
  // is no node set selects nothing.
  EXPECT_TRUE(lists.Select("/document").Eof());
  EXPECT_EQ(lists.ChildText("n"), "");
  EXPECT_TRUE(XmlCursor().Select("/document").Eof());
  EXPECT_TRUE(XmlCursor().Eof());
  EXPECT_TRUE(root.Select("count(*)").Eof());
  EXPECT_TRUE(root.Select("nothing/here").Eof());

  // A copy moves on its own; the root never moves.
  XmlCursor rows = root.Select("ListCategorieS/ListCategorie");
  XmlCursor copy = rows;
  copy.Next();
  EXPECT_EQ(rows.ChildText("n"), "1");
  EXPECT_EQ(copy.ChildText("n"), "2");
  EXPECT_FALSE(root.Eof());
}

TEST(ParameterDocument, CursorsKeepTheDocumentAlive) {
  TempDir dir;
  WriteFile(dir / "p.xml", kLists);
  XmlCursor rows;
  {
    auto params = LoadParameterDocument(dir / "p.xml");
    rows = SelectExcludedMailPrefixes(*params);
  }
  EXPECT_EQ(rows.ChildText("ExclMail"), "noreply");
}

// Records what the parser asks to load by name. The document itself comes
// from its open file.
std::vector<std::string>* loads = nullptr;
xmlExternalEntityLoader previousLoader = nullptr;
xmlParserInputPtr RecordingLoader(const char* url, const char* id, xmlParserCtxtPtr ctxt) {
  if (loads != nullptr) loads->push_back(url != nullptr ? url : id != nullptr ? id : "?");
  return previousLoader(url, id, ctxt);
}

TEST(ParameterDocument, ExternalEntitiesAreNeverRead) {
  TempDir dir;
  WriteFile(dir / "secret.txt", "SECRET-MARKER");
  WriteFile(dir / "secret.dtd", "<!ENTITY fromdtd \"SECRET-MARKER\">");
  WriteFile(dir / "p.xml",
            "<?xml version=\"1.0\"?>\n"
            "<!DOCTYPE document SYSTEM \"secret.dtd\" [\n"
            "  <!ENTITY file SYSTEM \"secret.txt\">\n"
            "  <!ENTITY web SYSTEM \"http://127.0.0.1:9/secret\">\n"
            "  <!ENTITY % pe SYSTEM \"secret.dtd\"> %pe;\n"
            "]>\n"
            "<document><ListExcludeMailS>"
            "<ListExcludeMail><ExclMail>a&file;b</ExclMail></ListExcludeMail>"
            "<ListExcludeMail><ExclMail>&web;</ExclMail></ListExcludeMail>"
            "<ListExcludeMail><ExclMail><xi:include xmlns:xi=\"http://www.w3.org/2001/XInclude\" "
            "href=\"secret.txt\" parse=\"text\"/></ExclMail></ListExcludeMail>"
            "</ListExcludeMailS></document>\n");

  std::vector<std::string> seen;
  previousLoader = xmlGetExternalEntityLoader();
  xmlSetExternalEntityLoader(RecordingLoader);
  loads = &seen;
  std::unique_ptr<ParameterDocument> params;
  std::string failure;
  try {
    params = LoadParameterDocument(dir / "p.xml");
  } catch (const Failure& f) {
    failure = f.what();
  }
  loads = nullptr;
  xmlSetExternalEntityLoader(previousLoader);

  EXPECT_EQ(seen, Strings{});
  ASSERT_EQ(failure, "");
  EXPECT_EQ(Column(SelectExcludedMailPrefixes(*params), "ExclMail"), (Strings{"ab", "", ""}));
}

long PeakKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

TEST(ParameterDocument, EntityBombsFailWithoutEatingMemory) {
  std::string laughs =
      "<?xml version=\"1.0\"?>\n<!DOCTYPE document [\n<!ENTITY l0 \"lollollollollol\">\n";
  for (int i = 1; i <= 9; ++i) {
    laughs += "<!ENTITY l" + std::to_string(i) + " \"";
    for (int k = 0; k < 10; ++k) laughs += "&l" + std::to_string(i - 1) + ";";
    laughs += "\">\n";
  }
  laughs +=
      "]>\n<document><ListExcludeMailS><ListExcludeMail><ExclMail>&l9;</ExclMail>"
      "</ListExcludeMail></ListExcludeMailS></document>\n";

  // One large entity referenced many times: the parser's own checks let it
  // through, and reading the value would expand it to a gigabyte.
  std::string wide = "<?xml version=\"1.0\"?>\n<!DOCTYPE document [\n<!ENTITY a \"" +
                     std::string(20000, 'x') +
                     "\">\n]>\n<document><ListExcludeMailS><ListExcludeMail><ExclMail>\n";
  for (int k = 0; k < 50000; ++k) wide += "&a;";
  wide += "\n</ExclMail></ListExcludeMail></ListExcludeMailS></document>\n";

  struct Case {
    const char* name;
    const std::string& xml;
    const char* line;
  };
  const std::vector<Case> cases = {{"nested", laughs, " on line 14,"},
                                   {"wide", wide, " on line 6,"}};
  TempDir dir;
  const std::string path = dir / "p.xml";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(path, c.xml);
    const long before = PeakKilobytes();
    const std::string message = LoadError(path);
    EXPECT_LT(PeakKilobytes() - before, 64 * 1024);
    const std::string opening = "TXMLCursor.Load FileName: \"" + path + "\"\r\nError 89";
    EXPECT_EQ(message.substr(0, opening.size()), opening) << message;
    EXPECT_NE(message.find(c.line), std::string::npos) << message;
    EXPECT_NE(message.find("entity reference loop"), std::string::npos) << message;
  }
}

TEST(ParameterDocument, ModestInternalEntitiesExpand) {
  TempDir dir;
  WriteFile(dir / "p.xml",
            "<!DOCTYPE document [<!ENTITY dom \"garage-exemple.fr\"><!ENTITY at \"@&dom;\">]>\n"
            "<document><ListExcludeMailS>"
            "<ListExcludeMail><ExclMail>atelier&at;</ExclMail></ListExcludeMail>"
            "</ListExcludeMailS></document>");
  auto params = LoadParameterDocument(dir / "p.xml");
  EXPECT_EQ(Column(SelectExcludedMailPrefixes(*params), "ExclMail"),
            (Strings{"atelier@garage-exemple.fr"}));
}

// A spool file with a header end and nothing else of interest.
std::string WithHeaderEnd() { return "GARAGE\r\n" + std::string(30, ' ') + "\r\n"; }

TEST(ParameterDocument, MissingFileEndsTheScanAtTheFirstFileWithAHeaderEnd) {
  test::ScratchHome home;
  TempDir spool;
  WriteFile(spool / "a.spl", "no header end here\r\n");
  WriteFile(spool / "sub/b.spl", WithHeaderEnd());
  WriteFile(spool / "sub/deeper/c.spl", WithHeaderEnd());
  WriteFile(home.home() + "/projects/drevik/drevikline.db", "");

  test::TestHost host;
  host.directory = spool.path();
  host.baseName = home.home() + "/projects/drevik/drevikline.db";
  HttpClient http;
  Scanner scanner(host, http);
  scanner.BtnScanFilesClick();

  EXPECT_EQ(host.log, (Strings{spool / "a.spl", spool / "sub/b.spl"}));
  ASSERT_EQ(host.errors.size(), 1u);
  const std::string opening =
      "TXMLCursor.Load FileName[" + home.ParametersFile() + "] does not exists\r\n";
  EXPECT_EQ(host.errors[0].substr(0, opening.size()), opening);
  EXPECT_EQ(scanner.FilesScanned(), 1);

  // Without a file that has a header end, the scan runs to its end.
  TempDir quiet;
  WriteFile(quiet / "a.spl", "no header end\r\n");
  WriteFile(quiet / "sub/b.spl", "");
  host.directory = quiet.path();
  host.errors.clear();
  scanner.BtnScanFilesClick();
  EXPECT_TRUE(host.errors.empty());
  EXPECT_EQ(scanner.FilesScanned(), 3);
}

// Ends the process should a test block: an open or a read that never
// returns would otherwise hold the test for good.
struct HangGuard {
  explicit HangGuard(unsigned seconds) { alarm(seconds); }
  ~HangGuard() { alarm(0); }
};

// The message of a local file the reader does not open: at line 0, char 0.
std::string NotOpened(const std::string& path, int code, const std::string& reason) {
  return "TXMLCursor.Load FileName: \"" + path + "\"\r\nError " + std::to_string(code) +
         " on line 0, char 0 in \"" + path + "\"\r\n\r\n" + reason;
}

// Only a regular file is opened: a pipe would block the open or the read
// for good, a device would never end, a folder is no document.
TEST(ParameterDocument, EntriesThatAreNotRegularFilesAreNotOpened) {
  TempDir dir;
  const std::string path = dir / "MotrelParams.xml";
  const std::string notRegular = "Ce n'est pas un fichier ordinaire.";
  struct Case {
    const char* name;
    std::function<int()> make;  // gives a descriptor to close afterwards, or -1
    std::string message;
  };
  const std::vector<Case> cases = {
      {"a named pipe", [&] { return mkfifo(path.c_str(), 0666) == 0 ? -1 : -2; },
       NotOpened(path, 1549, notRegular)},
      {"a named pipe with a writer that holds a whole document",
       [&] {
         if (mkfifo(path.c_str(), 0666) != 0) return -2;
         const int fd = open(path.c_str(), O_RDWR | O_NONBLOCK);
         const std::string xml = "<document/>";
         if (fd < 0 || write(fd, xml.data(), xml.size()) != static_cast<ssize_t>(xml.size())) {
           return -2;
         }
         return fd;
       },
       NotOpened(path, 1549, notRegular)},
      {"a link to /dev/zero", [&] { return symlink("/dev/zero", path.c_str()) == 0 ? -1 : -2; },
       NotOpened(path, 1549, notRegular)},
      {"a folder", [&] { return mkdir(path.c_str(), 0777) == 0 ? -1 : -2; },
       NotOpened(path, 1517, "Is a directory")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(path);
    const int held = c.make();
    ASSERT_NE(held, -2);
    {
      const HangGuard guard(10);
      EXPECT_EQ(LoadError(path), c.message);
    }
    if (held >= 0) close(held);
  }
}

TEST(ParameterDocument, NamedPipeEndsTheScanWithTheLoadFailure) {
  test::ScratchHome home;
  TempDir spool;
  WriteFile(spool / "a.spl", WithHeaderEnd());
  WriteFile(spool / "b.spl", WithHeaderEnd());
  WriteFile(home.home() + "/projects/drevik/drevikline.db", "");
  ASSERT_EQ(mkfifo(ParametersFile().c_str(), 0666), 0);

  test::TestHost host;
  host.directory = spool.path();
  host.baseName = home.home() + "/projects/drevik/drevikline.db";
  HttpClient http;
  Scanner scanner(host, http);
  {
    const HangGuard guard(10);
    scanner.BtnScanFilesClick();
  }
  EXPECT_EQ(host.errors,
            (Strings{NotOpened(ParametersFile(), 1549, "Ce n'est pas un fichier ordinaire.")}));
  EXPECT_EQ(host.log.size(), 1u);
  EXPECT_EQ(scanner.FilesScanned(), 0);
}

}  // namespace
}  // namespace scan
