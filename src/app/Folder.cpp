/*
 * Lists a folder through one descriptor and gathers the identities of folders reachable without
 * links. The constructor opens the folder and records its key, Next draws entries from that
 * stream, and Rewind restarts it for another pass. FoldersReachedWithoutLinks runs such listings
 * over a stack of pending paths instead of recursing.
 */
#include "app/Folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace scan {

FolderListing::FolderListing(const std::string& onDiskPath) {
  const int fd = open(onDiskPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    error_ = errno;
    return;
  }
  struct stat st {};
  if (fstat(fd, &st) != 0) {
    error_ = errno;
    close(fd);
    return;
  }
  key_ = {st.st_dev, st.st_ino};
  // On success the stream owns fd and closedir releases it; on failure fd must still be closed
  // here.
  dir_ = fdopendir(fd);
  if (dir_ == nullptr) {
    error_ = errno;
    close(fd);
  }
}

FolderListing::~FolderListing() {
  if (dir_ != nullptr) closedir(dir_);
}

// Requires IsOpen(): dir_ reaches readdir unchecked.
bool FolderListing::Next(Entry& entry) {
  for (;;) {
    // readdir returns null both at the end and on failure; only an errno cleared beforehand tells
    // them apart.
    errno = 0;
    const dirent* d = readdir(dir_);
    if (d == nullptr) {
      error_ = errno;
      return false;
    }
    if (std::strcmp(d->d_name, ".") == 0 || std::strcmp(d->d_name, "..") == 0) continue;
    entry.name = d->d_name;
    entry.link = d->d_type == DT_LNK;
    entry.folder = d->d_type == DT_DIR;
    entry.key = {};
    struct stat st {};
    if (d->d_type == DT_UNKNOWN && fstatat(dirfd(dir_), d->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
      entry.link = S_ISLNK(st.st_mode);
      entry.folder = S_ISDIR(st.st_mode);
    }
    // A link counts as what it leads to; a link that leads nowhere is no
    // folder.
    if (entry.link) {
      entry.folder = fstatat(dirfd(dir_), d->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
      if (entry.folder) entry.key = {st.st_dev, st.st_ino};
    }
    return true;
  }
}

void FolderListing::Rewind() {
  rewinddir(dir_);
  error_ = 0;
}

FolderKeys FoldersReachedWithoutLinks(const std::string& onDiskRoot) {
  FolderKeys keys;
  std::vector<std::string> pending{onDiskRoot};
  while (!pending.empty()) {
    std::string path = std::move(pending.back());
    pending.pop_back();
    FolderListing folder(path);
    // A folder met again (a bind mount of one of its parents) adds nothing.
    if (!folder.IsOpen() || !keys.insert(folder.Key()).second) continue;
    // Roots "/a" and "/a/" both give "/a/b" for an entry named b.
    if (path.empty() || path.back() != '/') path += '/';
    FolderListing::Entry e;
    while (folder.Next(e)) {
      // A folder reachable only through a link therefore stays out of the keys.
      if (e.folder && !e.link && e.name[0] != '.') pending.push_back(path + e.name);
    }
  }
  return keys;
}

}  // namespace scan
