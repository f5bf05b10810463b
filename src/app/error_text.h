#pragma once

#include <string>
#include <string_view>

namespace orv {

// The text under which a failed run is shown to the user: the exception's
// message, with a "." appended when the message is not empty and its last
// character's code lies above that of ".".
std::string ErrorMessageText(std::string_view message);

}  // namespace orv
