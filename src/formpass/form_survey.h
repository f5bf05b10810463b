#pragma once

// What the form pass notes of a form beside its bindings, for the warnings
// of a run (run/warnings.h): the form's outline, taken on the same reading
// of the form that gives the bindings, and, for a form saved as text, where
// each binding stands in it.

#include <cstdint>
#include <vector>

#include "formstream/form_outline.h"

namespace orv {

// A place in a form text: its line and column, both counted from 1, as the
// messages of the form pass give them.
struct TTextPlace {
  int32_t Line = 0;
  int32_t Column = 0;
  bool operator==(const TTextPlace&) const = default;
};

struct TFormSurvey {
  // The objects of the form; for a form saved as text in UTF-8, with their
  // names in the code page of the bindings.
  TFormOutline Outline;
  // For a form saved as text: the place of each binding's first value (the
  // property name), in the order of the bindings. Empty for a binary form
  // file, whose text the user does not see.
  std::vector<TTextPlace> Places;
};

}  // namespace orv
