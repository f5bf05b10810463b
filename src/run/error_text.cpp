#include "run/error_text.h"

#include "formstream/form_text_parser.h"
#include "base/errors.h"

namespace orv {

std::string ErrorMessageText(std::string_view message) {
  std::string text(message);
  // Character codes are those of the ANSI code page: 0 to 255.
  if (!text.empty() && static_cast<unsigned char>(text.back()) > static_cast<unsigned char>('.')) text += '.';
  return text;
}

std::string FileErrorMessage(const TFailedFile& file, const std::exception& error) {
  const std::string_view message = error.what();
  const auto names = [&](const std::string& name) {
    return !name.empty() && message.find(name) != std::string_view::npos;
  };
  if (names(file.Name) || names(file.OtherName)) return std::string(message);

  const auto* ours = dynamic_cast<const Exception*>(&error);
  if (!file.TextIsFile || !ours || ours->Line() <= 0) return file.Name + ": " + std::string(message);
  const std::string place =
      file.Name + ":" + std::to_string(ours->Line()) + ":" + std::to_string(ours->Column()) + ": ";
  // The parser's message says the place in its own words.
  if (const auto* syntax = dynamic_cast<const EParserError*>(ours)) return place + "Syntax error: " + syntax->Detail();
  return place + std::string(message);
}

std::exception_ptr NameFileInError(const TFailedFile& file) {
  try {
    throw;
  } catch (Exception& e) {
    e.SetMessage(FileErrorMessage(file, e));
    return std::current_exception();
  } catch (const std::exception& e) {
    return std::make_exception_ptr(Exception(FileErrorMessage(file, e)));
  } catch (...) {
    return std::current_exception();
  }
}

}  // namespace orv
