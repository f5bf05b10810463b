#include "app/error_text.h"

namespace orv {

std::string ErrorMessageText(std::string_view message) {
  std::string text(message);
  // Character codes are those of the ANSI code page: 0 to 255.
  if (!text.empty() && static_cast<unsigned char>(text.back()) > static_cast<unsigned char>('.')) text += '.';
  return text;
}

}  // namespace orv
