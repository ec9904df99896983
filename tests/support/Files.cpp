/*
 * Makes the files, folders and process state that tests lean on, mostly through classes whose
 * constructor makes a change and whose destructor takes it back. Removing a tree and building a
 * deep one both walk from descriptor to descriptor, a single name at a time, so the length of the
 * whole path does not matter. Failed setup shows as an exception or, in the file writer, as a
 * failed gtest expectation.
 */
#include "support/Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "common/Locations.h"

namespace fs = std::filesystem;

namespace scan::test {

TempDir::TempDir() : TempDir(fs::temp_directory_path().string()) {}

TempDir::TempDir(const std::string& parent) {
  std::string templ = (fs::path(parent) / "spoolscan-XXXXXX").string();
  // mkdtemp puts the chosen name over the X's in place, which is why it gets the string's own
  // buffer.
  if (mkdtemp(templ.data()) == nullptr) throw std::runtime_error("mkdtemp failed in " + parent);
  path_ = templ;
}

namespace {

// Removes parent/name and all below it through descriptors, so that trees
// deeper than a path can name, and folders a test made unreadable, go too.
void RemoveTreeAt(int parent, const char* name) {
  // A symbolic link is looked at as itself, so it is unlinked below and its target stays
  // untouched.
  struct stat st {};
  if (fstatat(parent, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return;
  if (S_ISDIR(st.st_mode)) {
    fchmodat(parent, name, 0700, 0);
    const int fd = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
      if (DIR* dir = fdopendir(fd)) {
        // The names are gathered before anything is removed, so the folder does not change while
        // readdir walks it.
        std::vector<std::string> names;
        while (const dirent* e = readdir(dir)) {
          if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
            names.push_back(e->d_name);
        }
        for (const std::string& n : names) RemoveTreeAt(dirfd(dir), n.c_str());
        // closedir also closes fd; only when fdopendir failed does fd need a close of its own.
        closedir(dir);
      } else {
        close(fd);
      }
    }
    unlinkat(parent, name, AT_REMOVEDIR);
  } else {
    unlinkat(parent, name, 0);
  }
}

}  // namespace

TempDir::~TempDir() { RemoveTreeAt(AT_FDCWD, path_.c_str()); }

void WriteFile(const std::string& path, const std::string& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

// A file that cannot be opened gives an empty string, not an exception; the Database constructor
// relies on this.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

ScratchHome::ScratchHome() {
  // had_ tells an unset HOME from an empty one, so that the destructor can bring back either.
  if (const char* h = getenv("HOME")) {
    saved_ = h;
    had_ = true;
  }
  setenv("HOME", dir_.path().c_str(), 1);
  fs::create_directories(dir_.path() + "/projects/drevik");
}

// dir_ is destroyed after this body, so HOME is restored before the scratch folder goes.
ScratchHome::~ScratchHome() {
  if (had_) {
    setenv("HOME", saved_.c_str(), 1);
  } else {
    unsetenv("HOME");
  }
}

std::string ScratchHome::ParametersFile() const { return scan::ParametersFile(); }

FileWriter::FileWriter(const std::string& path, bool inChild) {
  if (!inChild) {
    fd_ = open(path.c_str(), O_WRONLY | O_APPEND);
    EXPECT_GE(fd_, 0);
    return;
  }
  int ready[2], release[2];
  EXPECT_EQ(pipe(ready), 0);
  EXPECT_EQ(pipe(release), 0);
  // The child sends 'y' once it has the file open, and the constructor waits for that byte. It
  // then blocks on the release pipe, keeping the file open until the parent closes its end.
  pid_ = fork();
  if (pid_ == 0) {
    close(ready[0]);
    // If the child kept this end, its own read would never see the pipe close.
    close(release[1]);
    const int fd = open(path.c_str(), O_WRONLY | O_APPEND);
    char c = fd >= 0 ? 'y' : 'n';
    (void)!write(ready[1], &c, 1);
    (void)!read(release[0], &c, 1);
    _exit(0);
  }
  // Should the child die early, the read below then returns 0 and c stays 'n', which fails the
  // expectations.
  close(ready[1]);
  close(release[0]);
  fd_ = release[1];
  char c = 'n';
  EXPECT_EQ(read(ready[0], &c, 1), 1);
  EXPECT_EQ(c, 'y');
  close(ready[0]);
}

FileWriter::~FileWriter() {
  // In the child case this close is the release signal, so it must come before the wait.
  close(fd_);
  if (pid_ > 0) waitpid(pid_, nullptr, 0);
}

NoAccessOverride::NoAccessOverride() {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[2] = {};
  if (syscall(SYS_capget, &header, data) != 0) return;
  for (const int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER}) {
    // Each data element holds 32 capabilities. CAP_FOWNER is 3, so it is bit 3 of data[0]; the
    // other two are bits 1 and 2 there.
    data[cap / 32].effective &= ~(1u << (cap % 32));
  }
  dropped_ = syscall(SYS_capset, &header, data) == 0;
}

NoAccessOverride::~NoAccessOverride() {
  if (!dropped_) return;
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[2] = {};
  if (syscall(SYS_capget, &header, data) != 0) return;
  // Only the effective set was reduced, and a thread may raise again whatever its permitted set
  // still holds.
  data[0].effective = data[0].permitted;
  data[1].effective = data[1].permitted;
  syscall(SYS_capset, &header, data);
}

// With name "d" and 3 levels the file lands in folder/d/d/d; with 0 levels, in folder itself.
std::string MakeDeepFolders(const std::string& folder, const std::string& name, int levels,
                            const std::string& fileName, const std::string& bytes) {
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  std::string path = folder;
  for (int i = 0; i < levels && fd >= 0; ++i) {
    // The result is not needed: a folder already there is fine, and a real failure shows when
    // openat fails.
    mkdirat(fd, name.c_str(), 0755);
    const int next = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    close(fd);
    fd = next;
    path += "/" + name;
  }
  if (fd < 0) throw std::runtime_error("cannot make the folders below " + folder);
  const int file = openat(fd, fileName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  const bool written =
      file >= 0 && write(file, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  if (file >= 0) close(file);
  close(fd);
  if (!written) throw std::runtime_error("cannot write " + fileName + " below " + folder);
  return path;
}

std::vector<std::string> FolderEntries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

std::time_t LocalTimeT(int year, int month, int day, int hour, int minute, int second) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  // -1 lets mktime work out whether summer time applies on that date.
  tm.tm_isdst = -1;
  return std::mktime(&tm);
}

}  // namespace scan::test
