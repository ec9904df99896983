/*
 * Shows one window and returns the event loop's result as the exit status.
 */
#include <QApplication>

#include "app/window/TForm1.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Spool scanner");
  scan::TForm1 form;
  form.show();
  return app.exec();
}
