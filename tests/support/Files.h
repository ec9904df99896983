// Scratch folders and files for tests. Each TempDir is a fresh folder under
// the system's temporary folder, removed with everything in it at the end.
#pragma once

#include <ctime>
#include <string>
#include <vector>

#include <sys/types.h>

namespace scan::test {

class TempDir {
 public:
  TempDir();
  explicit TempDir(const std::string& parent);  // under another folder
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  // path() + "/" + relative
  std::string operator/(const std::string& relative) const { return path_ + "/" + relative; }

 private:
  std::string path_;
};

// Writes bytes as they are, creating the parent folders.
void WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);

// Points HOME at a scratch folder while it lives, so the local projects root
// and the two XML files lie inside it.
class ScratchHome {
 public:
  ScratchHome();
  ~ScratchHome();
  const std::string& home() const { return dir_.path(); }
  std::string ParametersFile() const;

 private:
  TempDir dir_;
  std::string saved_;
  bool had_ = false;
};

// Holds a file open for writing, as the spooler does while it prints: in
// this process, or in a child process, until dropped.
class FileWriter {
 public:
  FileWriter(const std::string& path, bool inChild);
  ~FileWriter();
  FileWriter(const FileWriter&) = delete;
  FileWriter& operator=(const FileWriter&) = delete;

 private:
  int fd_ = -1;  // the file, or the pipe that releases the child
  pid_t pid_ = -1;
};

// While it lives, file permissions hold for this thread even when it runs
// as root: the capabilities that override them are dropped from its
// effective set, and given back at the end.
class NoAccessOverride {
 public:
  NoAccessOverride();
  ~NoAccessOverride();
  NoAccessOverride(const NoAccessOverride&) = delete;
  NoAccessOverride& operator=(const NoAccessOverride&) = delete;

 private:
  bool dropped_ = false;
};

// Makes folder/name/name/... levels deep and writes a file of those bytes
// in the deepest, without ever naming a path past the system's limit;
// returns the deepest folder's path.
std::string MakeDeepFolders(const std::string& folder, const std::string& name, int levels,
                            const std::string& fileName, const std::string& bytes);

// The entries of a folder, by name, sorted.
std::vector<std::string> FolderEntries(const std::string& folder);

// The time_t of a local date and time.
std::time_t LocalTimeT(int year, int month, int day, int hour, int minute, int second);

}  // namespace scan::test
