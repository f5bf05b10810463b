#pragma once

#include "formpass/form_pass_observer.h"

namespace orv {

// What a conversion run shows while it works: the form pass's file and line
// counter, then each language file through FileChanged. The window turns
// these calls into label captions, the command line into printed lines.
class TRunObserver : public TFormPassObserver {};

}  // namespace orv
