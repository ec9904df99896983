// The main window: the three fields, the check box, the scan button, the log
// and the status label, at fixed pixel positions. It owns the HTTP client and
// the scan driver, and is the driver's ScanHost.
#pragma once

#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringList>
#include <QWidget>

#include "app/ScanHost.h"
#include "app/Scanner.h"
#include "web/HttpClient.h"

namespace scan {

class TForm1 : public QWidget, public ScanHost {
  Q_OBJECT

 public:
  explicit TForm1(QWidget* parent = nullptr);

  QLineEdit* edtDirectory;
  QLineEdit* edtBaseName;
  QLineEdit* edtHost;
  QPushButton* BtnScanFiles;
  QCheckBox* checkboxNew;
  QPlainTextEdit* MemoSpl;
  QLabel* LbInfoIDHttp;

  Scanner& Driver() { return scanner_; }

  // ScanHost
  std::string DirectoryText() const override;
  void SetDirectoryText(const std::string& text) override;
  std::string BaseNameText() const override;
  void SetBaseNameText(const std::string& text) override;
  std::string HostText() const override;
  void SetHostText(const std::string& text) override;
  bool NewDocumentsWanted() const override;
  std::string DirectoryTyped() const override;
  std::string BaseNameTyped() const override;
  void ClearLog() override;
  void AddLogLine(const std::string& line) override;
  void ShowLog() override;
  void SetStatusText(const std::string& text) override;
  void ProcessPendingMessages() override;
  void ShowError(const std::string& utf8Message) override;
  bool CtrlKeyDown() const override;

 public slots:
  void BtnScanFilesClick();
  void FormActivate();

 protected:
  bool event(QEvent* e) override;

 private:
  void FormCreate();

  // Lines not yet in MemoSpl: drawing the log once per file would cost more
  // than the file's work, so lines go in at most every kLogRedrawMs.
  static constexpr qint64 kLogRedrawMs = 30;
  void AppendPendingLog();
  QStringList pendingLog_;
  QElapsedTimer sinceLogRedraw_;

  HttpClient IdHTTP1;
  Scanner scanner_;
  bool activated_ = false;
};

}  // namespace scan
