// A window stand-in for tests: fields, check box, log and label as plain
// values, the error dialog's texts (UTF-8) recorded, and a hook run at each processing of
// pending messages (to click or edit during a walk).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/ScanHost.h"

namespace scan::test {

class TestHost : public ScanHost {
 public:
  std::string directory, baseName, host = "http://127.0.0.1:1/drevikBin/drevik.dll/";
  bool newDocuments = false;
  // The path fields as typed (UTF-8), when they hold what the 8-bit texts
  // cannot.
  std::optional<std::string> typedDirectory, typedBaseName;
  bool ctrl = false;
  std::vector<std::string> log{"MemoSpl"};
  std::string status = "...";
  std::vector<std::string> errors;
  int logShown = 0;
  // The log lines, the drawing of the log and the label's texts, in order.
  std::vector<std::string> events;
  std::function<void()> onPendingMessages;

  std::string DirectoryText() const override { return directory; }
  void SetDirectoryText(const std::string& t) override { directory = t; }
  std::string BaseNameText() const override { return baseName; }
  void SetBaseNameText(const std::string& t) override { baseName = t; }
  std::string HostText() const override { return host; }
  void SetHostText(const std::string& t) override { host = t; }
  bool NewDocumentsWanted() const override { return newDocuments; }
  std::string DirectoryTyped() const override {
    return typedDirectory ? *typedDirectory : ScanHost::DirectoryTyped();
  }
  std::string BaseNameTyped() const override {
    return typedBaseName ? *typedBaseName : ScanHost::BaseNameTyped();
  }
  void ClearLog() override { log.clear(); }
  void AddLogLine(const std::string& line) override {
    log.push_back(line);
    events.push_back("log " + line);
  }
  void ShowLog() override {
    ++logShown;
    events.push_back("log shown");
  }
  void SetStatusText(const std::string& text) override {
    status = text;
    events.push_back("label " + text);
  }
  void ProcessPendingMessages() override {
    if (onPendingMessages) onPendingMessages();
  }
  void ShowError(const std::string& message) override { errors.push_back(message); }
  bool CtrlKeyDown() const override { return ctrl; }
};

}  // namespace scan::test
