#include "app/Scanner.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <vector>

#include "app/Folder.h"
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

namespace {

// The road of an entry that cannot be opened, for a name the code page
// cannot write: it would otherwise read as "?" and stand for another entry.
// The text is UTF-8; what names the entry with its article.
[[noreturn]] void UnwritableName(const char* what, const std::string& utf8Path) {
  throw NameFailure(std::string("Impossible d'ouvrir ") + what + " \"" + utf8Path +
                    "\". Son nom ne peut pas s'\xC3\xA9"
                    "crire dans la page de codes Windows-1252.");
}

constexpr char kTheDatabase[] =
    "la base de donn\xC3\xA9"
    "es";  // UTF-8

void RefuseUnwritable(const char* what, const std::string& typed) {
  if (!Cp1252FormOf(typed)) UnwritableName(what, typed);
}

// A folder that cannot be listed takes the road of a file that cannot be
// opened: skipping it would leave its documents unread without a word.
[[noreturn]] void UnlistableFolder(const std::string& folder, int error) {
  throw Failure("Impossible d'ouvrir le dossier \"" + folder + "\". " +
                Cp1252FromUtf8(std::strerror(error)));
}

}  // namespace

void Scanner::BtnScanFilesClick() {
  try {
    // A typed character the code page lacks would read as "?" and name
    // another entry, or none.
    RefuseUnwritable("le dossier", host_.DirectoryTyped());
    if (!FolderExists(host_.DirectoryText())) return;
    RefuseUnwritable(kTheDatabase, host_.BaseNameTyped());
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
  Walk walk;
  walk.reachedWithoutLinks = FoldersReachedWithoutLinks(Utf8FromCp1252(folder));
  WalkFolder(std::move(folder), mask, walk);
}

void Scanner::WalkFolder(std::string folder, const std::string& mask, Walk& walk) {
  const std::string named = folder;
  if (folder.empty() || folder.back() != kPathSeparator) folder += kPathSeparator;

  // Sub-folders in the order listed; a name with no 8-bit form is kept as
  // it stands on disk, to fail when its turn comes.
  struct SubFolder {
    std::string path;      // 8-bit, empty when the name has no 8-bit form
    std::string utf8Name;  // as on disk
  };
  std::vector<SubFolder> folders;
  {
    FolderListing listing(Utf8FromCp1252(folder));
    if (!listing.IsOpen()) {
      // A folder gone since it was listed holds nothing to read.
      if (listing.error() == ENOENT) return;
      UnlistableFolder(named, listing.error());
    }
    // A folder reached again, through a link or a loop, is not walked again.
    if (!walk.walked.insert(listing.Key()).second) return;

    FolderListing::Entry e;
    while (listing.Next(e)) {
      if (e.folder) continue;
      const std::optional<std::string> name = Cp1252FormOf(e.name);
      if (!MatchesMask(name ? *name : Cp1252FromUtf8(e.name), mask)) continue;
      host_.ProcessPendingMessages();
      if (!name) UnwritableName("le fichier", Utf8FromCp1252(folder) + e.name);
      const std::string path = folder + *name;
      host_.AddLogLine(path);
      ProcessSpoolFile(path);
      ++FilesScanned_;
    }
    if (listing.error() != 0) UnlistableFolder(named, listing.error());

    listing.Rewind();
    while (listing.Next(e)) {
      if (!e.folder || e.name[0] == '.') continue;
      // The walk reaches that folder by its own path, whatever the order.
      if (e.link && walk.reachedWithoutLinks.count(e.key) != 0) continue;
      const std::optional<std::string> name = Cp1252FormOf(e.name);
      folders.push_back({name ? folder + *name : std::string(), e.name});
    }
    if (listing.error() != 0) UnlistableFolder(named, listing.error());
  }
  for (const SubFolder& sub : folders) {
    if (sub.path.empty()) UnwritableName("le dossier", Utf8FromCp1252(folder) + sub.utf8Name);
    WalkFolder(sub.path, mask, walk);
  }
}

}  // namespace scan
