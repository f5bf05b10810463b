#pragma once

// The converter of language files of pack version 1.1 (the old layout) into
// the 2.00 layout.
//
// Old layout. All integers are unsigned 16-bit little-endian, without gaps:
//
//   count                     2 bytes: number of table entries (0 to 65535)
//   count times:
//     identifier              2 bytes
//     offset                  2 bytes: position of the text in the pool
//   pool                      the rest of the file: texts, each ended by a
//                             zero byte
//
// Entries may stand in any order, share a number, share a text or point into
// the middle of another text. The layout has no signature: a file shorter
// than two bytes has no entries. Reading refuses, with an EReadError that
// names the file, the entry and the fault, a table that ends before its
// count, an offset at or past the end of the pool, a text that runs to the
// end of the pool without its zero byte, and an empty pool under a table with
// entries. A file that begins like the 2.00 or 1.50 layout ("LF" and a
// version digit "." digit digit) is not read as old at all: EAlreadyConverted
// says so and the file is left as it is. A caller that has the bytes asks
// LangLayoutOf (lang_layout.h) first and constructs a converter only on a
// file in the old layout.
//
// A converter is used in this order: construct it on the file (which reads
// it), AddOldProp once per collected binding, Convert once. A caller that
// gives many files the same bindings files them into a property table once
// (OldPropBinding, TzLangProps::AddProps) and converts each file with that
// table (ConvertToBytes).

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "langfile/lang_file_edit.h"
#include "base/bytes.h"
#include "base/errors.h"

namespace orv {

// "<file name> is already in the <version> layout": what is said of the file
// FileName whose Bytes begin like the 2.00 or 1.50 layout, which is not read
// as old.
std::string AlreadyConvertedText(const std::string& fileName, TByteSpan bytes);

// Raised by TzLangConv's construction for a file that is already in the 2.00
// or 1.50 layout, with AlreadyConvertedText as its message. The file is not
// touched.
class EAlreadyConverted : public Exception {
 public:
  EAlreadyConverted(const std::string& fileName, TByteSpan bytes);
};

class TzLangConv;

// One entry of the old table.
struct TzOldIdent {
  const TzLangConv* Owner = nullptr;  // whose pool holds the text; not owned
  uint16_t Ident = 0;
  uint16_t Offset = 0;

  // The text at Offset in the owner's pool, up to its zero byte.
  std::string GetText() const;
};

// One collected binding.
struct TzOldLangProp {
  uint16_t Ident = 0;
  std::string Name;  // form name, ".", property name within the form
};

// Splits a qualified property name at its first ".": the group before it and
// the rest behind it. Without a dot the group is empty and the rest is Name.
std::pair<std::string, std::string> SplitPropName(const std::string& name);

// A collected binding as TzLangProps::AddProps files it: Name split at its
// first "." (as SplitPropName splits it) into the group, the form, and the
// property within it, bound to Ident; its texts are views of Name.
TzPropBinding OldPropBinding(std::string_view name, uint16_t ident);
// The table that filing Props in turn makes, filed at once (AddProps).
TzLangProps FileOldProps(const std::vector<TzOldLangProp>& props);

class TzLangConv : public TzLangFileEdit {
 public:
  // Reads the file in the old layout (a missing file is created empty).
  // Raises EReadError when it is damaged, EFCreateError when it can neither
  // be opened nor created, EAlreadyConverted when it is in a newer layout.
  explicit TzLangConv(const std::string& fileName);
  // Reads Content as the bytes of the file FileName, taken as it stands (as
  // TzLangFile's); touches no file.
  TzLangConv(const std::string& fileName, TByteSpan content);

  // Appends one binding, as it comes.
  void AddOldProp(const std::string& name, uint16_t ident);
  // Fills the 2.00 model from the old table and the bindings of AddOldProp
  // (FileOldProps), captures the locale format settings and saves the file
  // over itself, atomically.
  void Convert();
  // The bytes Convert would write, with the model filled the same way;
  // nothing is written. Raises what saving would raise for the limits of the
  // layout.
  TBytes ConvertToBytes();
  // The same with Props as the property table, in place of the bindings of
  // AddOldProp: a run gives every language file the same bindings, filed
  // once.
  TBytes ConvertToBytes(const TzLangProps& props);
  // The same in pieces (SaveToPieces).
  TPiecedBytes ConvertToPieces(const TzLangProps& props, std::shared_ptr<const TBytes>& shared);

  int32_t OldIdentCount() const { return static_cast<int32_t>(FOldIdents.size()); }
  int32_t OldPropCount() const { return static_cast<int32_t>(FOldProps.size()); }
  // The entries at Index; EListError when Index is out of range.
  const TzOldIdent& GetOldIdent(int32_t index) const;
  const TzOldLangProp& GetOldProp(int32_t index) const;
  const TBytes& OldText() const { return FOldText; }
  // The bytes of the file as they were read (empty for a file created).
  const TBytes& FileBytes() const { return FFileBytes; }

 protected:
  // Builds the converter without reading: for a class derived from it.
  TzLangConv(const std::string& fileName, TDeferLoad);

  // Reads FFileName in the old layout into the holding areas. The model stays
  // as construction left it, FIsNew included.
  void Load() override;

 private:
  // Raises EAlreadyConverted when Bytes begin like the 2.00 or 1.50 layout.
  void CheckOld(TByteSpan bytes) const;
  void ReadOld(TByteSpan bytes);
  void BuildModel(const TzLangProps& props);

  std::vector<TzOldIdent> FOldIdents;
  TBytes FOldText;
  std::vector<TzOldLangProp> FOldProps;
  TBytes FFileBytes;
};

}  // namespace orv
