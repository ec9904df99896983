// Scratch folders and files for tests. Each TempDir is a fresh folder under
// the system's temporary folder, removed with everything in it at the end.
#pragma once

#include <string>

namespace scan::test {

class TempDir {
 public:
  TempDir();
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

}  // namespace scan::test
