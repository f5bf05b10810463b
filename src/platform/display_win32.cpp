#include "display.h"

namespace orv {

bool HaveDisplay() { return true; }

}  // namespace orv
