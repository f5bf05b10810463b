/*
 * Fetches the system's message for an error code and trims its end, trailing spaces and full stops
 * included.
 */
#include "os/windows_api.h"

namespace orv {

std::string SystemErrorText(unsigned long error) {
  char* buffer = nullptr;
  // With ALLOCATE_BUFFER the system allocates the text itself and stores its address in buffer,
  // which therefore has to go back through LocalFree.
  const DWORD length =
      FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, error, 0, reinterpret_cast<char*>(&buffer), 0, nullptr);
  std::string text;
  if (length > 0 && buffer) text.assign(buffer, length);
  if (buffer) LocalFree(buffer);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '.'))
    text.pop_back();
  if (text.empty()) text = "error " + std::to_string(error);
  return text;
}

}  // namespace orv
