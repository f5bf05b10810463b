#pragma once

// JSON for programs, written as text from the first character to the last:
// the dump of a language file (lang_dump.h) and the report of a run
// (run_report.h) are written with it.
//
// A value goes after the member name given to Key, or into the array that
// is open. Items are separated by ", ", or by "," and a line break with the
// indentation BreakLine asks for:
//
//   TJsonWriter json;
//   json.BeginObject();
//   json.Key("file");
//   json.String("Main.lng");        {"file": "Main.lng",
//   json.BreakLine(1);
//   json.Key("identifiers");         "identifiers": [
//   json.BeginArray();
//   json.BreakLine(2);
//   json.Number(12);                   12]}
//   json.EndArray();
//   json.EndObject();

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orv {

// The version of the JSON that orvconv prints, the "version" member of
// every object it prints (the report of a run, a failure, a dump): it grows
// when a member changes its meaning or goes away, so that a script can tell
// a form it reads from one it does not know. Members may be added within a
// version.
inline constexpr int kJsonFormatVersion = 1;

// Text as a JSON string in double quotes. Text is UTF-8; a byte that is not
// part of UTF-8 shows as U+FFFD. '"', '\' and the control characters (U+0000
// to U+001F, U+007F to U+009F) are escaped.
std::string JsonString(std::string_view utf8);

// A file name as the system gives it, as UTF-8: a name in UTF-8 as it is,
// other bytes as the code page reads them.
std::string FileNameAsUtf8(std::string_view name, uint32_t codePage);

// A file name as a JSON string that names that one file. Where names are
// bytes (POSIX systems), each well-formed UTF-8 sequence is the character
// it encodes and every other byte B (0x80 to 0xFF) is the escape "\udcBB",
// the lone surrogate U+DC00 + B, as Python's "surrogateescape" reads such
// a byte: os.fsencode(name) gives the bytes back. Where names are text in
// the ANSI code page (Windows), the name is that text in UTF-8.
std::string JsonFileName(std::string_view name, uint32_t codePage);

class TJsonWriter {
 public:
  void BeginObject();
  void EndObject();
  void BeginArray();
  void EndArray();
  // The name of the member whose value comes next.
  void Key(std::string_view name);
  void String(std::string_view utf8);
  void Number(int64_t value);
  void Bool(bool value);
  // A member of the open object: Key, then the value.
  void StringMember(std::string_view name, std::string_view utf8);
  // A file name (JsonFileName) as a value, and as a member.
  void FileName(std::string_view name, uint32_t codePage);
  void FileNameMember(std::string_view key, std::string_view name, uint32_t codePage);
  void NumberMember(std::string_view name, int64_t value);
  void BoolMember(std::string_view name, bool value);
  // Puts the next member or element on a line of its own, after Indent blanks.
  void BreakLine(int indent) { FBreak = indent; }

  // The text written so far; the writer is empty again.
  std::string Take();

 private:
  // Separates an item from the one before it in the open object or array.
  void BeginItem();
  void Open(char bracket);
  void Close(char bracket);

  std::string FOut;
  std::vector<bool> FEmpty;  // for each open object or array: nothing in it yet
  bool FAfterKey = false;
  int FBreak = -1;
};

}  // namespace orv
