/*
 * Writes JSON by appending to one string, with no tree in memory. Each value or key first passes
 * through BeginItem, which decides on the comma, blank or line break from three pieces of state: a
 * stack with one flag per open bracket, whether a key was just written, and a pending line break.
 * Callers must pair each Begin with its End and follow each Key with one value, since the writer
 * does not check this.
 */
#include "cli/json_writer.h"

#include <cstdio>

#include "winlocale/code_page.h"
#include "base/text.h"
#include "os/paths.h"

namespace orv {

std::string JsonString(std::string_view utf8) {
  std::string out = "\"";
  for (size_t i = 0; i < utf8.size();) {
    const size_t length = Utf8SequenceLength(utf8, i);
    if (length == 0) {
      // Replaces one byte and tries again at the next, so a broken sequence costs no valid
      // character after it.
      out += "\xEF\xBF\xBD";  // U+FFFD
      ++i;
      continue;
    }
    if (length == 2 && static_cast<unsigned char>(utf8[i]) == 0xC2 && static_cast<unsigned char>(utf8[i + 1]) < 0xA0) {
      // The control characters U+0080 to U+009F, which a terminal may act on.
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\u%04X", static_cast<unsigned char>(utf8[i + 1]));
      out += buffer;
      i += length;
      continue;
    }
    if (length > 1) {
      out.append(utf8.substr(i, length));
      i += length;
      continue;
    }
    const char ch = utf8[i++];
    switch (ch) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      default:
        if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F) {
          char buffer[8];
          std::snprintf(buffer, sizeof buffer, "\\u%04X", static_cast<unsigned char>(ch));
          out += buffer;
        } else {
          out += ch;
        }
    }
  }
  return out + "\"";
}

std::string FileNameAsUtf8(std::string_view name, uint32_t codePage) {
  return IsUtf8(name) ? std::string(name) : CodePageToUtf8(name, codePage);
}

std::string JsonFileName(std::string_view name, uint32_t codePage) {
  // Names that are text in the code page have no stray bytes to keep, so a plain conversion is
  // enough.
  if (!kFileNamesAreBytes) return JsonString(CodePageToUtf8(name, codePage));
  // The well-formed UTF-8 between two other bytes, as JsonString writes it
  // without its quotes.
  const auto text = [](std::string_view utf8) {
    const std::string quoted = JsonString(utf8);
    return quoted.substr(1, quoted.size() - 2);
  };
  std::string out = "\"";
  size_t from = 0;  // the well-formed UTF-8 not yet written
  for (size_t i = 0; i < name.size();) {
    if (const size_t length = Utf8SequenceLength(name, i)) {
      i += length;
      continue;
    }
    char escape[8];
    std::snprintf(escape, sizeof escape, "\\udc%02x", static_cast<unsigned char>(name[i]));
    out += text(name.substr(from, i - from));
    out += escape;
    from = ++i;
  }
  return out + text(name.substr(from)) + "\"";
}

// After BreakLine(2) in a new array, the numbers 12 and 7 come out as a line break, two blanks,
// then "12, 7": the first item takes no comma, and the break serves one item only. A value after
// its key gets no separator and leaves a pending break for the next item.
void TJsonWriter::BeginItem() {
  if (FAfterKey) {
    FAfterKey = false;
    return;
  }
  if (FEmpty.empty()) return;
  const bool first = FEmpty.back();
  FEmpty.back() = false;
  if (!first) FOut += ',';
  if (FBreak >= 0) {
    FOut += '\n';
    FOut.append(static_cast<size_t>(FBreak), ' ');
  } else if (!first) {
    FOut += ' ';
  }
  FBreak = -1;
}

void TJsonWriter::Open(char bracket) {
  // Must come before the push, because it reads and clears the flag of the enclosing bracket.
  BeginItem();
  FOut += bracket;
  FEmpty.push_back(true);
}

void TJsonWriter::Close(char bracket) {
  FOut += bracket;
  FEmpty.pop_back();
  // Drops a break asked for an item that never came, so it cannot move to the next item outside.
  FBreak = -1;
}

void TJsonWriter::BeginObject() { Open('{'); }
void TJsonWriter::EndObject() { Close('}'); }
void TJsonWriter::BeginArray() { Open('['); }
void TJsonWriter::EndArray() { Close(']'); }

void TJsonWriter::Key(std::string_view name) {
  BeginItem();
  FOut += JsonString(name);
  FOut += ": ";
  // Set last, since BeginItem above would otherwise take the key itself for a value.
  FAfterKey = true;
}

void TJsonWriter::String(std::string_view utf8) {
  BeginItem();
  FOut += JsonString(utf8);
}

void TJsonWriter::Number(int64_t value) {
  BeginItem();
  FOut += std::to_string(value);
}

void TJsonWriter::Bool(bool value) {
  BeginItem();
  FOut += value ? "true" : "false";
}

void TJsonWriter::StringMember(std::string_view name, std::string_view utf8) {
  Key(name);
  String(utf8);
}

void TJsonWriter::FileName(std::string_view name, uint32_t codePage) {
  BeginItem();
  FOut += JsonFileName(name, codePage);
}

void TJsonWriter::FileNameMember(std::string_view key, std::string_view name, uint32_t codePage) {
  Key(key);
  FileName(name, codePage);
}

void TJsonWriter::NumberMember(std::string_view name, int64_t value) {
  Key(name);
  Number(value);
}

void TJsonWriter::BoolMember(std::string_view name, bool value) {
  Key(name);
  Bool(value);
}

std::string TJsonWriter::Take() {
  FEmpty.clear();
  FAfterKey = false;
  FBreak = -1;
  std::string out = std::move(FOut);
  // A moved-from string has no specified content, so it is emptied before the writer is used
  // again.
  FOut.clear();
  return out;
}

}  // namespace orv
