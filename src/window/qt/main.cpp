// orv_conv: the program with its window.

#include <QApplication>
#include <QIcon>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "run/about.h"
#include "run/conversion_run.h"
#include "window/qt/main_window.h"
#include "window/qt/display.h"
#include "os/process.h"
#include "os/interrupts.h"

namespace {

// Writes Text to Stream; whether all of it was written.
bool Print(std::FILE* stream, const std::string& text) {
  return std::fputs(text.c_str(), stream) >= 0 && std::fflush(stream) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  // --help, --version and a refused argument answer without a display.
  const orv::TWindowArgs args =
      orv::ReadWindowArgs(std::vector<std::string>(argv + std::min(argc, 1), argv + argc), false);
  switch (args.Ask) {
    case orv::TWindowArgs::TAsk::Help:
      return Print(stdout, orv::WindowHelpText(false)) ? 0 : 1;
    case orv::TWindowArgs::TAsk::Version:
      return Print(stdout, orv::VersionText("orv_conv")) ? 0 : 1;
    case orv::TWindowArgs::TAsk::UsageError:
      Print(stderr, orv::WindowUsageErrorText(args.Error));
      return 2;
    case orv::TWindowArgs::TAsk::Window:
      break;
  }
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
  // The program reads its own arguments: the application object gets the
  // program name alone.
  int appArgc = argc > 0 ? 1 : 0;
  QApplication app(appArgc, argv);
  // The program's name is also the class of its window (X11's WM_CLASS),
  // which the desktop entry's StartupWMClass names; the installed desktop
  // entry and icon (packaging/) go by their own name.
  QApplication::setApplicationName("orv_conv");
  QGuiApplication::setDesktopFileName(ORV_DESKTOP_ID);
  QApplication::setWindowIcon(orv::ProgramIcon());
  orv::TMainForm mainForm(std::make_unique<orv::TConversionRun>());
  mainForm.Behaviour().OpenOn(args.Dirs);
  mainForm.show();
  const int status = app.exec();
  if (const auto signal = mainForm.Behaviour().Interrupted()) orv::EndAsInterrupted(*signal);
  return status;
}
