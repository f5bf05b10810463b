// orv_conv: the program with its window.

#include <QApplication>
#include <memory>

#include "app/conversion_run.h"
#include "app/main_window.h"

int main(int argc, char** argv) {
  // The program reads no command line: the application object gets the
  // program name alone.
  int appArgc = argc > 0 ? 1 : 0;
  QApplication app(appArgc, argv);
  QApplication::setApplicationName(orv::kAppTitle);
  orv::TMainForm mainForm(std::make_unique<orv::TConversionRun>());
  mainForm.show();
  return app.exec();
}
