// One press of "Convert" in the window, timed: the window is made on the
// offscreen platform, both directories are put into its boxes, and the
// press runs to its end. Prints the wall clock seconds of the press and the
// final caption of the file label.
//
// usage: bench_window_run SOURCE_DIR LANG_DIR

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "run/conversion_run.h"
#include "window/qt/main_window.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: bench_window_run SOURCE_DIR LANG_DIR\n");
    return 2;
  }
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  int appArgc = 1;
  QApplication app(appArgc, argv);
  orv::TMainForm form(std::make_unique<orv::TConversionRun>());
  form.findChild<orv::TDirectoryEdit*>("deSourceDir")->SetText(QString::fromLocal8Bit(argv[1]));
  form.findChild<orv::TDirectoryEdit*>("deLangDir")->SetText(QString::fromLocal8Bit(argv[2]));
  form.show();
  orv::SetErrorDisplay([](QWidget*, const QString&, const QString& text) {
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
  });

  const auto start = std::chrono::steady_clock::now();
  form.findChild<QPushButton*>("btConvert")->click();
  const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;

  const QString status = form.findChild<QLabel*>("lbFile")->text();
  std::printf("%.3f %s\n", seconds.count(), status.toLocal8Bit().constData());
  return status == "Converting complete" ? 0 : 1;
}
