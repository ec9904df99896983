#include "app/Pipeline.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "common/Failure.h"
#include "common/RegularFile.h"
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

// An entry that is not a regular file has no end to read to: it takes the
// road of a file that cannot be opened, at once.
TEST(ReadSpoolFile, AnEntryThatIsNotARegularFileIsNotRead) {
  TempDir dir;
  const std::string fifo = dir / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  ASSERT_EQ(symlink(fifo.c_str(), (dir / "to-pipe.spl").c_str()), 0);
  ASSERT_EQ(symlink("/dev/zero", (dir / "zero.spl").c_str()), 0);
  ASSERT_EQ(symlink("/dev/null", (dir / "null.spl").c_str()), 0);
  const int socketFd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  const std::string socketPath = dir / "socket.spl";
  ASSERT_LT(socketPath.size(), sizeof addr.sun_path);
  std::strcpy(addr.sun_path, socketPath.c_str());
  ASSERT_EQ(bind(socketFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);

  struct Case {
    const char* name;
    std::string path;
    bool writer;  // a writer holds the pipe open
  };
  const std::vector<Case> cases = {
      {"a pipe with no writer", fifo, false},
      {"a pipe with a writer", fifo, true},
      {"a link to a pipe", dir / "to-pipe.spl", false},
      {"a link to /dev/zero", dir / "zero.spl", false},
      {"a link to /dev/null", dir / "null.spl", false},
      {"a socket", socketPath, false},
  };
  alarm(20);  // a read without end fails the test instead of hanging it
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int writer = c.writer ? open(fifo.c_str(), O_RDWR) : -1;
    SpoolDocument doc;
    doc.SpoolPath = c.path;
    EXPECT_EQ(ReadFailure(doc),
              "Impossible d'ouvrir le fichier \"" + c.path + "\". Ce n'est pas un fichier ordinaire.");
    EXPECT_EQ(doc.WholeText, "");
    if (writer >= 0) close(writer);
  }
  alarm(0);
  close(socketFd);
}

// Bytes this process has read so far, as the kernel counts them.
long long BytesReadByThisProcess() {
  std::ifstream io("/proc/self/io");
  std::string key;
  long long value = -1;
  while (io >> key >> value)
    if (key == "rchar:") return value;
  return -1;
}

// Past the limit a file fails before a byte is read, however large it says
// it is; a file of exactly the limit is read whole.
TEST(ReadSpoolFile, AFileLargerThanTheLimitIsNotRead) {
  TempDir dir;
  const std::string tooLarge = "Impossible d'ouvrir le fichier \"" + (dir / "big.spl") +
                               "\". Il d\xE9passe la taille limite de 128 Mo.";
  struct Case {
    const char* name;
    off_t size;
    bool reads;
  };
  const std::vector<Case> cases = {
      {"one byte past the limit", static_cast<off_t>(kMaxSpoolFileBytes) + 1, false},
      {"a sparse terabyte", off_t{1} << 40, false},
      {"exactly the limit", static_cast<off_t>(kMaxSpoolFileBytes), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int fd = open((dir / "big.spl").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    const bool sized = ftruncate(fd, c.size) == 0 && pwrite(fd, "END", 3, c.size - 3) == 3;
    close(fd);
    if (!sized) {
      // Not every file system takes a sparse terabyte; the others must fit.
      if (c.size <= static_cast<off_t>(kMaxSpoolFileBytes) + 1) ADD_FAILURE() << "cannot size";
      continue;
    }
    SpoolDocument doc;
    doc.SpoolPath = dir / "big.spl";
    if (c.reads) {
      EXPECT_EQ(ReadFailure(doc), "");
      EXPECT_EQ(doc.WholeText.size(), kMaxSpoolFileBytes);
      EXPECT_EQ(doc.WholeText.substr(doc.WholeText.size() - 3), "END");
    } else {
      const long long readBefore = BytesReadByThisProcess();
      ASSERT_GE(readBefore, 0) << "no count of bytes read";
      EXPECT_EQ(ReadFailure(doc), tooLarge);
      EXPECT_EQ(doc.WholeText, "");
      EXPECT_LT(BytesReadByThisProcess() - readBefore, 4096) << "the file was read";
    }
  }
}

// The read stops one byte past the limit, whatever size was taken before
// it: a file that grew past the limit since is not taken whole.
TEST(ReadWithin, AFileThatGrewPastTheLimitIsNotTakenWhole) {
  TempDir dir;
  std::string bytes;
  for (int i = 0; bytes.size() < 5000; ++i) bytes += std::to_string(i) + "\r\n";
  WriteFile(dir / "grown.spl", bytes);
  struct Case {
    const char* name;
    size_t expected, limit;
    ReadOutcome outcome;
    size_t taken;
  };
  const std::vector<Case> cases = {
      {"as large as taken", bytes.size(), bytes.size(), ReadOutcome::kWhole, bytes.size()},
      {"grew, still within the limit", 100, bytes.size(), ReadOutcome::kWhole, bytes.size()},
      {"grew past the limit", 100, 1000, ReadOutcome::kPastLimit, 1001},
      {"empty when its size was taken", 0, 4999, ReadOutcome::kPastLimit, 5000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int fd = open((dir / "grown.spl").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    std::string got;
    int error = 0;
    EXPECT_EQ(ReadWithin(fd, c.expected, c.limit, got, error), c.outcome);
    EXPECT_EQ(got, bytes.substr(0, c.taken));
    EXPECT_EQ(error, 0);
    close(fd);
  }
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
