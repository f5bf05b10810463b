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
//       0A0B0C}                          at most 64 hex digits a line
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

#include <string>
#include <string_view>
#include <vector>

#include "formstream/form_handler.h"

namespace orv {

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
  enum class TFrameKind : uint8_t { List, Collection, Item };
  struct TFrame {
    TFrameKind Kind;
    int Indent;  // of the lines inside
  };

  void StartValue();
  void EndValue();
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

}  // namespace orv
