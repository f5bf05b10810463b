#pragma once

// How far a run is, shown on a terminal: one line on standard error,
// written over in place as the run goes from file to file,
//
//   file 37 of 412: src/Dlg37.dfm
//
// at most about ten times a second, however fast the files go, and erased
// when the run ends, so that the report that follows stands alone.

#include <chrono>
#include <cstddef>
#include <functional>
#include <ostream>
#include <string>

#include "run/run_observer.h"

namespace orv {

class TProgressLine : public TRunObserver {
 public:
  using TClock = std::chrono::steady_clock;
  // Shows the line on Err, a terminal Columns wide; Now tells the time (the
  // clock's own unless given).
  TProgressLine(std::ostream& err, size_t columns, std::function<TClock::time_point()> now = TClock::now);
  ~TProgressLine() override;
  TProgressLine(const TProgressLine&) = delete;
  TProgressLine& operator=(const TProgressLine&) = delete;

  void FileBegun(size_t index, size_t count, const std::string& fileName) override;
  void FileChanged(const std::string&) override {}
  void LineChanged(int32_t) override {}
  // Erases the line, if one is shown.
  void Clear();

  // The shortest time between two lines shown.
  static constexpr std::chrono::milliseconds kInterval{100};

 private:
  std::ostream& FErr;
  size_t FColumns;
  std::function<TClock::time_point()> FNow;
  bool FShownOnce = false;
  TClock::time_point FLastShown{};
  size_t FShown = 0;  // the columns of the line shown; 0 for none
};

// The line for the file at Index of Count, fitted into Columns - 1 columns
// (a line as wide as the terminal would wrap): the name, shown safely
// (ShownText), loses its beginning to "..." where it does not fit.
std::string ProgressText(size_t index, size_t count, const std::string& fileName, size_t columns);

}  // namespace orv
