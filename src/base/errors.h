#pragma once

// The exceptions of the system. `Exception` is the base class that the
// program itself raises; every other class stands for one error of the
// platform and carries the platform's own message text.

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

namespace orv {

class Exception : public std::exception {
 public:
  explicit Exception(std::string message) : FMessage(std::move(message)) {}
  const char* what() const noexcept override { return FMessage.c_str(); }
  const std::string& Message() const noexcept { return FMessage; }
  // Rewords the message and keeps the class: a caller that knows more than
  // the raiser (which file it was reading) says so.
  void SetMessage(std::string message) { FMessage = std::move(message); }

  // Where in a text the fault lies, when the raiser knows it: line and
  // column, both counted from 1; 0 when not known.
  int32_t Line() const noexcept { return FLine; }
  int32_t Column() const noexcept { return FColumn; }
  void SetPlace(int32_t line, int32_t column) {
    FLine = line;
    FColumn = column;
  }

 private:
  std::string FMessage;
  int32_t FLine = 0;
  int32_t FColumn = 0;
};

// "Cannot open file %s": a file could not be opened for reading.
class EFOpenError : public Exception {
 public:
  explicit EFOpenError(std::string_view fileName);
  // "Cannot open file <file name>: <detail>", the detail saying why (the
  // system's text for its own failures); without one when it is empty.
  EFOpenError(std::string_view fileName, std::string_view detail);
  const std::string& Detail() const { return FDetail; }

 private:
  std::string FDetail;
};

// "Cannot create file %s": a file could not be created or replaced.
class EFCreateError : public Exception {
 public:
  explicit EFCreateError(std::string_view fileName);
  // "Cannot create file <file name>: <detail>", as EFOpenError's.
  EFCreateError(std::string_view fileName, std::string_view detail);
};

// "Invalid stream format", or a message that says what is damaged and where.
class EReadError : public Exception {
 public:
  EReadError();
  explicit EReadError(std::string message) : Exception(std::move(message)) {}
};

// "Stream write error": bytes could not be written (a full disk, say).
class EWriteError : public Exception {
 public:
  EWriteError();
  explicit EWriteError(std::string message) : Exception(std::move(message)) {}
  // "Stream write error: <file name>: <detail>".
  EWriteError(std::string_view fileName, std::string_view detail);
};

// "'%s' is not a valid integer value".
class EConvertError : public Exception {
 public:
  explicit EConvertError(std::string message) : Exception(std::move(message)) {}
  static EConvertError InvalidInteger(std::string_view text);
};

// "List index out of bounds (%d)".
class EListError : public Exception {
 public:
  explicit EListError(int64_t index);
};

// Raises EListError unless 0 <= index < count.
inline void CheckListIndex(int64_t index, size_t count) {
  if (index < 0 || static_cast<uint64_t>(index) >= count) throw EListError(index);
}

}  // namespace orv
