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

#include "app/StartUp.h"
#include "common/Failure.h"
#include "common/Locations.h"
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
