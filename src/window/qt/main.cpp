// orv_conv: the program with its window.

#include <QApplication>
#include <QIcon>
#include <cstdio>
#include <memory>

#include "run/conversion_run.h"
#include "window/qt/main_window.h"
#include "window/qt/display.h"
#include "os/process.h"
#include "os/interrupts.h"

int main(int argc, char** argv) {
  // Without a display the toolkit would end the program with its abort
  // instead of a word.
  if (!orv::HaveDisplay()) {
    std::fprintf(stderr,
                 "orv_conv: no display to show the window on; "
                 "the command line orvconv does the same work (orvconv --help)\n");
    return 1;
  }
  orv::IgnoreFileSizeSignal();
  orv::AllowManyOpenFiles();
  // The program reads no command line: the application object gets the
  // program name alone.
  int appArgc = argc > 0 ? 1 : 0;
  QApplication app(appArgc, argv);
  QApplication::setApplicationName(orv::kAppTitle);
  // The installed desktop entry and icon (packaging/), by their name.
  QGuiApplication::setDesktopFileName(ORV_DESKTOP_ID);
  QApplication::setWindowIcon(QIcon::fromTheme(ORV_DESKTOP_ID));
  orv::TMainForm mainForm(std::make_unique<orv::TConversionRun>());
  mainForm.show();
  const int status = app.exec();
  if (const auto signal = mainForm.Behaviour().Interrupted()) orv::EndAsInterrupted(*signal);
  return status;
}
