// A spool entry swapped between the check of its type and its open: this
// test program stands in for the file system's open, and makes the swap
// right before the real open of the one path it is told, so that the race
// is met every time.
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <string>
#include <vector>

#include "app/Pipeline.h"
#include "common/Failure.h"
#include "spool/SpoolDocument.h"
#include "support/Files.h"

namespace {

// Plain globals: open runs before any constructor of this file.
char swapPath[4096];
void (*swapAction)(const char* path) = nullptr;

using OpenFunction = int (*)(const char*, int, ...);

}  // namespace

// Both names of the call, should the library be built to use the other.
extern "C" int open(const char* path, int flags, ...) {
  mode_t mode = 0;
  if ((flags & (O_CREAT | O_TMPFILE)) != 0) {
    va_list args;
    va_start(args, flags);
    mode = static_cast<mode_t>(va_arg(args, int));
    va_end(args);
  }
  if (swapAction != nullptr && std::strcmp(path, swapPath) == 0) {
    void (*action)(const char*) = swapAction;
    swapAction = nullptr;
    action(path);
  }
  static const auto real = reinterpret_cast<OpenFunction>(dlsym(RTLD_NEXT, "open"));
  return real(path, flags, mode);
}
extern "C" int open64(const char* path, int flags, ...) __attribute__((alias("open")));

namespace scan {
namespace {

using test::TempDir;
using test::WriteFile;

// Each puts an entry of another kind in place of the file, as another
// program could between the check and the open.
void SwapForPipe(const char* path) {
  const std::string fifo = std::string(path) + ".fifo";
  mkfifo(fifo.c_str(), 0600);
  rename(fifo.c_str(), path);
}
void SwapForDevice(const char* path) {
  const std::string link = std::string(path) + ".link";
  symlink("/dev/zero", link.c_str());
  rename(link.c_str(), path);
}
void SwapForFolder(const char* path) {
  unlink(path);
  mkdir(path, 0700);
}

TEST(SwappedEntry, AnEntrySwappedBeforeTheOpenIsNotRead) {
  struct Case {
    const char* name;
    void (*swap)(const char*);
    std::string reason;
  };
  const std::vector<Case> cases = {
      {"for a pipe", SwapForPipe, "Ce n'est pas un fichier ordinaire."},
      {"for a link to /dev/zero", SwapForDevice, "Ce n'est pas un fichier ordinaire."},
      {"for a folder", SwapForFolder, std::strerror(EISDIR)},
  };
  alarm(20);  // a read without end fails the test instead of hanging it
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string path = dir / "a.spl";
    WriteFile(path, "HEAD\r\n" + std::string(30, ' ') + "\r\n");
    std::strcpy(swapPath, path.c_str());
    swapAction = c.swap;
    SpoolDocument doc;
    doc.SpoolPath = path;
    std::string message;
    try {
      ReadSpoolFile(doc);
    } catch (const Failure& f) {
      message = f.what();
    }
    EXPECT_EQ(swapAction, nullptr) << "the open was not met";
    EXPECT_EQ(message, "Impossible d'ouvrir le fichier \"" + path + "\". " + c.reason);
    EXPECT_EQ(doc.WholeText, "");
    swapAction = nullptr;
  }
  alarm(0);
}

}  // namespace
}  // namespace scan
