#pragma once

// Writes the parts reported to it as the text form of a form:
//
//   object Form1: TForm1                 object, inherited or inline; "Name: Class",
//     Left = 404                         or "Class" alone for an unnamed object;
//     Caption = 'it''s'#13#10'ok'        " [n]" after it for a child position
//     Items.Strings = (                  properties two spaces deeper than their object,
//       'File'                           list values, item lines and binary lines two
//       'Open')                          spaces deeper than the line they belong to
//     LangProps = <
//       item
//         PropName = 'Caption'
//         Ident = 3
//       end>
//     Data = {
//       0A0B0C}                          at most 64 hex digits (32 bytes) a line
//     inline Frame1: TFrame1 [2]
//     end
//   end
//
// Lines end with CR LF. Quoted text: characters from 32 up inside quotes (a
// quote doubled), characters below 32 as #n outside them; in a wide or UTF-8
// string a character above 127 is #n with its UTF-16 code, while the bytes of
// an 8-bit string above 127 stand inside the quotes as they are. Numbers with
// a fraction: the shortest decimal that reads back as the same bits, with the
// suffix s (single), c (currency) or d (date); a double is written as the
// extended value it equals. "Null", "True", "False", "nil".
//
// Raises EReadError, naming the object and property, for what the text form
// cannot keep: a name that is not an identifier, a floating-point value that
// is not a finite number, a UTF-8 string that is not UTF-8, an identifier
// value that would read back as a keyword (True, False, nil, Null), an object
// both inherited and inline.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "formstream/form_handler.h"

namespace orv {

// Where the lines of the text break. The writer breaks them so, and
// TFormTextLineCount counts them so for whoever needs the line numbers of
// the text without the text (the direct cut of a binary form).
//
// What a value stands in decides the breaks around it:
enum class TTextNesting : uint8_t {
  Object,      // a property of an object: "Name = value", the line ends after the value
  List,        // a value of a list: each on a line of its own, ")" right after the last
  Collection,  // between the items of a collection: "<", the items, ">" right after the last "end"
  Item,        // a property of an item: as a property of an object
};
constexpr bool LineBreakBeforeValue(TTextNesting in) { return in == TTextNesting::List; }
constexpr bool LineBreakAfterValue(TTextNesting in) { return in == TTextNesting::Object || in == TTextNesting::Item; }

// The line breaks of the parts that are not values.
constexpr int kObjectHeaderLineBreaks = 1;  // "object Name: Class [n]" is a line
constexpr int kObjectEndLineBreaks = 1;     // its "end" is a line
constexpr int kItemLineBreaks = 2;          // before "item" and after it; its "end" goes on with "item" or ">"

// Binary data: "{", then a line break and up to 32 bytes as 64 hex digits
// for each line, "}" right after the last digit.
constexpr size_t kBinaryBytesPerLine = 32;
constexpr size_t BinaryLineBreaks(size_t size) { return (size + kBinaryBytesPerLine - 1) / kBinaryBytesPerLine; }

class TFormTextWriter : public TFormHandler {
 public:
  explicit TFormTextWriter(size_t expectedSize = 0);

  std::string Take() { return std::move(FOut); }

  void BeginObject(const TObjectHeader& header) override;
  void EndProperties() override {}
  void EndObject() override;
  void Property(std::string_view name) override;
  void Scalar(TValueType type) override;
  void Integer(TValueType type, int64_t value) override;
  void Float(TValueType type, TFloatBits bits) override;
  void Currency(int64_t units) override;
  void Text(TValueType type, std::string_view bytes) override;
  void Ident(std::string_view name) override;
  void Binary(std::string_view bytes) override;
  void BeginSet() override;
  void SetElement(std::string_view name) override;
  void EndSet() override;
  void BeginList() override;
  void EndList() override;
  void BeginCollection() override;
  void BeginItem(const TItemOrder& order) override;
  void EndItem() override;
  void EndCollection() override;

 private:
  struct TFrame {
    TTextNesting Kind;  // List, Collection or Item
    int Indent;         // of the lines inside
  };

  TTextNesting Nesting() const { return FFrames.empty() ? TTextNesting::Object : FFrames.back().Kind; }
  void StartValue();
  void EndValue();
  // A list or a collection: its opening bracket, and the frame its values
  // or items are written in; closing pops the frame.
  void OpenNesting(TTextNesting nesting, char bracket);
  void CloseNesting(char bracket);
  void Spaces(int count) { FOut.append(static_cast<size_t>(count), ' '); }
  void NewLine() { FOut.append("\r\n"); }
  void AppendInteger(int64_t value);
  // Codes (bytes or UTF-16 units) as quoted text: the codes from 32 up to
  // LastQuoted inside quotes, a quote doubled, every other code as #n.
  template <uint32_t LastQuoted, typename TCodes>
  void AppendQuoted(const TCodes& codes);
  void CheckIdent(std::string_view name, const char* what);
  [[noreturn]] void CannotKeep(const std::string& what) const;

  std::string FOut;
  int FObjectIndent = 0;  // of the lines of the innermost object's properties
  int FLineIndent = 0;    // of the line being written
  bool FSetFirst = false;
  std::vector<TFrame> FFrames;
  std::vector<std::string> FPath;  // names of the open objects, for messages
  std::string FProperty;           // the property being written, for messages
  std::vector<uint16_t> FUnits;
};

// Counts the line breaks TFormTextWriter would write for the parts it is
// given, without writing them: after a part, LineBreaks() is the index of
// the line the writer is on. Checks nothing; reads no value.
class TFormTextLineCount final : public TFormHandler {
 public:
  int64_t LineBreaks() const { return FLineBreaks; }

  void BeginObject(const TObjectHeader&) override { FLineBreaks += kObjectHeaderLineBreaks; }
  void EndProperties() override {}
  void EndObject() override { FLineBreaks += kObjectEndLineBreaks; }
  void Property(std::string_view) override {}
  void Scalar(TValueType) override { Value(); }
  void Integer(TValueType, int64_t) override { Value(); }
  void Float(TValueType, TFloatBits) override { Value(); }
  void Currency(int64_t) override { Value(); }
  void Text(TValueType, std::string_view) override { Value(); }
  void Ident(std::string_view) override { Value(); }
  void Binary(std::string_view bytes) override {
    StartValue();
    FLineBreaks += static_cast<int64_t>(BinaryLineBreaks(bytes.size()));
    EndValue();
  }
  void BeginSet() override { StartValue(); }
  void SetElement(std::string_view) override {}
  void EndSet() override { EndValue(); }
  void BeginList() override { Enter(TTextNesting::List); }
  void EndList() override { Leave(); }
  void BeginCollection() override { Enter(TTextNesting::Collection); }
  void BeginItem(const TItemOrder&) override {
    FLineBreaks += kItemLineBreaks;
    FNesting.push_back(TTextNesting::Item);
  }
  void EndItem() override { FNesting.pop_back(); }
  void EndCollection() override { Leave(); }

 private:
  TTextNesting Nesting() const { return FNesting.empty() ? TTextNesting::Object : FNesting.back(); }
  void StartValue() { FLineBreaks += LineBreakBeforeValue(Nesting()) ? 1 : 0; }
  void EndValue() { FLineBreaks += LineBreakAfterValue(Nesting()) ? 1 : 0; }
  void Value() {
    StartValue();
    EndValue();
  }
  // A list or a collection: a value that holds more.
  void Enter(TTextNesting nesting) {
    StartValue();
    FNesting.push_back(nesting);
  }
  void Leave() {
    FNesting.pop_back();
    EndValue();
  }

  std::vector<TTextNesting> FNesting;  // empty for the properties of an object
  int64_t FLineBreaks = 0;
};

}  // namespace orv
