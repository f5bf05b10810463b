#pragma once

#include <cstdint>
#include <string>

namespace orv {

// What the form pass shows while it works: the file it is on and the line
// counter of that file's form text.
class TFormPassObserver {
 public:
  virtual ~TFormPassObserver() = default;
  // The file being processed: the caption of the file label.
  virtual void FileChanged(const std::string& caption) = 0;
  // The line counter of the form text being read.
  virtual void LineChanged(int32_t line) = 0;
};

}  // namespace orv
