#pragma once

// Reads a binary form file and reports its parts to a TFormHandler.
//
// The bytes are those of form_format.h.
//
// Raises EReadError "Invalid stream format" when the file is not a binary
// form file (first byte, resource type, "TPF0"), and a message naming what is
// damaged and its offset for damage further on. Every length is checked
// against the bytes that remain before it is used; nesting deeper than
// kMaxFormDepth is refused.

#include "formstream/form_handler.h"
#include "base/bytes.h"

namespace orv {

void ReadFormFile(TByteSpan file, TFormHandler& handler);

}  // namespace orv
