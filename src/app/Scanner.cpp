#include "app/Scanner.h"

#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <vector>

#include "common/Failure.h"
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
    host_.ShowLog();
  } catch (const std::exception& e) {
    host_.ShowLog();
    host_.ShowError(DialogText(e));
  }
}

void Scanner::ScanFolder(std::string folder, const std::string& mask) {
  WalkedFolders walked;
  WalkFolder(std::move(folder), mask, walked);
}

namespace {

// The road of an entry that cannot be opened, for a name the code page
// cannot write: it would otherwise read as "?" and stand for another entry.
[[noreturn]] void UnwritableName(const char* what, const std::string& folder,
                                 const std::string& utf8Name) {
  throw NameFailure(std::string("Impossible d'ouvrir le ") + what + " \"" + Utf8FromCp1252(folder) +
                    utf8Name +
                    "\". Son nom ne peut pas s'\xC3\xA9"
                    "crire dans la page de codes Windows-1252.");
}

}  // namespace

void Scanner::WalkFolder(std::string folder, const std::string& mask, WalkedFolders& walked) {
  if (folder.empty() || folder.back() != kPathSeparator) folder += kPathSeparator;
  const fs::path where = Utf8FromCp1252(folder);

  // A folder reached again, through a link or a loop, is not walked again.
  struct stat st {};
  if (stat(where.c_str(), &st) == 0 && !walked.insert({st.st_dev, st.st_ino}).second) return;

  std::error_code ec;
  for (fs::directory_iterator it(where, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code kind;
    if (it->is_directory(kind)) continue;
    const std::string utf8Name = it->path().filename().string();
    const std::optional<std::string> name = Cp1252FormOf(utf8Name);
    if (!MatchesMask(name ? *name : Cp1252FromUtf8(utf8Name), mask)) continue;
    host_.ProcessPendingMessages();
    if (!name) UnwritableName("fichier", folder, utf8Name);
    const std::string path = folder + *name;
    host_.AddLogLine(path);
    ProcessSpoolFile(path);
    ++FilesScanned_;
  }

  // Sub-folders in the order listed; a name with no 8-bit form is kept as
  // it stands on disk, to fail when its turn comes.
  struct SubFolder {
    std::string path;      // 8-bit, empty when the name has no 8-bit form
    std::string utf8Name;  // as on disk
  };
  std::vector<SubFolder> folders;
  ec.clear();
  for (fs::directory_iterator it(where, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code kind;
    const std::string utf8Name = it->path().filename().string();
    if (!it->is_directory(kind) || utf8Name.empty() || utf8Name[0] == '.') continue;
    const std::optional<std::string> name = Cp1252FormOf(utf8Name);
    folders.push_back({name ? folder + *name : std::string(), utf8Name});
  }
  for (const SubFolder& sub : folders) {
    if (sub.path.empty()) UnwritableName("dossier", folder, sub.utf8Name);
    WalkFolder(sub.path, mask, walked);
  }
}

}  // namespace scan
