#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orv {

// One collected binding: the form's object name, "." and the property name
// within the form, with the identifier number as the form file stores it.
struct TPropEntry {
  std::string Name;
  int32_t Ident = 0;
  bool operator==(const TPropEntry&) const = default;
};
using TPropList = std::vector<TPropEntry>;

// What a conversion run shows while it works. The window turns these calls
// into label captions, the command line into printed lines.
class TRunObserver {
 public:
  virtual ~TRunObserver() = default;
  // The file being processed: the caption of the file label.
  virtual void FileChanged(const std::string& caption) = 0;
  // The line counter of the form text being read.
  virtual void LineChanged(int32_t line) = 0;
};

}  // namespace orv
