#include "support/Files.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "common/Locations.h"

namespace fs = std::filesystem;

namespace scan::test {

TempDir::TempDir() {
  std::string templ = (fs::temp_directory_path() / "spoolscan-XXXXXX").string();
  if (mkdtemp(templ.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = templ;
}

TempDir::~TempDir() {
  std::error_code ec;
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(path_, ec);
}

void WriteFile(const std::string& path, const std::string& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

ScratchHome::ScratchHome() {
  if (const char* h = getenv("HOME")) {
    saved_ = h;
    had_ = true;
  }
  setenv("HOME", dir_.path().c_str(), 1);
  fs::create_directories(dir_.path() + "/projects/drevik");
}

ScratchHome::~ScratchHome() {
  if (had_) {
    setenv("HOME", saved_.c_str(), 1);
  } else {
    unsetenv("HOME");
  }
}

std::string ScratchHome::ParametersFile() const { return scan::ParametersFile(); }

}  // namespace scan::test
