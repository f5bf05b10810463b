#include "base/errors.h"

namespace orv {

namespace {
std::string WithDetail(std::string message, std::string_view detail) {
  if (!detail.empty()) {
    message += ": ";
    message += detail;
  }
  return message;
}
}  // namespace

EFOpenError::EFOpenError(std::string_view fileName) : Exception("Cannot open file " + std::string(fileName)) {}

EFOpenError::EFOpenError(std::string_view fileName, std::string_view detail)
    : Exception(WithDetail("Cannot open file " + std::string(fileName), detail)), FDetail(detail) {}

EFCreateError::EFCreateError(std::string_view fileName) : Exception("Cannot create file " + std::string(fileName)) {}

EFCreateError::EFCreateError(std::string_view fileName, std::string_view detail)
    : Exception(WithDetail("Cannot create file " + std::string(fileName), detail)) {}

EReadError::EReadError() : Exception("Invalid stream format") {}

EWriteError::EWriteError() : Exception("Stream write error") {}

EWriteError::EWriteError(std::string_view fileName, std::string_view detail)
    : Exception(WithDetail(WithDetail("Stream write error", fileName), detail)) {}

EConvertError EConvertError::InvalidInteger(std::string_view text) {
  return EConvertError("'" + std::string(text) + "' is not a valid integer value");
}

EListError::EListError(int64_t index) : Exception("List index out of bounds (" + std::to_string(index) + ")") {}

}  // namespace orv
