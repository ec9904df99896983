#include "app/Pipeline.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "common/Failure.h"
#include "spool/SpoolDocument.h"
#include "support/Files.h"
#include "support/TestHost.h"

namespace scan {
namespace {

using namespace std::string_literals;
using test::TempDir;
using test::WriteFile;

std::string OpenMessage(const std::string& path, int error) {
  return "Impossible d'ouvrir le fichier \"" + path + "\". " + std::strerror(error);
}

// The message ReadSpoolFile fails with, or "" when it reads.
std::string ReadFailure(SpoolDocument& doc) {
  try {
    ReadSpoolFile(doc);
  } catch (const Failure& f) {
    return f.what();
  }
  return "";
}

TEST(ReadSpoolFile, ReadsEveryByteAsItIs) {
  TempDir dir;
  const std::string bytes = "A\0B\r\x0C\nC\xF8\r\n\x1A last"s;
  WriteFile(dir / "sub/caf\xC3\xA9.spl", bytes);  // é on disk is UTF-8
  SpoolDocument doc;
  doc.SpoolPath = dir.path() + "/sub/caf\xE9.spl";  // and 8-bit inside
  ReadSpoolFile(doc);
  EXPECT_EQ(doc.WholeText, bytes);
  EXPECT_EQ(doc.Working.View(), bytes);
  EXPECT_EQ(doc.sFichier, "caf\xE9.spl");

  WriteFile(dir / "empty.spl", "");
  SpoolDocument empty;
  empty.SpoolPath = dir / "empty.spl";
  ReadSpoolFile(empty);
  EXPECT_EQ(empty.WholeText, "");
  EXPECT_EQ(empty.sFichier, "empty.spl");
  EXPECT_FALSE(DetectLayout(empty));
}

TEST(ReadSpoolFile, ALargeFileIsReadWhole) {
  TempDir dir;
  std::string bytes;
  for (int i = 0; bytes.size() < 3'000'000; ++i) bytes += "line " + std::to_string(i) + "\r\n";
  WriteFile(dir / "big.spl", bytes);
  SpoolDocument doc;
  doc.SpoolPath = dir / "big.spl";
  ReadSpoolFile(doc);
  EXPECT_EQ(doc.WholeText, bytes);
}

TEST(ReadSpoolFile, AFileHeldOpenForWritingCannotBeOpened) {
  TempDir dir;
  const std::string path = dir / "held.spl";
  WriteFile(path, "HEAD\r\n");
  const std::string busy = OpenMessage(path, EAGAIN);
  {
    SCOPED_TRACE("held by this process");
    const int fd = open(path.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    SpoolDocument doc;
    doc.SpoolPath = path;
    EXPECT_EQ(ReadFailure(doc), busy);
    close(fd);
  }
  {
    SCOPED_TRACE("held by another process");
    test::FileWriter child(path, true);
    SpoolDocument doc;
    doc.SpoolPath = path;
    EXPECT_EQ(ReadFailure(doc), busy);
  }
  {
    SCOPED_TRACE("open only for reading elsewhere");
    const int fd = open(path.c_str(), O_RDONLY);
    SpoolDocument doc;
    doc.SpoolPath = path;
    EXPECT_EQ(ReadFailure(doc), "");
    EXPECT_EQ(doc.WholeText, "HEAD\r\n");
    close(fd);
  }
}

TEST(ReadSpoolFile, ReleasesTheFileOnceRead) {
  TempDir dir;
  const std::string path = dir / "a.spl";
  WriteFile(path, "HEAD\r\n");
  SpoolDocument doc;
  doc.SpoolPath = path;
  ReadSpoolFile(doc);
  // A lease still held would make a writer wait (or fail, without blocking).
  const int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK);
  EXPECT_GE(fd, 0) << std::strerror(errno);
  if (fd >= 0) close(fd);
}

TEST(ReadSpoolFile, FailuresNameThePathAndTheSystemsReason) {
  TempDir dir;
  struct Case {
    std::string name, path;
    int error;
  };
  const std::vector<Case> cases = {
      {"missing", dir / "gone.spl", ENOENT},
      {"in a missing folder", dir / "nowhere/gone.spl", ENOENT},
      {"a folder", dir.path(), EISDIR},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SpoolDocument doc;
    doc.SpoolPath = c.path;
    EXPECT_EQ(ReadFailure(doc), OpenMessage(c.path, c.error));
  }
}

TEST(ReadSpoolFile, APipeNamedLikeASpoolFileDoesNotHang) {
  TempDir dir;
  const std::string path = dir / "pipe.spl";
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  alarm(20);  // a blocked open ends the test instead of hanging it
  SpoolDocument doc;
  doc.SpoolPath = path;
  EXPECT_EQ(ReadFailure(doc), "");
  alarm(0);
  EXPECT_EQ(doc.WholeText, "");
}

TEST(GateNewDocument, OnlyNewDocumentsNeedTheCheckBox) {
  struct Case {
    bool known, wanted, passes;
  };
  const std::vector<Case> cases = {
      {false, false, false}, {false, true, true}, {true, false, true}, {true, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.known) + std::to_string(c.wanted));
    SpoolDocument doc;
    doc.KnownDocument = c.known;
    EXPECT_EQ(GateNewDocument(doc, c.wanted), c.passes);
  }
}

TEST(ListDocument, CountsAndWritesTheLogLine) {
  struct Case {
    std::string title;
    long listedBefore, files;
    std::string line;
  };
  const std::vector<Case> cases = {
      {" 742", 4, 11, " 742 - 5/11"},  // the title as the number cut left it, blanks kept
      {"", 0, 0, " - 1/0"},
      {"F\xE9v-12 ", 0, 1, "F\xE9v-12  - 1/1"},
      {"123", 99999, 123456, "123 - 100000/123456"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    test::TestHost host;
    SpoolDocument doc;
    doc.DocumentTitle = c.title;
    long listed = c.listedBefore;
    ListDocument(doc, listed, c.files, host);
    EXPECT_EQ(listed, c.listedBefore + 1);
    EXPECT_EQ(host.log, (std::vector<std::string>{"MemoSpl", c.line}));
  }
}

}  // namespace
}  // namespace scan
