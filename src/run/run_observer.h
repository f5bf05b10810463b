#pragma once

#include <cstddef>
#include <string>

#include "formpass/form_pass_observer.h"

namespace orv {

// What a conversion run shows while it works: the form pass's file and line
// counter, then each language file through FileChanged. The window turns
// these calls into label captions, the command line into printed lines.
class TRunObserver : public TFormPassObserver {
 public:
  // How far the run is: it begins the file at Index (from 0) of the Count
  // files it reads, the form files first, then the language files;
  // FileName is the file's path as the run built it. Called before the
  // captions of the file; a display that has no use for it ignores it.
  virtual void FileBegun(size_t index, size_t count, const std::string& fileName) {
    static_cast<void>(index);
    static_cast<void>(count);
    static_cast<void>(fileName);
  }
};

}  // namespace orv
