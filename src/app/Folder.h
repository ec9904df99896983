// One folder of the walk, opened once: its identity (device and inode) and
// both of its listings come from that one open, so a folder swapped between
// the two is neither walked twice nor taken for another. Also the folders a
// walk reaches from its root without following any link.
#pragma once

#include <dirent.h>
#include <sys/types.h>

#include <set>
#include <string>
#include <utility>

namespace scan {

using FolderKey = std::pair<dev_t, ino_t>;
using FolderKeys = std::set<FolderKey>;

class FolderListing {
 public:
  // Opens the folder (a path as on disk: UTF-8). On failure IsOpen() is
  // false and error() holds the errno.
  explicit FolderListing(const std::string& onDiskPath);
  ~FolderListing();
  FolderListing(const FolderListing&) = delete;
  FolderListing& operator=(const FolderListing&) = delete;

  bool IsOpen() const { return dir_ != nullptr; }
  int error() const { return error_; }
  FolderKey Key() const { return key_; }

  struct Entry {
    std::string name;     // as on disk
    bool folder = false;  // a folder, or a link to one
    bool link = false;    // a symbolic link
    FolderKey key{};      // of the folder it leads to, for a link to one
  };
  // The next entry but "." and "..", in the order the file system lists
  // them. False at the end, and when the listing fails (error() then holds
  // the errno).
  bool Next(Entry& entry);
  // Starts the listing over.
  void Rewind();

 private:
  DIR* dir_ = nullptr;
  int error_ = 0;
  FolderKey key_{};
};

// The folders below the root (the root included) reached without following
// any link, skipping names that begin with "."; folders that cannot be
// listed add nothing below them.
FolderKeys FoldersReachedWithoutLinks(const std::string& onDiskRoot);

}  // namespace scan
