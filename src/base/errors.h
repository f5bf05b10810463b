#pragma once

// The exceptions of the system. `Exception` is the base class that the
// program itself raises; every other class stands for one error of the
// platform and carries the platform's own message text.
//
// A failure carries what it is about as fields: what went wrong (Detail),
// the file it concerns, and where in the text being read the fault lies
// (line and column). Its message is composed from them. A raiser that knows
// the file words it into the message, as the platform's texts do ("Cannot
// open file %s"); one that does not leaves the file to the caller that
// knows it, whose SetFile puts the file's name before the detail, with the
// place when the text read is the file itself:
//
//   src/Unit12.dfm: Invalid stream format: unknown value type 99 at offset 24
//   src/Main.dfm:1001:1: Syntax error: a property name expected
//   src/Main.dfm:6:12: 'abc' is not a valid integer value

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

namespace orv {

class Exception : public std::exception {
 public:
  // A failure that Detail says whole; no file is named yet.
  explicit Exception(std::string detail);
  // A failure of the file FileName that Message says in its own words,
  // naming the file; Detail is what went wrong, without the file.
  Exception(std::string fileName, std::string detail, std::string message);

  const char* what() const noexcept override { return FMessage.c_str(); }
  const std::string& Message() const noexcept { return FMessage; }
  const std::string& Detail() const noexcept { return FDetail; }
  // The file the failure concerns; empty while none is named.
  const std::string& FileName() const noexcept { return FFileName; }
  // Where in a text the fault lies, when the raiser knows it: line and
  // column, both counted from 1; 0 when not known.
  int32_t Line() const noexcept { return FLine; }
  int32_t Column() const noexcept { return FColumn; }
  // Whether the line and column are a place in the named file itself (a
  // form saved as text), as the message then shows them.
  bool PlaceInFile() const noexcept { return !FFileName.empty() && FPlaceInFile && FLine > 0; }

  void SetPlace(int32_t line, int32_t column);
  // Names the file the failure concerns, when the failure names none yet:
  // the message then begins with FileName, followed by the place when
  // PlaceInFile (the text read is the file itself, not one the program made
  // of it) and the place is known. A failure that names a file keeps it.
  void SetFile(std::string fileName, bool placeInFile);

 protected:
  // What went wrong, in the words of the class. PlaceShown: whether the
  // line and column stand before it, after the file's name, so that it need
  // not say them.
  virtual std::string Text(bool placeShown) const;
  // Composes the message from the fields, as SetPlace and SetFile do. A
  // class that overrides Text composes its message at the end of its
  // constructor.
  void Compose();

 private:
  std::string FDetail;
  std::string FFileName;
  bool FWorded = false;  // the raiser worded the message, with the file in it
  bool FPlaceInFile = false;
  int32_t FLine = 0;
  int32_t FColumn = 0;
  std::string FMessage;
};

// "Cannot open file %s": a file could not be opened for reading.
class EFOpenError : public Exception {
 public:
  explicit EFOpenError(std::string_view fileName) : EFOpenError(fileName, std::string_view()) {}
  // "Cannot open file <file name>: <detail>", the detail saying why (the
  // system's text for its own failures); without one when it is empty.
  EFOpenError(std::string_view fileName, std::string_view detail);
};

// "Cannot create file %s": a file could not be created or replaced.
class EFCreateError : public Exception {
 public:
  explicit EFCreateError(std::string_view fileName) : EFCreateError(fileName, std::string_view()) {}
  // "Cannot create file <file name>: <detail>", as EFOpenError's.
  EFCreateError(std::string_view fileName, std::string_view detail);
};

// "Invalid stream format", or a message that says what is damaged and where.
class EReadError : public Exception {
 public:
  EReadError();
  explicit EReadError(std::string detail) : Exception(std::move(detail)) {}
  // A fault of the file FileName in the words of Message, which names it.
  EReadError(std::string fileName, std::string detail, std::string message)
      : Exception(std::move(fileName), std::move(detail), std::move(message)) {}
  // "Cannot read file <file name>: <reason>": the system could not read it.
  static EReadError CannotRead(std::string_view fileName, std::string_view reason);
};

// "Stream write error": bytes could not be written (a full disk, say).
class EWriteError : public Exception {
 public:
  EWriteError();
  explicit EWriteError(std::string detail) : Exception(std::move(detail)) {}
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
