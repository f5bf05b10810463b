#pragma once

// The language file model that can be changed and written. Save writes the
// 2.00 layout described in lang_layout.h: the whole file is built in memory
// first and then replaces the file on disk in one step, so that a failure
// leaves the old file byte for byte as it was.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "langfile/lang_file.h"
#include "base/bytes.h"

namespace orv {

struct TFormatSettings;

class TzLangFileEdit : public TzLangFile {
 public:
  // As TzLangFile: normalises FileName and loads the file.
  explicit TzLangFileEdit(const std::string& fileName);
  TzLangFileEdit(const std::string& fileName, TByteSpan content);

  // Writes the model to FFileName in the 2.00 layout, replacing the file
  // atomically. Raises Exception when the model does not fit the layout
  // (a table of more than 65535 entries, a name of more than 255
  // characters), EFCreateError when the file cannot be written and
  // EWriteError when writing fails; in every case before the file or the
  // model changes. On success Signature and Version read "LF" and "2.00",
  // every record's Offset is the position of its text in the pool just
  // written, and FIsNew is false.
  virtual void Save();
  // The bytes Save would write; changes nothing. Raises as Save does for the
  // limits of the layout.
  TBytes SaveToBytes() const;
  // The same in pieces: the property table a view of its encoding, which
  // the copies of the table share (PropBytes) and Shared then keeps.
  TPiecedBytes SaveToPieces(std::shared_ptr<const TBytes>& shared) const;

  // Ident of the last record of the identifier table; 0 when it is empty.
  int32_t LastIdent() const;
  // Empties the identifier table, the property table and the font table;
  // everything else keeps its value.
  void ClearContents();
  // Inserts a new record in number order: appended when Ident is not below
  // LastIdent, else put in front of the first record whose number is not
  // below Ident. Returns its index.
  int32_t AddIdent(uint16_t ident, const std::string& text, uint16_t tag);
  // The same as AddIdent for each record in turn, without the cost of
  // scanning and shifting the table for each one.
  void AddIdents(std::vector<TzIdentRec> records);
  // Files a binding into the property table.
  void AddProp(const std::string& group, const std::string& name, uint16_t ident);
  // Files every binding of Table into the property table, as AddProp does:
  // a name already there (in any case) takes Table's identifier number and
  // keeps its text. Returns how many bindings of Table the file did not hold
  // with the same number before; 0 means the file is unchanged.
  size_t AddProps(const TzLangProps& table);
  // Copies the current locale format settings into the header, each text cut
  // to its field's capacity without splitting a double-byte character.
  void CaptureFormatSettings();

 protected:
  TzLangFileEdit(const std::string& fileName, TDeferLoad);

  // Each of the routines below writes one block of lang_layout.h, and raises
  // as SaveToBytes does when the model does not fit it.
  // "LF" and "2.00".
  void WriteSignature(TByteWriter& writer) const;
  // The rest of the header block: the format settings and the tail byte.
  void WriteHeader(TByteWriter& writer) const;
  void WriteFonts(TByteWriter& writer) const;
  void WriteStrings(TByteWriter& writer) const;
  // The property table as the layout stores it, made once for the table
  // and the copies that share it (TzLangProps::Encoded).
  std::shared_ptr<const TBytes> PropBytes() const;
  void EncodeProps(const TzLangProps& table, TByteWriter& writer) const;
  // The identifier table, with the offsets the texts get in the pool that
  // WritePool lays down behind it.
  void WriteIdents(TByteWriter& writer) const;
  void WritePool(TByteWriter& writer) const;
  // The bytes that WriteIdents and WritePool write.
  size_t IdentsSize() const;

 private:
  [[noreturn]] void TooLarge(const std::string& detail) const;
  void CheckCount(size_t count, const std::string& what) const;
  void CheckShortString(const std::string& text, const std::string& what) const;
};

// Text cut to at most Capacity bytes, never between the lead byte of a
// double-byte character (as LeadBytes says) and the byte after it.
std::string CutToCapacity(const std::string& text, size_t capacity, const std::array<bool, 256>& leadBytes);

}  // namespace orv
