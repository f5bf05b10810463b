// orv_conv: the program with its window.

#include <QApplication>
#include <QIcon>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "run/about.h"
#include "run/conversion_run.h"
#include "window/qt/main_window.h"
#include "window/qt/display.h"
#include "os/process.h"
#include "os/interrupts.h"

namespace {

constexpr const char* kHelp =
    "Usage: orv_conv\n"
    "Opens the window \"Lang Converter\", which upgrades a project from version 1.1\n"
    "to version 2.0 of the Orvell multi-language pack; orvconv does the same work\n"
    "from the command line.\n"
    "\n"
    "Options:\n"
    "      --help     show this text\n"
    "      --version  show the version, the copyright and the licence\n";

}  // namespace

int main(int argc, char** argv) {
  // --help and --version, alone, answer on standard output without a
  // display; the window itself takes no arguments and ignores any.
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "--version") == 0)) {
    const std::string text = std::strcmp(argv[1], "--help") == 0 ? kHelp : orv::VersionText("orv_conv");
    return std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0 ? 0 : 1;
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
  // The program reads no command line: the application object gets the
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
  mainForm.show();
  const int status = app.exec();
  if (const auto signal = mainForm.Behaviour().Interrupted()) orv::EndAsInterrupted(*signal);
  return status;
}
