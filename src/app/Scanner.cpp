#include "app/Scanner.h"

#include <filesystem>
#include <vector>

#include "common/Locations.h"
#include "common/Text.h"

namespace fs = std::filesystem;

namespace scan {

bool FolderExists(const std::string& path) {
  std::error_code ec;
  return !path.empty() && fs::is_directory(Utf8FromCp1252(path), ec);
}

bool FileExists(const std::string& path) {
  std::error_code ec;
  if (path.empty()) return false;
  const fs::path p = Utf8FromCp1252(path);
  return fs::exists(p, ec) && !fs::is_directory(p, ec);
}

bool MatchesMask(const std::string& name, const std::string& mask) {
  const std::string n = UpperCase(name), m = UpperCase(mask);
  // Iterative wildcard match with one back-track point.
  size_t i = 0, j = 0, star = std::string::npos, mark = 0;
  while (i < n.size()) {
    if (j < m.size() && (m[j] == '?' || m[j] == n[i])) {
      ++i;
      ++j;
    } else if (j < m.size() && m[j] == '*') {
      star = j++;
      mark = i;
    } else if (star != std::string::npos) {
      j = star + 1;
      i = ++mark;
    } else {
      return false;
    }
  }
  while (j < m.size() && m[j] == '*') ++j;
  return j == m.size();
}

void Scanner::BtnScanFilesClick() {
  try {
    if (!FolderExists(host_.DirectoryText())) return;
    if (!FileExists(host_.BaseNameText())) return;
    host_.ClearLog();
    ScanFolder(host_.DirectoryText(), "*.spl");
  } catch (const std::exception& e) {
    host_.ShowError(e.what());
  }
}

void Scanner::ScanFolder(std::string folder, const std::string& mask) {
  if (folder.empty() || folder.back() != kPathSeparator) folder += kPathSeparator;
  const fs::path where = Utf8FromCp1252(folder);

  std::error_code ec;
  for (fs::directory_iterator it(where, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code kind;
    if (it->is_directory(kind)) continue;
    const std::string name = Cp1252FromUtf8(it->path().filename().string());
    if (!MatchesMask(name, mask)) continue;
    host_.ProcessPendingMessages();
    const std::string path = folder + name;
    host_.AddLogLine(path);
    ProcessSpoolFile(path);
    ++FilesScanned_;
  }

  std::vector<std::string> folders;
  ec.clear();
  for (fs::directory_iterator it(where, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code kind;
    const std::string name = Cp1252FromUtf8(it->path().filename().string());
    if (it->is_directory(kind) && !name.empty() && name[0] != '.') folders.push_back(folder + name);
  }
  for (const std::string& sub : folders) ScanFolder(sub, mask);
}

}  // namespace scan
