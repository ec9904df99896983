// The real window offscreen with the parameter document a named pipe: the
// click ends the scan with the load-failure dialog instead of blocking the
// window in the open, and the window then closes when asked.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <filesystem>
#include <string>

#include "app/window/TForm1.h"
#include "support/Files.h"

namespace scan {
namespace {

using test::TempDir;
using test::WriteFile;

TEST(ParameterFifoWindow, TheClickEndsWithTheDialogAndTheWindowCloses) {
  test::ScratchHome home;
  TempDir spool;
  WriteFile(spool / "a.spl", "GARAGE\r\n" + std::string(30, ' ') + "\r\n");
  const std::string db = home.home() + "/projects/drevik/drevikline.db";
  WriteFile(db, "");
  std::filesystem::create_directories(home.home() + "/projects/drevik/data/spool");
  // Made just now, so fresh: the first activation sends no request.
  ASSERT_EQ(mkfifo(home.ParametersFile().c_str(), 0666), 0);

  // A blocked open would hold the event loop too: only a signal ends it.
  alarm(20);
  TForm1 form;
  form.show();
  QApplication::processEvents();
  form.edtDirectory->setText(QString::fromStdString(spool.path()));
  form.edtBaseName->setText(QString::fromStdString(db));

  QStringList dialogs;
  QTimer closer;
  closer.setInterval(10);
  QObject::connect(&closer, &QTimer::timeout, [&] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      dialogs << box->text();
      box->close();
    }
  });
  closer.start();
  bool timedOut = false;
  QTimer::singleShot(0, &form, [&] {
    form.BtnScanFiles->click();
    form.close();
  });
  QTimer::singleShot(15000, [&] {
    timedOut = true;
    QApplication::quit();
  });
  QApplication::exec();
  alarm(0);

  EXPECT_FALSE(timedOut);
  EXPECT_FALSE(form.isVisible());
  const std::string path = home.ParametersFile();
  EXPECT_EQ(dialogs, QStringList{QString::fromStdString(
                         "TXMLCursor.Load FileName: \"" + path + "\"\r\nError 1549 on line 0, " +
                         "char 0 in \"" + path + "\"\r\n\r\nCe n'est pas un fichier ordinaire.")});
  EXPECT_EQ(form.Driver().FilesScanned(), 0);
}

}  // namespace
}  // namespace scan

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
