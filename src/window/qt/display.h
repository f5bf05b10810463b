#pragma once

namespace orv {

// Whether a window can be shown at all: on X11 and Wayland systems a display
// (or a platform plugin of the toolkit) must be named in the environment;
// Windows always has its desktop.
bool HaveDisplay();

}  // namespace orv
