#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <optional>

#include "app/Scanner.h"
#include "app/StartUp.h"
#include "common/Failure.h"
#include "common/Locations.h"
#include "support/Database.h"
#include "support/Files.h"
#include "support/HttpServer.h"
#include "support/TestHost.h"
#include "web/HttpClient.h"

namespace scan {
namespace {

namespace fs = std::filesystem;
using test::HttpServer;
using test::Reply;

constexpr char kParameters[] = "<?xml version=\"1.0\"?><document/>";

// Sets or removes the ProductionHost setting while it lives.
class ProductionHostSetting {
 public:
  explicit ProductionHostSetting(const std::optional<std::string>& value) {
    if (const char* old = std::getenv("ProductionHost")) saved_ = old;
    if (value) {
      setenv("ProductionHost", value->c_str(), 1);
    } else {
      unsetenv("ProductionHost");
    }
  }
  ~ProductionHostSetting() {
    if (saved_) {
      setenv("ProductionHost", saved_->c_str(), 1);
    } else {
      unsetenv("ProductionHost");
    }
  }

 private:
  std::optional<std::string> saved_;
};

const std::string kCorpus = std::string(SPOOLSCAN_TEST_DATA) + "/corpus";

void AgeFile(const std::string& path, long seconds) {
  const std::time_t t = std::time(nullptr) - seconds;
  const timespec times[2] = {{t, 0}, {t, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

class StartUp : public ::testing::Test {
 protected:
  StartUp() {
    server_.ServeParameterDocument(kParameters);
    host_.directory = DefaultDirectory();
    host_.baseName = DefaultBaseName();
    host_.host = server_.BaseAddress();
  }

  test::ScratchHome home_;
  HttpServer server_;
  HttpClient http_;
  test::TestHost host_;
};

TEST_F(StartUp, MissingSpoolFolderSwitchesToTheNetworkAndProductionServer) {
  const std::string port = std::to_string(server_.Port());
  const ProductionHostSetting production("127.0.0.1:" + port);

  FormActivateWork(host_, http_);

  EXPECT_EQ(host_.directory, "/mnt/p/drevik/data/spoolQDS");
  EXPECT_EQ(host_.baseName, "/mnt/p/drevik/drevikline.db");
  EXPECT_EQ(host_.host, "http://127.0.0.1:" + port + "/drevikBin/drevik.dll/");
  const auto requests = server_.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].target, "/drevikBin/drevik.dll/ReportSPL?GetXml=1");
  // The parameter document stays local.
  EXPECT_EQ(test::ReadFile(home_.home() + "/projects/drevik/MotrelParams.xml"), kParameters);
  EXPECT_EQ(host_.status, "try");
}

TEST_F(StartUp, ProductionHostHasABuiltInDefault) {
  const ProductionHostSetting production(std::nullopt);
  test::WriteFile(ParametersFile(), kParameters);
  AgeFile(ParametersFile(), 60);  // fresh: no request to the production server

  FormActivateWork(host_, http_);

  EXPECT_EQ(host_.host, "http://drevik-prod/drevikBin/drevik.dll/");
  EXPECT_EQ(server_.RequestCount(), 0u);
  EXPECT_EQ(host_.status, "...");
}

TEST_F(StartUp, OnlyTheLocalRootInItsExactCaseIsReplaced) {
  const ProductionHostSetting production("127.0.0.1:" + std::to_string(server_.Port()));
  host_.directory = home_.home() + "/Projects/drevik/data/spool";
  host_.baseName = DefaultBaseName() + " and " + LocalRoot() + "/copy.db";

  FormActivateWork(host_, http_);

  EXPECT_EQ(host_.directory, home_.home() + "/Projects/drevik/data/spoolQDS");
  EXPECT_EQ(host_.baseName, "/mnt/p/drevik/drevikline.db and /mnt/p/copy.db");
}

TEST_F(StartUp, ExistingSpoolFolderKeepsTheFields) {
  fs::create_directories(DefaultDirectory());
  struct Case {
    const char* name;
    std::optional<long> age;  // of the parameter file; none: no file
    bool ctrl;
    bool fetched;
  };
  const Case cases[] = {
      {"11 hours old", 11 * 3600, false, false},
      {"11 hours old, Ctrl held", 11 * 3600, true, true},
      {"13 hours old", 13 * 3600, false, true},
      {"no parameter file", std::nullopt, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server_.ClearRequests();
    host_.status = "...";
    host_.ctrl = c.ctrl;
    fs::remove(ParametersFile());
    if (c.age) {
      test::WriteFile(ParametersFile(), "old");
      AgeFile(ParametersFile(), *c.age);
    }

    FormActivateWork(host_, http_);

    EXPECT_EQ(host_.directory, DefaultDirectory());
    EXPECT_EQ(host_.baseName, DefaultBaseName());
    EXPECT_EQ(host_.host, server_.BaseAddress());
    EXPECT_EQ(server_.RequestCount(), c.fetched ? 1u : 0u);
    EXPECT_EQ(host_.status, c.fetched ? "try" : "...");
    EXPECT_EQ(test::ReadFile(ParametersFile()), c.fetched ? kParameters : "old");
  }
}

TEST_F(StartUp, FailedFetchShowsInTheLabelAndKeepsTheOldFile) {
  fs::create_directories(DefaultDirectory());
  test::WriteFile(ParametersFile(), "old");
  AgeFile(ParametersFile(), 13 * 3600);
  server_.Queue(Reply::Text("", 503));

  EXPECT_NO_THROW(FormActivateWork(host_, http_));

  EXPECT_EQ(host_.status, "Exception : HTTP/1.1 503 Service Unavailable");
  EXPECT_EQ(test::ReadFile(ParametersFile()), "old");
}

// A production host that streams without end: the transfer stops at the
// limit, the label says why and the earlier parameter document stays.
TEST_F(StartUp, EndlessReplyKeepsTheOldParameterDocument) {
  const ProductionHostSetting production("127.0.0.1:" + std::to_string(server_.Port()));
  test::WriteFile(ParametersFile(), "old");
  AgeFile(ParametersFile(), 13 * 3600);
  server_.Queue(Reply::Stream(Reply::kEndless));

  EXPECT_NO_THROW(FormActivateWork(host_, http_));

  EXPECT_EQ(host_.status, "Exception : R\xE9ponse trop volumineuse : plus de 16 Mo");
  EXPECT_EQ(test::ReadFile(ParametersFile()), "old");
  EXPECT_EQ(host_.host, server_.BaseAddress());
  EXPECT_LT(server_.BytesStreamed(), 2 * HttpClient::kMaxReplyBytes);
}

TEST_F(StartUp, ParameterFileThatCannotBeWrittenIsRaised) {
  host_.directory = home_.home() + "/spool";
  fs::create_directories(host_.directory);
  fs::remove_all(home_.home() + "/projects/drevik");
  try {
    FormActivateWork(host_, http_);
    FAIL() << "no failure";
  } catch (const Failure& e) {
    EXPECT_NE(std::string(e.what()).find(ParametersFile()), std::string::npos) << e.what();
  }
  EXPECT_EQ(server_.RequestCount(), 1u);
}

// A "200 OK" whose body the scan could not load as its parameter document,
// or whose root is not the element document, replaces nothing: the label
// says why, the earlier file stays as it was, still stale, and the next
// scan reads its loyalty items from it.
TEST_F(StartUp, ReplyThatIsNoParameterDocumentLeavesTheEarlierOne) {
  fs::create_directories(DefaultDirectory());
  fs::copy_file(kCorpus + "/spool/FA24000742.spl", DefaultDirectory() + "/FA24000742.spl");
  test::Database db(DefaultBaseName());
  db.Insert("SPL_DOCS", {{"sFichier", "FA24000742.spl"}});
  const std::string earlier = test::ReadFile(kCorpus + "/MotrelParams.xml");
  const std::string unreadable = "Exception : Document de param\xE8tres illisible : ";
  const std::string noRoot = "Exception : Document de param\xE8tres sans racine \"document\" : ";
  struct Case {
    const char* name;
    std::string body;
    std::string label;
  };
  const std::vector<Case> cases = {
      {"an HTML page",
       "<!DOCTYPE html>\n<html><head><title>Erreur</title></head>\n"
       "<body><p>Le service est indisponible.<br></p></body></html>\n",
       unreadable + "Opening and ending tag mismatch: br line 3 and p"},
      {"a well-formed XHTML page",
       "<?xml version=\"1.0\"?>\n<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>"
       "Maintenance</title></head><body><p>Service indisponible</p></body></html>\n",
       noRoot + "racine \"html\" de l'espace de noms \"http://www.w3.org/1999/xhtml\""},
      {"another root", "<parametres><ListMotrelSearchS/></parametres>",
       noRoot + "racine \"parametres\""},
      {"an empty body", "", unreadable + "Document is empty"},
      {"garbage", std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16),
       unreadable + "Start tag expected, '<' not found"},
      {"Latin-1 bytes declared UTF-8",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<document><ListExcludeSocS><ListExcludeSoc>"
       "<ExclSoc>SOCI\xC9T\xC9</ExclSoc></ListExcludeSoc></ListExcludeSocS></document>",
       unreadable + "Input is not proper UTF-8, indicate encoding !\nBytes: 0xC9 0x54 0xC9 0x3C"},
      {"a comment past libxml2's limit on one node",
       "<document><!--" + std::string(10'000'001, 'c') + "--></document>",
       unreadable + "Comment too big found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::WriteFile(ParametersFile(), earlier);
    AgeFile(ParametersFile(), 13 * 3600);
    struct stat aged {};
    ASSERT_EQ(stat(ParametersFile().c_str(), &aged), 0);
    server_.ClearRequests();
    server_.Queue(Reply::Text(c.body));
    host_.events.clear();

    EXPECT_NO_THROW(FormActivateWork(host_, http_));

    EXPECT_EQ(host_.events, (std::vector<std::string>{"label try", "label " + c.label}));
    EXPECT_EQ(test::ReadFile(ParametersFile()), earlier);
    EXPECT_EQ(test::FolderEntries(home_.home() + "/projects/drevik"),
              (std::vector<std::string>{"MotrelParams.xml", "data", "drevikline.db"}));
    struct stat after {};
    ASSERT_EQ(stat(ParametersFile().c_str(), &after), 0);
    EXPECT_EQ(after.st_mtime, aged.st_mtime);

    // Still stale: the next start-up asks again.
    server_.Queue(Reply::Text(c.body));
    FormActivateWork(host_, http_);
    EXPECT_EQ(server_.RequestCount(), 2u);

    db.Exec("UPDATE SPL_DOCS SET MLItems = NULL");
    Scanner scanner(host_, http_);
    scanner.BtnScanFilesClick();
    EXPECT_EQ(host_.errors, std::vector<std::string>{});
    EXPECT_EQ(db.Scalar("SELECT MLItems FROM SPL_DOCS"), "MEC;AM");
  }
}

// The full disk: a tmpfs of 24 KiB, the earlier document in it, a
// reply of 44,468 bytes that loads. Mounting needs a mount namespace of
// this process's own, so the test skips where that is not allowed.
TEST(StartUpOnAFullDisk, TheEarlierDocumentStaysWhole) {
  test::ScratchHome home;
  const std::string folder = home.home() + "/projects/drevik";
  // Before any thread starts: a process that shares its file-system
  // context with threads cannot take a namespace of its own.
  if (unshare(CLONE_NEWNS) != 0) {
    GTEST_SKIP() << "no mount namespace of our own: " << std::strerror(errno);
  }
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
    GTEST_SKIP() << "mounts cannot be made private: " << std::strerror(errno);
  }
  if (mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=24k") != 0) {
    GTEST_SKIP() << "no tmpfs may be mounted: " << std::strerror(errno);
  }
  struct Unmount {
    std::string at;
    ~Unmount() { umount2(at.c_str(), MNT_DETACH); }
  } unmount{folder};

  const std::string earlier = test::ReadFile(kCorpus + "/MotrelParams.xml");
  test::WriteFile(ParametersFile(), earlier);
  AgeFile(ParametersFile(), 13 * 3600);
  std::string reply = earlier;
  const std::string pad = "<!-- " + std::string(44468 - earlier.size() - 10, 'p') + " -->\n";
  reply.insert(reply.find("<document>"), pad);
  ASSERT_EQ(reply.size(), 44468u);

  HttpServer server;
  server.ServeParameterDocument(reply);
  HttpClient http;
  test::TestHost host;
  host.directory = folder;  // exists: no switch to the network
  host.host = server.BaseAddress();
  try {
    FormActivateWork(host, http);
    FAIL() << "no failure";
  } catch (const Failure& e) {
    EXPECT_EQ(std::string(e.what()), "Impossible d'\351crire le fichier \"" + ParametersFile() +
                                         "\". No space left on device");
  }
  EXPECT_EQ(test::ReadFile(ParametersFile()), earlier);
  EXPECT_EQ(test::FolderEntries(folder), std::vector<std::string>{"MotrelParams.xml"});

  // With room enough, the same reply replaces it.
  umount2(folder.c_str(), MNT_DETACH);
  ASSERT_EQ(mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=96k"), 0);
  test::WriteFile(ParametersFile(), earlier);
  AgeFile(ParametersFile(), 13 * 3600);
  FormActivateWork(host, http);
  EXPECT_EQ(test::ReadFile(ParametersFile()), reply);
}

}  // namespace
}  // namespace scan
