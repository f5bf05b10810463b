/*
 * Looks for a display in the environment alone; a variable set but empty counts as absent.
 */
#include <cstdlib>
#include <initializer_list>

#include "window/qt/display.h"

namespace orv {

bool HaveDisplay() {
  for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value && *value) return true;
  }
  return false;
}

}  // namespace orv
