/*
 * Drives a real TForm1 through its own controls and checks the fields, the log, the error dialog
 * and the driver's file count. A click on BtnScanFiles runs the whole scan before it returns, so a
 * test that must act in the middle of one queues its action with a zero timer beforehand, and the
 * walk delivers it when it processes pending messages. Error dialogs block in the same way, so a
 * DialogCloser has to exist before the click that raises one. The Window fixture gives its tests a
 * scratch home and a form already shown; the start-up and accented-home tests build their own,
 * because they need other surroundings before the form is constructed.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/window/TForm1.h"
#include "support/Files.h"

namespace scan {
namespace {

using test::TempDir;
using test::WriteFile;

// A file with this content is scanned without error and adds just one line to the log, its own
// path, so the tests can predict the log from the file names alone.
const char kNoHeaderEnd[] = "NO HEADER END\r\n";

// An empty log gives a list holding one empty string, not an empty list, because split() keeps
// empty parts.
QStringList LogLines(const TForm1& form) { return form.MemoSpl->toPlainText().split('\n'); }

std::string OpenMessage(const std::string& path, int error) {
  return "Impossible d'ouvrir le fichier \"" + path + "\". " + std::strerror(error);
}

// Watches for the application's modal dialog, reads its text and closes it.
class DialogCloser {
 public:
  // The dialog runs its own event loop inside click(), and the timer fires in that loop. Without a
  // closer, click() would wait for a user and the test would hang. Ticks that find no message box
  // as the active modal widget do nothing.
  DialogCloser() {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr) return;
      // Runs before close(), since the scan resumes once the dialog is closed and the state under
      // it could no longer be observed.
      if (onShown) onShown();
      texts.push_back(box->text());
      icons.push_back(box->icon());
      box->close();
    });
    timer_.start();
  }
  QStringList texts;
  // Filled together with texts, so entry i of both belongs to the same dialog.
  std::vector<QMessageBox::Icon> icons;
  std::function<void()> onShown;  // run while the dialog is up

 private:
  QTimer timer_;
};

// Members are built in declaration order, and that order matters: db is derived from home, and the
// form takes its default paths from the home directory in its constructor. Destruction runs the
// other way, so the form goes before the scratch home does.
class Window : public testing::Test {
 protected:
  // The default spool folder exists and the parameter document is fresh, so
  // the first activation changes no field and sends no request.
  Window() {
    // The form is already constructed here but not yet activated. These files must be in place
    // before show(), because activation is what looks at them.
    WriteFile(db, "");
    WriteFile(home.ParametersFile(), "<?xml version=\"1.0\"?><document/>");
    std::filesystem::create_directories(home.home() + "/projects/drevik/data/spool");
    form.show();
  }
  // Sets the database field to the existing file too, so the folder is the only thing a test
  // varies.
  void Point(const std::string& folder) {
    form.edtDirectory->setText(QString::fromStdString(folder));
    form.edtBaseName->setText(QString::fromStdString(db));
  }

  test::ScratchHome home;
  std::string db = home.home() + "/projects/drevik/drevikline.db";
  TForm1 form;
};

TEST_F(Window, ControlsAsDefined) {
  EXPECT_EQ(form.objectName(), "Form1");
  EXPECT_EQ(form.windowTitle(), "Form1");
  EXPECT_EQ(form.pos(), QPoint(196, 110));
  // The stored 367 x 535 is the outer size; the client area is that less a
  // usual frame and caption.
  EXPECT_EQ(form.size(), QSize(359, 508));
  EXPECT_EQ(form.font().family(), "MS Sans Serif");
  EXPECT_EQ(form.font().pixelSize(), 11);
  EXPECT_EQ(form.findChild<QMenuBar*>(), nullptr);

  // Hides the fixture member of the same name, which is why the member is reached through this->.
  const QString home = QString::fromStdString(this->home.home());
  // A null geometry means the table does not check the rectangle; the label's position and size
  // are checked after the loop.
  struct Control {
    const char* name;
    const char* kind;
    QString text;
    QRect geometry;
  };
  const std::vector<Control> controls = {
      {"edtDirectory", "QLineEdit", home + "/projects/drevik/data/spool", {8, 3, 333, 21}},
      {"edtBaseName", "QLineEdit", home + "/projects/drevik/drevikline.db", {8, 25, 333, 21}},
      {"edtHost", "QLineEdit", "http://localhost/drevikBin/drevik.dll/", {8, 45, 333, 21}},
      {"BtnScanFiles", "QPushButton", "Scanner les fichiers du spooler", {8, 72, 333, 33}},
      {"checkboxNew",
       "QCheckBox",
       QString::fromUtf8("insérer les nouveaux fichiers détectés"),
       {15, 115, 326, 17}},
      {"MemoSpl", "QPlainTextEdit", "MemoSpl", {13, 155, 333, 338}},
      {"LbInfoIDHttp", "QLabel", "...", {}},
  };
  for (const Control& c : controls) {
    SCOPED_TRACE(c.name);
    QWidget* w = form.findChild<QWidget*>(c.name);
    // Stops the test on a missing control, as the lines below dereference the pointer.
    ASSERT_NE(w, nullptr);
    EXPECT_STREQ(w->metaObject()->className(), c.kind);
    QString text;
    // At most one of these casts succeeds for a given control; the push button and the check box
    // both go through QAbstractButton. A control of another kind would leave the text empty.
    if (auto* e = qobject_cast<QLineEdit*>(w)) text = e->text();
    if (auto* b = qobject_cast<QAbstractButton*>(w)) text = b->text();
    if (auto* m = qobject_cast<QPlainTextEdit*>(w)) text = m->toPlainText();
    if (auto* l = qobject_cast<QLabel*>(w)) text = l->text();
    EXPECT_EQ(text, c.text);
    if (!c.geometry.isNull()) {
      EXPECT_EQ(w->geometry(), c.geometry);
    }
  }
  EXPECT_EQ(form.LbInfoIDHttp->pos(), QPoint(10, 480));
  EXPECT_EQ(form.LbInfoIDHttp->size(), form.LbInfoIDHttp->sizeHint());  // sized to its text
  EXPECT_FALSE(form.checkboxNew->isChecked());
  EXPECT_TRUE(form.BtnScanFiles->isEnabled());
  EXPECT_EQ(form.BtnScanFiles->font().family(), "Comic Sans MS");
  EXPECT_EQ(form.BtnScanFiles->font().pixelSize(), 13);
  EXPECT_TRUE(form.BtnScanFiles->font().bold());
}

// The focus chain is a ring, so the walk ends when it is back at edtDirectory. It also passes
// through the form itself and inner parts of controls; the ancestor and TabFocus tests drop those.
// The expected order is not the order on screen: edtHost sits at y 45 but comes after MemoSpl at y
// 155.
TEST_F(Window, FocusOrder) {
  QStringList order;
  QWidget* w = form.edtDirectory;
  do {
    if ((w->focusPolicy() & Qt::TabFocus) && form.isAncestorOf(w)) order << w->objectName();
    w = w->nextInFocusChain();
  } while (w != form.edtDirectory);
  EXPECT_EQ(order, (QStringList{"edtDirectory", "edtBaseName", "BtnScanFiles", "MemoSpl", "edtHost",
                                "checkboxNew"}));
  // Tab leaves the log, as in the other controls, instead of typing a tab.
  EXPECT_TRUE(form.MemoSpl->tabChangesFocus());
}

// The form's text methods use one byte per character in Windows-1252, while the widgets hold
// Unicode. For example, é is C3 A9 in UTF-8 and becomes the single byte E9 in DirectoryText(), and
// SetHostText() converts the other way.
TEST_F(Window, FieldsCrossAs8BitText) {
  form.edtDirectory->setText(QString::fromUtf8("/tmp/caf\xC3\xA9"));
  EXPECT_EQ(form.DirectoryText(), "/tmp/caf\xE9");
  form.SetHostText("http://h\xE9/");
  EXPECT_EQ(form.edtHost->text(), QString::fromUtf8("http://h\xC3\xA9/"));
  form.checkboxNew->setChecked(true);
  EXPECT_TRUE(form.NewDocumentsWanted());
  form.SetStatusText("Exception : HTTP/1.1 404 Not Found");
  EXPECT_EQ(form.LbInfoIDHttp->text(), "Exception : HTTP/1.1 404 Not Found");
  EXPECT_EQ(form.LbInfoIDHttp->size(), form.LbInfoIDHttp->sizeHint());
}

TEST_F(Window, FormCreateSetsThePointAsDecimalSeparator) {
  // The fixture's form has already been constructed, so the locale is moved away from "C" again
  // for the second form to act on. C.UTF-8 also uses a point, so it is the locale's name that
  // shows the change.
  std::setlocale(LC_NUMERIC, "C.UTF-8");
  TForm1 another;
  // A null locale argument only queries the current setting.
  EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
  EXPECT_STREQ(std::localeconv()->decimal_point, ".");
}

TEST_F(Window, AClickScansTheFolder) {
  TempDir spool;
  WriteFile(spool / "a.spl", kNoHeaderEnd);
  WriteFile(spool / "S/b.spl", kNoHeaderEnd);
  // The log starts out holding its control name as text. That text doubles as a marker: while it
  // is still there, no scan has cleared the log.
  EXPECT_EQ(LogLines(form), QStringList{"MemoSpl"});

  // Missing folder: nothing happens.
  Point(spool / "missing");
  form.BtnScanFiles->click();
  EXPECT_EQ(LogLines(form), QStringList{"MemoSpl"});

  Point(spool.path());
  form.BtnScanFiles->click();
  // Files directly in the folder are logged before those in its subfolders.
  EXPECT_EQ(LogLines(form), (QStringList{QString::fromStdString(spool / "a.spl"),
                                         QString::fromStdString(spool / "S/b.spl")}));
  EXPECT_EQ(form.Driver().FilesScanned(), 2);
}

TEST_F(Window, AFailureShowsTheErrorDialog) {
  TempDir spool;
  WriteFile(spool / "a.spl", kNoHeaderEnd);
  // Holding the file open for writing makes the scan's own attempt fail with EAGAIN, so the
  // descriptor must stay open until click() has returned.
  const int fd = open((spool / "a.spl").c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  Point(spool.path());
  DialogCloser closer;
  form.BtnScanFiles->click();
  close(fd);
  EXPECT_EQ(closer.texts,
            QStringList{QString::fromStdString(OpenMessage(spool / "a.spl", EAGAIN))});
  // Guards the index below, which would be out of range had no dialog appeared.
  ASSERT_EQ(closer.icons.size(), 1u);
  EXPECT_EQ(closer.icons[0], QMessageBox::Critical);
  EXPECT_TRUE(form.isVisible());
  // A file that fails to open is not counted.
  EXPECT_EQ(form.Driver().FilesScanned(), 0);
}

// Hostile entries end the scan with a dialog that names them: a link to a
// device, and a name the code page cannot write, shown as it is on disk.
TEST_F(Window, AnEntryThatCannotBeReadIsNamedInTheDialog) {
  struct Case {
    const char* name;
    std::string entry;
    std::string reason;  // UTF-8
  };
  // The literal is split after \xA9 because a hex escape takes in every hex digit that follows,
  // and the c of "crire" is one. CE A9 is the UTF-8 form of the omega.
  const std::vector<Case> cases = {
      {"a link to /dev/zero", "zero.spl", "Ce n'est pas un fichier ordinaire."},
      {"an omega in the name", "\xCE\xA9-0001.spl",
       "Son nom ne peut pas s'\xC3\xA9" "crire dans la page de codes Windows-1252."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir spool;
    if (c.entry == "zero.spl") {
      ASSERT_EQ(symlink("/dev/zero", (spool / c.entry).c_str()), 0);
    } else {
      WriteFile(spool / c.entry, kNoHeaderEnd);
    }
    Point(spool.path());
    DialogCloser closer;
    // Both cases share one form and its count is a running total, so each round compares with the
    // value at its own start.
    const long before = form.Driver().FilesScanned();
    form.BtnScanFiles->click();
    EXPECT_EQ(closer.texts, QStringList{QString::fromUtf8(
                                "Impossible d'ouvrir le fichier \"" + (spool / c.entry) + "\". " +
                                c.reason)});
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.Driver().FilesScanned(), before);
  }
}

// Lines go into the log in batches, not once per file; the log holds every
// line whenever the user must see it: when a scan, nested or not, ends and
// while the error dialog is up.
TEST_F(Window, TheLogIsWholeWhenAScanEndsAndUnderTheDialog) {
  // Removes the starting text "MemoSpl". AddLogLine() may only queue the line; ShowLog() puts what
  // is queued into the control.
  form.ClearLog();
  form.AddLogLine("caf\xE9");
  form.ShowLog();
  EXPECT_EQ(LogLines(form), QStringList{QString::fromUtf8("caf\xC3\xA9")});
  EXPECT_FALSE(form.MemoSpl->document()->isUndoAvailable()) << "the scan's lines are no edit";

  TempDir outer, nested;
  for (const char* name : {"o1.spl", "o2.spl", "o3.spl"}) WriteFile(outer / name, kNoHeaderEnd);
  WriteFile(outer / "S/held.spl", kNoHeaderEnd);
  for (const char* name : {"n1.spl", "n2.spl"}) WriteFile(nested / name, kNoHeaderEnd);
  QStringList outerFiles, nestedFiles;
  // Directory order is not specified, so the test records what the iterator gives and expects the
  // walk to follow the same order. The subfolder S is left out here, as its file comes after
  // these.
  for (const auto& e : std::filesystem::directory_iterator(outer.path()))
    if (!e.is_directory()) outerFiles << QString::fromStdString(e.path().string());
  for (const auto& e : std::filesystem::directory_iterator(nested.path()))
    nestedFiles << QString::fromStdString(e.path().string());
  // The held file makes the outer scan end in the dialog. Its path is still expected in the log,
  // so a file is logged before it is opened.
  const int fd = open((outer / "S/held.spl").c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  Point(outer.path());
  QStringList atNestedEnd, underDialog;
  // Cannot run before the click below, because nothing processes events until the walk does.
  QTimer::singleShot(0, &form, [&] {
    form.edtDirectory->setText(QString::fromStdString(nested.path()));
    form.BtnScanFiles->click();
    atNestedEnd = LogLines(form);
  });
  DialogCloser closer;
  closer.onShown = [&] { underDialog = LogLines(form); };

  form.BtnScanFiles->click();
  close(fd);
  // Taken as soon as the nested click returned, while the outer scan was still under way, so it
  // shows that a nested end draws the pending lines by itself.
  EXPECT_EQ(atNestedEnd, nestedFiles);
  // The nested click comes before the outer walk's first file.
  const QStringList all = nestedFiles + outerFiles +
                          QStringList{QString::fromStdString(outer / "S/held.spl")};
  EXPECT_EQ(underDialog, all);
  EXPECT_EQ(LogLines(form), all);
  EXPECT_EQ(closer.texts.size(), 1);
}

TEST_F(Window, AClickDuringTheWalkRunsANestedScan) {
  TempDir outer, nested;
  WriteFile(outer / "o1.spl", kNoHeaderEnd);
  WriteFile(nested / "n1.spl", kNoHeaderEnd);
  Point(outer.path());
  // Delivered at the walk's first processing of pending messages.
  QTimer::singleShot(0, &form, [&] {
    form.edtDirectory->setText(QString::fromStdString(nested.path()));
    form.BtnScanFiles->click();
  });
  form.BtnScanFiles->click();
  // The outer click clears the log, then its walk delivers the nested click, which clears it
  // again, logs n1.spl and returns; only then does the outer walk log o1.spl. The driver counts
  // both scans together, hence 2.
  EXPECT_EQ(LogLines(form), (QStringList{QString::fromStdString(nested / "n1.spl"),
                                         QString::fromStdString(outer / "o1.spl")}));
  EXPECT_EQ(form.Driver().FilesScanned(), 2);
}

// Clearing the log drops the lines not yet drawn too: a nested click while
// the outer walk's line waits for its batch does not bring that line back.
TEST_F(Window, ANestedClickClearsTheLinesNotYetDrawn) {
  form.ClearLog();
  form.AddLogLine("queued");
  form.ClearLog();
  form.ShowLog();
  EXPECT_EQ(form.MemoSpl->toPlainText(), "");

  TempDir outer, nested;
  for (const char* name : {"o1.spl", "o2.spl", "o3.spl"}) WriteFile(outer / name, kNoHeaderEnd);
  WriteFile(nested / "n1.spl", kNoHeaderEnd);
  QStringList outerFiles;
  for (const auto& e : std::filesystem::directory_iterator(outer.path()))
    outerFiles << QString::fromStdString(e.path().string());
  Point(outer.path());
  // Posted at the walk's first processing of pending messages, so delivered
  // at its second: the first file's line is then queued, not yet drawn.
  bool firstLineQueued = false;
  QTimer::singleShot(0, &form, [&] {
    QMetaObject::invokeMethod(
        &form,
        [&] {
          // Confirms the situation the test is about: had the first line been drawn already,
          // clearing would say nothing about the queue.
          firstLineQueued = !form.MemoSpl->toPlainText().contains(outerFiles[0]);
          form.edtDirectory->setText(QString::fromStdString(nested.path()));
          form.BtnScanFiles->click();
        },
        Qt::QueuedConnection);
  });
  form.BtnScanFiles->click();
  EXPECT_TRUE(firstLineQueued);
  // The first outer file is gone from the log but still counted: three outer files and one nested
  // make 4.
  EXPECT_EQ(LogLines(form),
            (QStringList{QString::fromStdString(nested / "n1.spl"), outerFiles[1], outerFiles[2]}));
  EXPECT_EQ(form.Driver().FilesScanned(), 4);
}

// A path typed with a character the code page lacks is named in the dialog
// as typed, and the folder whose name holds "?" in its place is not walked.
TEST_F(Window, ATypedPathTheCodePageCannotWriteIsNamedInTheDialog) {
  TempDir spool;
  WriteFile(spool / "?/a.spl", kNoHeaderEnd);
  Point(spool.path());
  // Only the folder named "?" exists on disk. If the omega were replaced by "?", the scan would
  // find that folder and log a.spl.
  const std::string typed = spool / "\xCE\xA9";
  form.edtDirectory->setText(QString::fromStdString(typed));
  DialogCloser closer;
  form.BtnScanFiles->click();
  EXPECT_EQ(closer.texts,
            QStringList{QString::fromStdString("Impossible d'ouvrir le dossier \"" + typed +
                                               "\". Son nom ne peut pas s'\xC3\xA9"
                                               "crire dans la page de codes Windows-1252.")});
  // The starting text is intact, so the path was refused before the log was cleared.
  EXPECT_EQ(LogLines(form), QStringList{"MemoSpl"});
  EXPECT_EQ(form.Driver().FilesScanned(), 0);
}

// Closing hides the form but does not destroy it, so the walk can go on using its controls and the
// log can still be read afterwards.
TEST_F(Window, ClosingTheWindowDoesNotStopTheScan) {
  TempDir spool;
  for (const char* name : {"a.spl", "b.spl", "c.spl"}) WriteFile(spool / name, kNoHeaderEnd);
  Point(spool.path());
  QTimer::singleShot(0, &form, [&] { form.close(); });
  form.BtnScanFiles->click();
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(LogLines(form).size(), 3);
  EXPECT_EQ(form.Driver().FilesScanned(), 3);
}

TEST_F(Window, TheProgramEndsWhenTheOutermostScanIsOver) {
  TempDir spool;
  for (const char* name : {"a.spl", "b.spl", "c.spl"}) WriteFile(spool / name, kNoHeaderEnd);
  Point(spool.path());
  bool timedOut = false;
  QTimer::singleShot(0, &form, [&] { form.BtnScanFiles->click(); });
  QTimer::singleShot(0, &form, [&] { form.close(); });  // arrives during the walk
  QTimer::singleShot(20000, [&] {
    timedOut = true;
    QApplication::quit();
  });
  // The first timer starts the scan from inside this loop and the second closes the window during
  // the walk. A count of 3 after the loop has ended shows that the close did not cut the walk
  // short.
  QApplication::exec();
  EXPECT_FALSE(timedOut);
  EXPECT_EQ(form.Driver().FilesScanned(), 3);
}

// Does not use the fixture, which would create the spool folder and so keep the form on its local
// paths.
TEST(WindowStartUp, TheFirstActivationRunsTheStartUpWorkOnce) {
  test::ScratchHome home;  // no spool folder: the network variants
  const char* saved = std::getenv("ProductionHost");
  // Copied because setenv() may invalidate the pointer from getenv(). Afterwards the pointer only
  // tells whether the variable was set at all.
  const std::string savedHost = saved ? saved : "";
  setenv("ProductionHost", "127.0.0.1:1", 1);  // refused at once
  {
    TForm1 form;
    form.show();
    form.activateWindow();
    // Activation reaches the form through the event loop, so a few passes are made before the
    // fields are read.
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(form.edtDirectory->text(), "/mnt/p/drevik/data/spoolQDS");
    EXPECT_EQ(form.edtBaseName->text(), "/mnt/p/drevik/drevikline.db");
    EXPECT_EQ(form.edtHost->text(), "http://127.0.0.1:1/drevikBin/drevik.dll/");
    EXPECT_TRUE(form.LbInfoIDHttp->text().startsWith("Exception : "))
        << form.LbInfoIDHttp->text().toStdString();

    // Activated again: nothing more happens.
    form.edtDirectory->setText("/missing");
    QEvent again(QEvent::WindowActivate);
    QCoreApplication::sendEvent(&form, &again);
    EXPECT_EQ(form.edtDirectory->text(), "/missing");
  }
  // A variable that was unset is removed again, not left behind as an empty one.
  if (saved) {
    setenv("ProductionHost", savedHost.c_str(), 1);
  } else {
    unsetenv("ProductionHost");
  }
}

// The ô is two bytes on disk, C3 B4, and one in the code page, F4, so the path has to survive
// conversion both ways for the folder to be found. The form is not shown, so the start-up work of
// the first activation stays out of this test.
TEST(WindowHome, DefaultsUnderAHomeWithAnAccent) {
  TempDir base;
  const std::string home = base / "h\xC3\xB4me";  // UTF-8 on disk
  const std::string spool = home + "/projects/drevik/data/spool";
  WriteFile(spool + "/a.spl", kNoHeaderEnd);
  WriteFile(home + "/projects/drevik/drevikline.db", "");
  const std::string saved = std::getenv("HOME") ? std::getenv("HOME") : "";
  // Must come before the form is constructed, since the constructor fills in the default paths.
  setenv("HOME", home.c_str(), 1);
  {
    TForm1 form;
    EXPECT_EQ(form.edtDirectory->text(), QString::fromStdString(spool));
    form.BtnScanFiles->click();
    EXPECT_EQ(LogLines(form), QStringList{QString::fromStdString(spool + "/a.spl")});
  }
  setenv("HOME", saved.c_str(), 1);
}

}  // namespace
}  // namespace scan

int main(int argc, char** argv) {
  // The platform plugin is chosen while QApplication is constructed, so the variable has to be set
  // first. Offscreen lets the tests run without a display; a value already set by the caller is
  // kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
