#include "run/error_text.h"

#include <new>

#include "base/errors.h"
#include "base/text.h"

namespace orv {

std::string ErrorMessageText(std::string_view message) {
  std::string text(message);
  // Character codes are those of the ANSI code page: 0 to 255.
  if (!text.empty() && static_cast<unsigned char>(text.back()) > static_cast<unsigned char>('.')) text += '.';
  // A name that holds control characters must not act on the terminal or
  // the window that shows it.
  return ShownText(text);
}

std::string NoMemoryText(const std::string& fileName) { return "not enough memory to read " + fileName; }

std::exception_ptr NameFileInError(std::exception_ptr error, const std::string& fileName, bool placeInFile) {
  try {
    std::rethrow_exception(error);
  } catch (Exception& e) {
    e.SetFile(fileName, placeInFile);
    return std::current_exception();
  } catch (const std::bad_alloc&) {
    // The file, or what the run makes of it, does not fit into the memory
    // the process may have: say so, not that the file is damaged or changed.
    return std::make_exception_ptr(Exception(fileName, "not enough memory", NoMemoryText(fileName)));
  } catch (const std::exception& e) {
    Exception named(e.what());
    named.SetFile(fileName, placeInFile);
    return std::make_exception_ptr(named);
  } catch (...) {
    return std::current_exception();
  }
}

}  // namespace orv
