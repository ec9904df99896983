// The scan driver: the button's click, the recursive walk of the spool
// folder, the per-file pipeline and the two counters of the process. Runs on
// the window's thread; the window answers only between files.
#pragma once

#include <string>

#include "app/Folder.h"
#include "app/ScanHost.h"
#include "web/HttpClient.h"

namespace scan {

// The families of stages of one file, as a measurement sees them.
enum class StageFamily { Parse, ParameterDocument, Store, Update, Report };

// Told when the processing of a file enters a family of stages and when it
// is over (returned or failed). Unset by default; only measurements set it.
class StageObserver {
 public:
  virtual ~StageObserver() = default;
  virtual void Enter(StageFamily family) = 0;
  virtual void Done() = 0;
};

class Scanner {
 public:
  Scanner(ScanHost& host, HttpClient& http) : host_(host), http_(http) {}

  // Checks both paths, clears the log and walks the spool folder. A failure
  // ends this scan and is shown in the error dialog.
  void BtnScanFilesClick();

  // Files matching mask first, in the order listed, then the sub-folders
  // (not those whose name begins with ".") depth first; each folder once,
  // by its own path: a link to a folder the walk reaches without links is
  // not followed. An entry whose name has no 8-bit form, and a folder that
  // cannot be listed, fail when the walk reaches them.
  void ScanFolder(std::string folder, const std::string& mask);

  // Reads, checks and stores one spool file; failures pass out once the
  // file's resources are released.
  void ProcessSpoolFile(const std::string& SpoolPath);

  long FilesScanned() const { return FilesScanned_; }
  long DocumentsListed() const { return DocumentsListed_; }

  void SetStageObserver(StageObserver* observer) { observer_ = observer; }

 private:
  struct Walk {
    FolderKeys reachedWithoutLinks;  // walked by their own paths, never through a link
    FolderKeys walked;               // entered so far
  };
  void WalkFolder(std::string folder, const std::string& mask, Walk& walk);

  void Enter(StageFamily family) {
    if (observer_ != nullptr) observer_->Enter(family);
  }

  ScanHost& host_;
  HttpClient& http_;
  long FilesScanned_ = 0;
  long DocumentsListed_ = 0;
  StageObserver* observer_ = nullptr;
};

// Does a folder, or a file that is not a folder, of that 8-bit name exist.
bool FolderExists(const std::string& path);
bool FileExists(const std::string& path);

// The file system's pattern match: "*" and "?", letters in either case.
bool MatchesMask(const std::string& name, const std::string& mask);

}  // namespace scan
