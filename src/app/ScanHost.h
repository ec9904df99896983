// What the walk and the pipeline need of the window: its three fields, the
// check box, the log, the status label, pending messages, the error dialog
// and the Ctrl key. Texts cross this interface as 8-bit (Windows-1252) text,
// but for the error dialog's, which is UTF-8 (DialogText): a name on disk
// may have no 8-bit form.
#pragma once

#include <string>

#include "common/Text.h"
#include "web/Exchange.h"

namespace scan {

class ScanHost : public StatusLabel {
 public:
  virtual std::string DirectoryText() const = 0;  // edtDirectory
  virtual void SetDirectoryText(const std::string& text) = 0;
  virtual std::string BaseNameText() const = 0;  // edtBaseName
  virtual void SetBaseNameText(const std::string& text) = 0;
  virtual std::string HostText() const = 0;  // edtHost
  virtual void SetHostText(const std::string& text) = 0;
  virtual bool NewDocumentsWanted() const = 0;  // checkboxNew
  // The two path fields as typed, in UTF-8, where the 8-bit texts above
  // have "?" for a character the code page lacks.
  virtual std::string DirectoryTyped() const { return Utf8FromCp1252(DirectoryText()); }
  virtual std::string BaseNameTyped() const { return Utf8FromCp1252(BaseNameText()); }

  virtual void ClearLog() = 0;  // MemoSpl
  // Lines reach the log in order; the window may draw them a little later.
  virtual void AddLogLine(const std::string& line) = 0;
  // Draws every line added so far: when a scan ends and before a request.
  virtual void ShowLog() = 0;

  virtual void ProcessPendingMessages() = 0;
  virtual void ShowError(const std::string& utf8Message) = 0;
  virtual bool CtrlKeyDown() const = 0;
};

}  // namespace scan
