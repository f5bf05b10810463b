/*
 * Keeps a failure's facts apart from the message built from them, so the message can be rebuilt as
 * more becomes known. Raisers that know the file pass finished wording, which then stays fixed.
 * The others start with a detail alone, and SetPlace and SetFile each compose the message again,
 * so the two may come in either order.
 */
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

// While the base is being constructed, the virtual call to Text reaches Exception::Text whatever
// class is being built, so the first message is the plain detail.
Exception::Exception(std::string detail) : FDetail(std::move(detail)) { Compose(); }

Exception::Exception(std::string fileName, std::string detail, std::string message)
    : FDetail(std::move(detail)), FFileName(std::move(fileName)), FWorded(true), FMessage(std::move(message)) {}

void Exception::SetPlace(int32_t line, int32_t column) {
  FLine = line;
  FColumn = column;
  Compose();
}

void Exception::SetFile(std::string fileName, bool placeInFile) {
  // The first name wins: a later caller cannot replace it, and its placeInFile is dropped too.
  if (FWorded || !FFileName.empty()) return;
  FFileName = std::move(fileName);
  FPlaceInFile = placeInFile;
  Compose();
}

std::string Exception::Text(bool) const { return FDetail; }

void Exception::Compose() {
  if (FWorded) return;  // the raiser's words stand
  const bool placeShown = !FFileName.empty() && FPlaceInFile && FLine > 0;
  const std::string text = Text(placeShown);
  if (FFileName.empty())
    FMessage = text;
  else if (placeShown)
    FMessage = FFileName + ":" + std::to_string(FLine) + ":" + std::to_string(FColumn) + ": " + text;
  else
    FMessage = FFileName + ": " + text;
}

EFOpenError::EFOpenError(std::string_view fileName, std::string_view detail)
    : Exception(std::string(fileName), std::string(detail),
                WithDetail("Cannot open file " + std::string(fileName), detail)) {}

EFCreateError::EFCreateError(std::string_view fileName, std::string_view detail)
    : Exception(std::string(fileName), std::string(detail),
                WithDetail("Cannot create file " + std::string(fileName), detail)) {}

EReadError::EReadError() : Exception("Invalid stream format") {}

EReadError EReadError::CannotRead(std::string_view fileName, std::string_view reason) {
  return EReadError(std::string(fileName), std::string(reason),
                    WithDetail("Cannot read file " + std::string(fileName), reason));
}

EWriteError::EWriteError() : Exception("Stream write error") {}

// The inner call adds the file and the outer one the detail. An empty part leaves out its own
// separator, so "a.dfm" without a detail gives "Stream write error: a.dfm".
EWriteError::EWriteError(std::string_view fileName, std::string_view detail)
    : Exception(std::string(fileName), std::string(detail),
                WithDetail(WithDetail("Stream write error", fileName), detail)) {}

EConvertError EConvertError::InvalidInteger(std::string_view text) {
  return EConvertError("'" + std::string(text) + "' is not a valid integer value");
}

EListError::EListError(int64_t index) : Exception("List index out of bounds (" + std::to_string(index) + ")") {}

}  // namespace orv
