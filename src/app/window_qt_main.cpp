// orv_conv: the program with its window.

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/conversion_run.h"
#include "app/main_window.h"
#include "platform/files.h"

namespace {

// Whether a window can be shown at all. Without this test a machine with no
// display ends the program with the toolkit's abort instead of a word.
bool HaveDisplay() {
#if defined(__unix__) && !defined(__APPLE__)
  for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value && *value) return true;
  }
  return false;
#else
  return true;
#endif
}

}  // namespace

int main(int argc, char** argv) {
  if (!HaveDisplay()) {
    std::fprintf(stderr,
                 "orv_conv: no display to show the window on; "
                 "the command line orvconv does the same work (orvconv --help)\n");
    return 1;
  }
  orv::IgnoreFileSizeSignal();
  // The program reads no command line: the application object gets the
  // program name alone.
  int appArgc = argc > 0 ? 1 : 0;
  QApplication app(appArgc, argv);
  QApplication::setApplicationName(orv::kAppTitle);
  orv::TMainForm mainForm(std::make_unique<orv::TConversionRun>());
  mainForm.show();
  return app.exec();
}
