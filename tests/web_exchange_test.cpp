#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "common/Clock.h"
#include "common/Failure.h"
#include "common/Locations.h"
#include "support/Files.h"
#include "support/HttpServer.h"
#include "web/Exchange.h"
#include "web/HttpClient.h"

namespace scan {
namespace {

namespace fs = std::filesystem;
using test::HttpServer;
using test::Reply;

constexpr char kPrevious[] = "previous reply";

struct RecordingLabel : StatusLabel {
  std::string text = "...";
  std::vector<std::string> history;
  void SetStatusText(const std::string& t) override {
    text = t;
    history.push_back(t);
  }
};

// Sets an environment variable while it lives.
class EnvVar {
 public:
  EnvVar(const char* name, const std::optional<std::string>& value) : name_(name) {
    if (const char* old = std::getenv(name)) saved_ = old;
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
    if (name_ == "TZ") tzset();
  }
  ~EnvVar() {
    if (saved_) {
      setenv(name_.c_str(), saved_->c_str(), 1);
    } else {
      unsetenv(name_.c_str());
    }
    if (name_ == "TZ") tzset();
  }

 private:
  std::string name_;
  std::optional<std::string> saved_;
};

void SetModified(const std::string& path, std::time_t t) {
  const timespec times[2] = {{t, 0}, {t, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// The earlier file, and what a reply must not leave beside it.
constexpr char kEarlier[] = "<?xml version=\"1.0\"?><document><!-- earlier --></document>";

// The message of the Failure fn raises; "(none)" when it raises nothing.
template <typename Fn>
std::string FailureOf(Fn fn) {
  try {
    fn();
  } catch (const Failure& e) {
    return e.what();
  }
  return "(none)";
}

// A scratch folder on a file system that keeps the time t as it is (ext4
// does not keep years past 2446); none when no candidate does.
std::unique_ptr<test::TempDir> FolderKeeping(std::time_t t) {
  for (const std::string& parent : {fs::temp_directory_path().string(), std::string("/dev/shm")}) {
    if (!fs::is_directory(parent)) continue;
    auto dir = std::make_unique<test::TempDir>(parent);
    const std::string probe = *dir / "probe";
    test::WriteFile(probe, "");
    const timespec times[2] = {{t, 0}, {t, 0}};
    struct stat st {};
    const bool kept = utimensat(AT_FDCWD, probe.c_str(), times, 0) == 0 &&
                      stat(probe.c_str(), &st) == 0 && st.st_mtime == t;
    fs::remove(probe);
    if (kept) return dir;
  }
  return nullptr;
}

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar,
// for any year (days from civil, after H. Hinnant).
int64_t DaysFromCivil(int64_t y, int m, int d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

class WebExchange : public ::testing::Test {
 protected:
  void SetUp() override { test::WriteFile(results_, kPrevious); }
  void TearDown() override { SetClockForTests({}); }

  // The target the server saw for the one request made.
  std::string OnlyTarget() const {
    const auto requests = server_.Requests();
    EXPECT_EQ(requests.size(), 1u);
    return requests.empty() ? std::string() : requests[0].target;
  }

  test::ScratchHome home_;
  HttpServer server_;
  HttpClient http_;
  RecordingLabel label_;
  const std::string results_ = ResultsFile();
  const std::string prefix_ = "/drevikBin/drevik.dll/";
};

TEST_F(WebExchange, ReportsTheWorkedExampleWithTheExactRequest) {
  // 13:32:08 UTC is 14:32:08 in Paris in March: the date and time are local.
  const EnvVar tz("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
  const std::string path = home_.home() + "/projects/drevik/data/spool/NORD-2/0412.spl";
  test::WriteFile(path, "printed\r\n");
  std::tm utc{};
  utc.tm_year = 2008 - 1900;
  utc.tm_mon = 2;
  utc.tm_mday = 5;
  utc.tm_hour = 13;
  utc.tm_min = 32;
  utc.tm_sec = 9;  // an odd second is kept to two seconds, rounded down
  SetModified(path, timegm(&utc));
  server_.Queue(Reply::Text("<?xml version=\"1.0\" encoding=\"ISO-8859-15\"?>\r\n<r>ok</r>"));

  SpoolDocument doc;
  doc.SpoolPath = path;
  doc.sFichier = "0412.spl";
  doc.TypeDMS = "1";
  doc.Site = "NORD";
  ReportNewDocument(http_, label_, doc, server_.BaseAddress());

  const auto requests = server_.Requests();
  ASSERT_EQ(requests.size(), 1u);
  const test::RecordedRequest& r = requests[0];
  EXPECT_EQ(r.method, "GET");
  EXPECT_EQ(r.version, "HTTP/1.1");
  EXPECT_EQ(r.target, prefix_ + "ReportSPL?XMLC_OutputFormat=XML&sLocalFile=" + path +
                          "&FileName=0412.spl&PrintDate=05/03/2008&PrintTime=14:32:08&Site=NORD");
  EXPECT_EQ(r.Header("Accept"), "text/html, */*");
  EXPECT_EQ(r.Header("Content-Type"), "text/html");
  EXPECT_FALSE(r.HasHeader("Authorization"));
  EXPECT_FALSE(r.HasHeader("Cookie"));
  EXPECT_EQ(test::ReadFile(results_),
            "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<r>ok</r>");
  EXPECT_EQ(label_.history, std::vector<std::string>{"try"});
}

TEST_F(WebExchange, ReportedSiteFollowsTheLayout) {
  const std::string path = home_.home() + "/projects/drevik/data/spool/x/0412.spl";
  test::WriteFile(path, "printed\r\n");
  struct Case {
    const char* typeDMS;
    const char* site;
    const char* sent;
  };
  const Case cases[] = {
      {"2", "NORD", "TORVANE-OR"},
      {"2", "", "TORVANE-OR"},
      {"1", "", ".."},
      {"1", "nord", "NORD"},
      {"1", "sud-\xE9st", "SUD-\xE9ST"},  // only a to z become capitals
      {"1", "a&b=c%", "A%26B%3DC%25"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.typeDMS) + " " + c.site);
    server_.ClearRequests();
    SpoolDocument doc;
    doc.SpoolPath = path;
    doc.sFichier = "0412.spl";
    doc.TypeDMS = c.typeDMS;
    doc.Site = c.site;
    ReportNewDocument(http_, label_, doc, server_.BaseAddress());
    const std::string target = OnlyTarget();
    const size_t at = target.find("&Site=");
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(target.substr(at + 6), c.sent);
  }
}

TEST_F(WebExchange, PathWithReservedCharactersCannotChangeTheQuery) {
  const std::string folder = home_.home() + "/projects/drevik/data/spool/A B#1+2&x=y%";
  const std::string name = "N&=+ #.spl";
  test::WriteFile(folder + "/" + name, "printed\r\n");
  SetModified(folder + "/" + name, test::LocalTimeT(2024, 1, 15, 9, 5, 4));

  SpoolDocument doc;
  doc.SpoolPath = folder + "/" + name;
  doc.sFichier = name;
  doc.TypeDMS = "1";
  ReportNewDocument(http_, label_, doc, server_.BaseAddress());

  const std::string sentFolder =
      home_.home() + "/projects/drevik/data/spool/A%20B%231%2B2%26x%3Dy%25";
  const std::string sentName = "N%26%3D%2B%20%23.spl";
  EXPECT_EQ(OnlyTarget(), prefix_ + "ReportSPL?XMLC_OutputFormat=XML&sLocalFile=" + sentFolder +
                              "/" + sentName + "&FileName=" + sentName +
                              "&PrintDate=15/01/2024&PrintTime=09:05:04&Site=..");
}

TEST_F(WebExchange, SpoolFileGoneRaisesAndSendsNothing) {
  SpoolDocument doc;
  doc.SpoolPath = home_.home() + "/projects/drevik/data/spool/gone.spl";
  doc.sFichier = "gone.spl";
  doc.TypeDMS = "1";
  try {
    ReportNewDocument(http_, label_, doc, server_.BaseAddress());
    FAIL() << "no failure";
  } catch (const Failure& e) {
    const std::string message = e.what();
    EXPECT_NE(message.find("\"" + doc.SpoolPath + "\""), std::string::npos) << message;
  }
  EXPECT_EQ(server_.RequestCount(), 0u);
  EXPECT_EQ(label_.text, "...");
}

TEST_F(WebExchange, RepeatsWhileTheReplyIsATimeOutAndWritesTheFifth) {
  server_.Queue(Reply::Text("<r>WAIT_TIMEOUT</r>"));
  server_.Queue(Reply::Text("<r><![CDATA[timeout]]></r>"));
  server_.Queue(Reply::Text("<r>wait_timeout</r>"));
  server_.Queue(Reply::Text("<r><![CDATA[Wait_TimeOut]]></r>"));
  server_.Queue(Reply::Text("<r>fifth WAIT_TIMEOUT</r>"));
  server_.Queue(Reply::Text("<r>never asked</r>"));

  const auto start = std::chrono::steady_clock::now();
  FetchUrlToFile(http_, label_, server_.BaseAddress() + "ReportSPL?GetXml=1", results_);
  const auto elapsed = std::chrono::steady_clock::now() - start;

  const auto requests = server_.Requests();
  ASSERT_EQ(requests.size(), 5u);
  for (const auto& r : requests) EXPECT_EQ(r.target, prefix_ + "ReportSPL?GetXml=1");
  EXPECT_EQ(test::ReadFile(results_), "<r>fifth WAIT_TIMEOUT</r>");
  EXPECT_EQ(label_.history, std::vector<std::string>(5, "try"));
  EXPECT_GE(elapsed, std::chrono::milliseconds(4 * 250));
}

TEST_F(WebExchange, ReplyAfterATimeOutIsWritten) {
  server_.Queue(Reply::Text("TIMEOUT? <![CDATA[TIMEOUT]]>"));
  server_.Queue(Reply::Text("<r>done</r>"));
  FetchUrlToFile(http_, label_, server_.BaseAddress() + "ReportSPL?GetXml=1", results_);
  EXPECT_EQ(server_.RequestCount(), 2u);
  EXPECT_EQ(test::ReadFile(results_), "<r>done</r>");
  EXPECT_EQ(label_.text, "try");
}

TEST_F(WebExchange, FailureAfterATimeOutWritesNothing) {
  server_.Queue(Reply::Text("<r>WAIT_TIMEOUT</r>"));
  server_.Queue(Reply::Text("oops", 500));
  server_.Queue(Reply::Text("<r>never asked</r>"));
  FetchUrlToFile(http_, label_, server_.BaseAddress() + "ReportSPL?GetXml=1", results_);
  EXPECT_EQ(server_.RequestCount(), 2u);
  EXPECT_EQ(test::ReadFile(results_), kPrevious);
  EXPECT_EQ(label_.history,
            (std::vector<std::string>{"try", "try",
                                      "Exception : HTTP/1.1 500 Internal Server Error"}));
}

TEST_F(WebExchange, FailedRequestsShowInTheLabelWriteNothingAndAreNotRepeated) {
  const test::RefusingPort refusing;
  struct Case {
    const char* name;
    std::optional<Reply> reply;  // none: the refused port
    std::string label;           // the whole text, or its start when prefixOnly
    bool prefixOnly;
  };
  const std::vector<Case> cases = {
      {"not found", Reply::Text("<r>gone</r>", 404), "Exception : HTTP/1.1 404 Not Found", false},
      {"redirect", Reply::Redirect(server_.BaseAddress() + "elsewhere"),
       "Exception : HTTP/1.1 302 Found", false},
      {"moved", Reply::Redirect(server_.BaseAddress() + "elsewhere", 301),
       "Exception : HTTP/1.1 301 Moved Permanently", false},
      {"challenge", [] {
         Reply r = Reply::Text("", 401);
         r.headers.emplace_back("WWW-Authenticate", "Basic realm=\"drevik\"");
         return r;
       }(),
       "Exception : HTTP/1.1 401 Unauthorized", false},
      {"refused", std::nullopt, "Exception : Failed to connect to 127.0.0.1 port", true},
      {"never answers", Reply::Never(), "Exception : Operation timed out", true},
  };
  http_.SetTimeouts(2000, 300);
  server_.SetFallback(Reply::Text("<r>a repeat</r>"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server_.ClearRequests();
    label_.history.clear();
    std::string base = refusing.BaseAddress();
    if (c.reply) {
      server_.Queue(*c.reply);
      base = server_.BaseAddress();
    }
    EXPECT_NO_THROW(FetchUrlToFile(http_, label_, base + "ReportSPL?GetXml=1", results_));
    EXPECT_EQ(server_.RequestCount(), c.reply ? 1u : 0u);
    ASSERT_EQ(label_.history.size(), 2u);
    EXPECT_EQ(label_.history[0], "try");
    if (c.prefixOnly) {
      EXPECT_EQ(label_.text.rfind(c.label, 0), 0u) << label_.text;
    } else {
      EXPECT_EQ(label_.text, c.label);
    }
    EXPECT_EQ(test::ReadFile(results_), kPrevious);
  }
}

TEST_F(WebExchange, SlowReplyWithinTheTimeOutsIsWritten) {
  http_.SetTimeouts(2000, 3000);
  server_.Queue(Reply::Slow("<r>late</r>", 400));
  FetchUrlToFile(http_, label_, server_.BaseAddress() + "ReportSPL?GetXml=1", results_);
  EXPECT_EQ(test::ReadFile(results_), "<r>late</r>");
  EXPECT_EQ(label_.text, "try");
}

TEST_F(WebExchange, CookieSetByOneReplyIsSentWithTheNext) {
  server_.Queue(Reply::WithCookie("<r>1</r>", "ASPSESSION=abc123; Path=/"));
  server_.Queue(Reply::Text("<r>2</r>"));
  FetchUrlToFile(http_, label_, server_.BaseAddress() + "ReportSPL?GetXml=1", results_);
  FetchUrlToFile(http_, label_, server_.BaseAddress() + "ReportSPL?GetXml=1", results_);
  const auto requests = server_.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_FALSE(requests[0].HasHeader("Cookie"));
  EXPECT_EQ(requests[1].Header("Cookie"), "ASPSESSION=abc123");
}

TEST_F(WebExchange, ProxyFromTheEnvironmentIsNotUsed) {
  const test::RefusingPort proxy;
  const std::string at = "http://127.0.0.1:" + std::to_string(proxy.Port());
  const EnvVar a("http_proxy", at), b("HTTP_PROXY", at), c("ALL_PROXY", at), d("all_proxy", at);
  const EnvVar e("no_proxy", std::nullopt), f("NO_PROXY", std::nullopt);
  HttpClient fresh;  // proxies are read from the environment when a handle is set up
  FetchUrlToFile(fresh, label_, server_.BaseAddress() + "ReportSPL?GetXml=1", results_);
  EXPECT_EQ(server_.RequestCount(), 1u);
  EXPECT_EQ(label_.text, "try");
}

TEST_F(WebExchange, AddressIsEscapedAndBackslashesSentAsSlashes) {
  const std::string address = "Report SPL?v=a\\b c#d+e&f=%41&g=\xE9t\xE9";
  FetchUrlToFile(http_, label_, server_.BaseAddress() + address, results_);
  EXPECT_EQ(OnlyTarget(), prefix_ + "Report%20SPL?v=a/b%20c%23d%2Be&f=%41&g=\xE9t\xE9");
}

TEST_F(WebExchange, ReplyIsWrittenAsReceived) {
  struct Case {
    std::string reply;
    std::string written;
  };
  const std::vector<Case> cases = {
      {"no encoding named\r\n", "no encoding named\r\n"},
      {"8859-15 and 8859-15", "8859-1 and 8859-1"},
      {"", ""},
      // Past a NUL byte nothing is replaced.
      {std::string("\xE9t\xE9 8859-15\0 8859-15", 20),
       std::string("\xE9t\xE9 8859-1\0 8859-15", 19)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    server_.Queue(Reply::Text(c.reply));
    FetchUrlToFile(http_, label_, server_.BaseAddress() + "x", results_);
    EXPECT_EQ(test::ReadFile(results_), c.written);
  }
}

// A reply past the size limit is a failed request, stopped as soon as it
// passes the limit; a reply of exactly the limit is written whole.
TEST_F(WebExchange, ReplyPastTheSizeLimitIsAFailedRequest) {
  constexpr size_t kLimit = HttpClient::kMaxReplyBytes;
  const std::string tooLarge = "Exception : R\xE9ponse trop volumineuse : plus de 16 Mo";
  struct Case {
    const char* name;
    Reply reply;
    std::string label;
    size_t mostWritten;  // what may reach the socket
  };
  // A streamed reply is read up to the limit, plus what the connection
  // buffers; one announced past the limit is refused before its body, so
  // only what the connection buffers is written.
  const std::vector<Case> cases = {
      {"streamed without end", Reply::Stream(Reply::kEndless), tooLarge, 2 * kLimit},
      {"streamed, one byte past", Reply::Stream(kLimit + 1), tooLarge, 2 * kLimit},
      {"announced past the limit", Reply::Text(std::string(kLimit + 1, 'x')), tooLarge, kLimit},
      {"an error page past the limit", Reply::Text(std::string(kLimit + 1, 'x'), 500),
       "Exception : HTTP/1.1 500 Internal Server Error", kLimit},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    label_.history.clear();
    server_.Queue(c.reply);
    const size_t writtenBefore = server_.BytesStreamed();
    EXPECT_NO_THROW(FetchUrlToFile(http_, label_, server_.BaseAddress() + "ReportSPL?GetXml=1",
                                   results_));
    EXPECT_EQ(label_.history, (std::vector<std::string>{"try", c.label}));
    EXPECT_EQ(test::ReadFile(results_), kPrevious);
    EXPECT_LT(server_.BytesStreamed() - writtenBefore, c.mostWritten);
  }

  // The same client goes on, and a reply of exactly the limit is taken.
  label_.history.clear();
  server_.Queue(Reply::Stream(kLimit));
  FetchUrlToFile(http_, label_, server_.BaseAddress() + "ReportSPL?GetXml=1", results_);
  EXPECT_EQ(label_.history, std::vector<std::string>{"try"});
  EXPECT_EQ(test::ReadFile(results_), std::string(kLimit, 'x'));
}

TEST_F(WebExchange, FileThatCannotBeWrittenRaisesAfterTheRequest) {
  const std::string file = home_.home() + "/missing/MotrelResults.xml";
  try {
    FetchUrlToFile(http_, label_, server_.BaseAddress() + "x", file);
    FAIL() << "no failure";
  } catch (const Failure& e) {
    // \351: e acute in the code page.
    EXPECT_EQ(std::string(e.what()),
              "Impossible de cr\351er le fichier \"" + file + "\". No such file or directory");
  }
  EXPECT_EQ(server_.RequestCount(), 1u);
  EXPECT_EQ(label_.text, "try");
}

// The parameter document's freshness, to two seconds in local time.
TEST_F(WebExchange, FetchIfStaleSkipsOnlyAFreshFileWithCtrlUp) {
  const std::time_t now = test::LocalTimeT(2024, 1, 15, 12, 0, 0);
  SetClockForTests([now] { return now; });
  const std::string file = ParametersFile();
  constexpr long kHour = 3600;
  server_.SetFallback(Reply::Text("<document/>"));
  struct Case {
    const char* name;
    std::optional<long> age;  // seconds before now; none: no file
    bool ctrl;
    bool fetched;
  };
  const Case cases[] = {
      {"11 hours, Ctrl up", 11 * kHour, false, false},
      {"11 hours, Ctrl held", 11 * kHour, true, true},
      {"13 hours", 13 * kHour, false, true},
      {"missing", std::nullopt, false, true},
      {"just under 12 hours", 12 * kHour - 2, false, false},
      {"exactly 12 hours", 12 * kHour, false, true},
      {"12 hours less one second, the same two seconds", 12 * kHour - 1, false, true},
      {"modified in the future", -kHour, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server_.ClearRequests();
    fs::remove(file);
    if (c.age) {
      test::WriteFile(file, "old");
      SetModified(file, now - *c.age);
    }
    FetchIfStale(http_, label_, c.ctrl, server_.BaseAddress() + "ReportSPL?GetXml=1", file);
    EXPECT_EQ(server_.RequestCount(), c.fetched ? 1u : 0u);
    EXPECT_EQ(test::ReadFile(file), c.fetched ? "<document/>" : "old");
  }
}

TEST_F(WebExchange, FetchIfStaleCountsAFolderAsNoFile) {
  const std::string file = ParametersFile();
  fs::create_directories(file);
  const std::string address = server_.BaseAddress() + "ReportSPL?GetXml=1";
  EXPECT_THROW(FetchIfStale(http_, label_, false, address, file), Failure);
  EXPECT_EQ(server_.RequestCount(), 1u);
}

// Every reply goes through a new file renamed over the old one: a link
// stays a link and the file it names is replaced; no new file is left.
TEST_F(WebExchange, ReplyReplacesTheFileALinkNames) {
  const test::TempDir elsewhere;
  struct Case {
    const char* name;
    std::function<void(const std::string& link)> make;
    std::string replaced;  // the file that must hold the reply
  };
  const std::string target = elsewhere / "kept.xml";
  const std::vector<Case> cases = {
      {"absolute link", [&](const std::string& l) { fs::create_symlink(target, l); }, target},
      {"relative link",
       [&](const std::string& l) {
         fs::create_symlink(fs::relative(target, fs::path(l).parent_path()), l);
       },
       target},
      {"link to a link",
       [&](const std::string& l) {
         fs::create_symlink(target, elsewhere / "hop");
         fs::create_symlink(elsewhere / "hop", l);
       },
       target},
      {"link to no file yet", [&](const std::string& l) { fs::create_symlink(target, l); }, target},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(results_);
    fs::remove(elsewhere / "hop");
    fs::remove(target);
    if (std::string(c.name) != "link to no file yet") test::WriteFile(target, kEarlier);
    c.make(results_);
    const auto beside = test::FolderEntries(fs::path(results_).parent_path());
    server_.Queue(Reply::Text("<r>new</r>"));
    FetchUrlToFile(http_, label_, server_.BaseAddress() + "x", results_);
    EXPECT_TRUE(fs::is_symlink(results_));
    EXPECT_EQ(test::ReadFile(c.replaced), "<r>new</r>");
    EXPECT_EQ(test::FolderEntries(fs::path(results_).parent_path()), beside);
    EXPECT_EQ(test::FolderEntries(elsewhere.path()),
              std::string(c.name) == "link to a link"
                  ? (std::vector<std::string>{"hop", "kept.xml"})
                  : std::vector<std::string>{"kept.xml"});
  }
}

// A target the scanner may not write, a folder or a link loop is refused
// with the message of a file that cannot be created, and is not replaced
// through the rename.
TEST_F(WebExchange, TargetsThatCannotBeWrittenAreRefusedNotReplaced) {
  const std::string cannotCreate = "Impossible de cr\351er le fichier \"" + results_ + "\". ";
  struct Case {
    const char* name;
    std::function<void()> make;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"a file we may not write",
       [&] {
         test::WriteFile(results_, kEarlier);
         fs::permissions(results_, fs::perms::owner_read | fs::perms::group_read);
       },
       cannotCreate + "Permission denied"},
      {"a folder", [&] { fs::create_directory(results_); }, cannotCreate + "Is a directory"},
      {"a link to itself", [&] { fs::create_symlink(results_, results_); },
       cannotCreate + "Too many levels of symbolic links"},
  };
  const std::string folder = fs::path(results_).parent_path();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(results_);
    c.make();
    const auto before = test::FolderEntries(folder);
    const test::NoAccessOverride asAnyUser;
    EXPECT_EQ(
        FailureOf([&] { FetchUrlToFile(http_, label_, server_.BaseAddress() + "x", results_); }),
        c.message);
    EXPECT_EQ(test::FolderEntries(folder), before);
    std::error_code ec;
    if (fs::is_regular_file(results_, ec)) {
      EXPECT_EQ(test::ReadFile(results_), kEarlier);
    }
  }
  EXPECT_TRUE(fs::is_directory(folder));
}

// A pipe (or a device) the target names takes the reply in place and is
// not renamed over.
TEST_F(WebExchange, PipeTargetTakesTheReplyInPlace) {
  fs::remove(results_);
  ASSERT_EQ(mkfifo(results_.c_str(), 0666), 0);
  const int reader = open(results_.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  server_.Queue(Reply::Text("<r>into the pipe</r>"));
  FetchUrlToFile(http_, label_, server_.BaseAddress() + "x", results_);
  char got[64] = {};
  const ssize_t n = read(reader, got, sizeof got);
  close(reader);
  EXPECT_EQ(std::string(got, n > 0 ? static_cast<size_t>(n) : 0), "<r>into the pipe</r>");
  struct stat st {};
  ASSERT_EQ(lstat(results_.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// A write that stops partway, as on a full disk: here the process's limit
// on the size of a file it writes. The earlier file stays whole and
// nothing is left beside it.
TEST_F(WebExchange, WriteThatFailsPartwayLeavesTheEarlierFileWhole) {
  const std::string reply(44468, 'x');
  struct Limit {
    rlimit saved{};
    explicit Limit(rlim_t bytes) {
      std::signal(SIGXFSZ, SIG_IGN);  // the write then fails with EFBIG
      getrlimit(RLIMIT_FSIZE, &saved);
      rlimit small = saved;
      small.rlim_cur = bytes;
      setrlimit(RLIMIT_FSIZE, &small);
    }
    ~Limit() {
      setrlimit(RLIMIT_FSIZE, &saved);
      std::signal(SIGXFSZ, SIG_DFL);
    }
  };
  for (const std::string& file : {ResultsFile(), ParametersFile()}) {
    SCOPED_TRACE(file);
    test::WriteFile(file, kEarlier);
    const auto before = test::FolderEntries(fs::path(file).parent_path());
    server_.Queue(Reply::Text(reply));
    std::string failure;
    {
      const Limit limit(20480);
      failure =
          FailureOf([&] { FetchUrlToFile(http_, label_, server_.BaseAddress() + "x", file); });
    }
    EXPECT_EQ(failure, "Impossible d'\351crire le fichier \"" + file + "\". File too large");
    EXPECT_EQ(test::ReadFile(file), kEarlier);
    EXPECT_EQ(test::FolderEntries(fs::path(file).parent_path()), before);
  }
  // Within the limit the same reply is written whole.
  server_.Queue(Reply::Text(reply));
  FetchUrlToFile(http_, label_, server_.BaseAddress() + "x", results_);
  EXPECT_EQ(test::ReadFile(results_), reply);
}

// libcurl refuses an address holding a control character: in a value each
// is sent percent-encoded, and every other byte as it stands.
TEST_F(WebExchange, ControlCharactersInValuesAreEncoded) {
  const std::string folder = home_.home() + "/projects/drevik/data/spool/x";
  const std::time_t t = test::LocalTimeT(2024, 1, 15, 9, 5, 4);
  std::vector<unsigned char> bytes;
  for (int b = 0x01; b < 0x20; ++b) bytes.push_back(static_cast<unsigned char>(b));
  bytes.push_back(0x7F);
  for (const unsigned char b : bytes) {
    char hex[4];
    std::snprintf(hex, sizeof hex, "%%%02X", b);
    SCOPED_TRACE(hex);
    const std::string name = "N" + std::string(1, static_cast<char>(b)) + "&.spl";
    test::WriteFile(folder + "/" + name, "printed\r\n");
    SetModified(folder + "/" + name, t);
    server_.ClearRequests();
    SpoolDocument doc;
    doc.SpoolPath = folder + "/" + name;
    doc.sFichier = name;
    doc.TypeDMS = "1";
    doc.Site = std::string("s") + static_cast<char>(b);
    ReportNewDocument(http_, label_, doc, server_.BaseAddress());
    const std::string sent = std::string("N") + hex + "%26.spl";
    EXPECT_EQ(OnlyTarget(), prefix_ + "ReportSPL?XMLC_OutputFormat=XML&sLocalFile=" + folder + "/" +
                                sent + "&FileName=" + sent +
                                "&PrintDate=15/01/2024&PrintTime=09:05:04&Site=S" + hex);
    EXPECT_EQ(label_.text, "try");
  }
  // A NUL byte too, which would otherwise cut the address short.
  server_.ClearRequests();
  SpoolDocument doc;
  doc.SpoolPath = folder + "/N\x01&.spl";
  doc.sFichier = "N\x01&.spl";
  doc.TypeDMS = "1";
  doc.Site = std::string("a\0b", 3);
  ReportNewDocument(http_, label_, doc, server_.BaseAddress());
  const std::string target = OnlyTarget();
  EXPECT_EQ(target.substr(target.find("&Site=")), "&Site=A%00B");
}

// File times outside the years std::tm counts, and before 1970, are
// reported with their true local date; the seconds to two.
TEST_F(WebExchange, FarFileTimesAreReportedWithTheirTrueDate) {
  const EnvVar tz("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
  struct Case {
    int64_t year;
    int month, day, hour, minute, second;
    int offsetHours;  // of local time to UTC on that day
    std::string date, time;
  };
  const std::vector<Case> cases = {
      {2147485546, 11, 26, 14, 32, 9, 1, "26/11/2147485546", "14:32:08"},
      {5000000000, 7, 14, 23, 59, 59, 2, "14/07/5000000000", "23:59:58"},
      {1965, 3, 5, 14, 32, 8, 1, "05/03/1965", "14:32:08"},
      {1901, 1, 1, 0, 0, 1, 1, "01/01/1901", "00:00:00"},
      {1, 1, 1, 12, 0, 0, 1, "01/01/0001", "12:00:00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.date);
    const std::time_t t =
        static_cast<std::time_t>(DaysFromCivil(c.year, c.month, c.day) * 86400 +
                                 (c.hour - c.offsetHours) * 3600 + c.minute * 60 + c.second);
    const auto dir = FolderKeeping(t);
    if (!dir) {
      ADD_FAILURE() << "no file system here keeps the time " << t;
      continue;
    }
    const std::string path = *dir / "FA00000001.spl";
    test::WriteFile(path, "printed\r\n");
    SetModified(path, t);
    server_.ClearRequests();
    SpoolDocument doc;
    doc.SpoolPath = path;
    doc.sFichier = "FA00000001.spl";
    doc.TypeDMS = "1";
    ReportNewDocument(http_, label_, doc, server_.BaseAddress());
    EXPECT_EQ(OnlyTarget(), prefix_ + "ReportSPL?XMLC_OutputFormat=XML&sLocalFile=" + path +
                                "&FileName=FA00000001.spl&PrintDate=" + c.date +
                                "&PrintTime=" + c.time + "&Site=..");
  }
}

// A file modified far in the future is fresh, however far: here in a year
// that std::tm would count as 2000. One modified before 1970 is stale.
TEST_F(WebExchange, FetchIfStaleTakesFarFileTimesAsTheyAre) {
  const int64_t wrapsTo2000 = (int64_t{1} << 32) + 2000;
  const std::time_t farFuture = static_cast<std::time_t>(DaysFromCivil(wrapsTo2000, 7, 14) * 86400);
  const std::time_t before1970 = static_cast<std::time_t>(DaysFromCivil(1965, 3, 5) * 86400);
  server_.SetFallback(Reply::Text("<document/>"));
  for (const auto& [t, fetched] : {std::pair{farFuture, false}, std::pair{before1970, true}}) {
    SCOPED_TRACE(t);
    const auto dir = FolderKeeping(t);
    if (!dir) {
      ADD_FAILURE() << "no file system here keeps the time " << t;
      continue;
    }
    const std::string file = *dir / "MotrelParams.xml";
    test::WriteFile(file, "old");
    SetModified(file, t);
    server_.ClearRequests();
    FetchIfStale(http_, label_, false, server_.BaseAddress() + "ReportSPL?GetXml=1", file);
    EXPECT_EQ(server_.RequestCount(), fetched ? 1u : 0u);
    EXPECT_EQ(test::ReadFile(file), fetched ? "<document/>" : "old");
  }
}

}  // namespace
}  // namespace scan
