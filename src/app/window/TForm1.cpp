#include "app/window/TForm1.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMessageBox>
#include <clocale>

#include "app/StartUp.h"
#include "common/Failure.h"
#include "common/Locations.h"
#include "common/Text.h"

namespace scan {
namespace {

QString ToQt(const std::string& text) { return QString::fromStdString(Utf8FromCp1252(text)); }
std::string FromQt(const QString& text) { return Cp1252FromUtf8(text.toStdString()); }

QFont PixelFont(const char* family, int pixels, bool bold = false) {
  QFont font(family);
  font.setPixelSize(pixels);
  font.setBold(bold);
  return font;
}

}  // namespace

TForm1::TForm1(QWidget* parent) : QWidget(parent), scanner_(*this, IdHTTP1) {
  setObjectName("Form1");
  setWindowTitle("Form1");
  // The stored size is the outer frame; the client area is what is left
  // inside a usual frame and caption.
  move(196, 110);
  resize(367 - 8, 535 - 27);
  setFont(PixelFont("MS Sans Serif", 11));

  edtDirectory = new QLineEdit(ToQt(DefaultDirectory()), this);
  edtDirectory->setObjectName("edtDirectory");
  edtDirectory->setGeometry(8, 3, 333, 21);

  edtBaseName = new QLineEdit(ToQt(DefaultBaseName()), this);
  edtBaseName->setObjectName("edtBaseName");
  edtBaseName->setGeometry(8, 25, 333, 21);

  edtHost = new QLineEdit(ToQt(DefaultHost()), this);
  edtHost->setObjectName("edtHost");
  edtHost->setGeometry(8, 45, 333, 21);

  BtnScanFiles = new QPushButton("Scanner les fichiers du spooler", this);
  BtnScanFiles->setObjectName("BtnScanFiles");
  BtnScanFiles->setGeometry(8, 72, 333, 33);
  BtnScanFiles->setFont(PixelFont("Comic Sans MS", 13, true));

  checkboxNew = new QCheckBox(QString::fromUtf8("insérer les nouveaux fichiers détectés"), this);
  checkboxNew->setObjectName("checkboxNew");
  checkboxNew->setGeometry(15, 115, 326, 17);
  checkboxNew->setChecked(false);

  MemoSpl = new QPlainTextEdit(this);
  MemoSpl->setObjectName("MemoSpl");
  MemoSpl->setGeometry(13, 155, 333, 338);
  MemoSpl->setPlainText("MemoSpl");
  MemoSpl->setTabChangesFocus(true);  // Tab moves on, as from every other control

  LbInfoIDHttp = new QLabel("...", this);
  LbInfoIDHttp->setObjectName("LbInfoIDHttp");
  LbInfoIDHttp->move(10, 480);
  LbInfoIDHttp->adjustSize();

  // Focus order as the window definition gives it.
  QWidget::setTabOrder(edtDirectory, edtBaseName);
  QWidget::setTabOrder(edtBaseName, BtnScanFiles);
  QWidget::setTabOrder(BtnScanFiles, MemoSpl);
  QWidget::setTabOrder(MemoSpl, edtHost);
  QWidget::setTabOrder(edtHost, checkboxNew);

  connect(BtnScanFiles, &QPushButton::clicked, this, &TForm1::BtnScanFilesClick);
  FormCreate();
}

void TForm1::FormCreate() {
  // Amounts and dates are read and written by the system's own routines
  // ("." as decimal mark, day first). The application object has taken the
  // machine's locale; put the C library's numbers back on ".", so no
  // formatting of a number anywhere turns it into a ",".
  std::setlocale(LC_NUMERIC, "C");
}

bool TForm1::event(QEvent* e) {
  if (e->type() == QEvent::WindowActivate && !activated_) {
    activated_ = true;
    FormActivate();
  }
  return QWidget::event(e);
}

void TForm1::FormActivate() {
  try {
    FormActivateWork(*this, IdHTTP1);
  } catch (const std::exception& e) {
    ShowError(DialogText(e));
  }
}

void TForm1::BtnScanFilesClick() { scanner_.BtnScanFilesClick(); }

std::string TForm1::DirectoryText() const { return FromQt(edtDirectory->text()); }
void TForm1::SetDirectoryText(const std::string& text) { edtDirectory->setText(ToQt(text)); }
std::string TForm1::BaseNameText() const { return FromQt(edtBaseName->text()); }
void TForm1::SetBaseNameText(const std::string& text) { edtBaseName->setText(ToQt(text)); }
std::string TForm1::HostText() const { return FromQt(edtHost->text()); }
void TForm1::SetHostText(const std::string& text) { edtHost->setText(ToQt(text)); }
bool TForm1::NewDocumentsWanted() const { return checkboxNew->isChecked(); }
std::string TForm1::DirectoryTyped() const { return edtDirectory->text().toStdString(); }
std::string TForm1::BaseNameTyped() const { return edtBaseName->text().toStdString(); }

void TForm1::ClearLog() {
  pendingLog_.clear();
  MemoSpl->clear();
}

void TForm1::AddLogLine(const std::string& line) { pendingLog_.append(ToQt(line)); }

void TForm1::AppendPendingLog() {
  sinceLogRedraw_.start();
  if (pendingLog_.isEmpty()) return;
  // The scan's lines are not edits the user could undo; an undo history
  // would also keep what the log holds a second time.
  MemoSpl->setUndoRedoEnabled(false);
  MemoSpl->appendPlainText(pendingLog_.join('\n'));
  MemoSpl->setUndoRedoEnabled(true);
  pendingLog_.clear();
}

void TForm1::ShowLog() {
  AppendPendingLog();
  MemoSpl->repaint();
}

void TForm1::SetStatusText(const std::string& text) {
  LbInfoIDHttp->setText(ToQt(text));
  LbInfoIDHttp->adjustSize();
}

void TForm1::ProcessPendingMessages() {
  if (!sinceLogRedraw_.isValid() || sinceLogRedraw_.elapsed() >= kLogRedrawMs) AppendPendingLog();
  QCoreApplication::processEvents();
}

void TForm1::ShowError(const std::string& utf8Message) {
  QMessageBox::critical(this, QApplication::applicationName(), QString::fromStdString(utf8Message));
}

bool TForm1::CtrlKeyDown() const {
  return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
}

}  // namespace scan
