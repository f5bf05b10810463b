/*
 * Reads a language file in the old layout and rebuilds it as the current model. Construction
 * checks the layout and fills the holding areas, the entry table and the text pool, refusing
 * entries whose text is not wholly in the pool. Each conversion then builds the model afresh from
 * those areas and a property table, and the inherited saving turns it into a file, bytes or
 * pieces. The holding areas stay unchanged by this, so a converter can convert more than once.
 */
#include "langfile/lang_conv.h"

#include <cstring>

#include "langfile/lang_layout.h"
#include "winlocale/collation.h"
#include "base/errors.h"
#include "os/files.h"
#include "base/text.h"

namespace orv {

// With the pool "ab", zero, "cd", zero, offset 3 gives "cd" and offset 1 gives "b". An offset past
// the pool gives an empty text and a missing zero byte gives the rest of the pool. The pool is
// looked up through Owner at each call, so the owner must still exist.
std::string TzOldIdent::GetText() const {
  const TBytes& pool = Owner->OldText();
  if (Offset >= pool.size()) return std::string();
  const uint8_t* start = pool.data() + Offset;
  const void* zero = std::memchr(start, 0, pool.size() - Offset);
  const size_t length = zero ? static_cast<size_t>(static_cast<const uint8_t*>(zero) - start) : pool.size() - Offset;
  return std::string(reinterpret_cast<const char*>(start), length);
}

// Only the first dot splits: "Form1.Font.Name" gives the group "Form1" and the name "Font.Name".
TzPropBinding OldPropBinding(std::string_view name, uint16_t ident) {
  const size_t dot = name.find('.');
  if (dot == std::string_view::npos) return {std::string_view(), name, ident};
  return {name.substr(0, dot), name.substr(dot + 1), ident};
}

std::pair<std::string, std::string> SplitPropName(const std::string& name) {
  // The identifier is a dummy, as only the two texts are used; they are copied because the views
  // depend on the argument.
  const TzPropBinding split = OldPropBinding(name, 0);
  return {std::string(split.Group), std::string(split.Name)};
}

TzLangProps FileOldProps(const std::vector<TzOldLangProp>& props) {
  std::vector<TzPropBinding> bindings;
  bindings.reserve(props.size());
  // The element is taken by reference because the binding holds views of its Name; a copy would be
  // gone after each step.
  for (const TzOldLangProp& prop : props) bindings.push_back(OldPropBinding(prop.Name, prop.Ident));
  TzLangProps table;
  table.AddProps(bindings);
  return table;
}

namespace {

std::string NewerLayoutText(TByteSpan bytes) {
  return "is already in the " + std::string(LangVersionOf(bytes)) + " layout";
}

}  // namespace

std::string AlreadyConvertedText(const std::string& fileName, TByteSpan bytes) {
  return fileName + " " + NewerLayoutText(bytes);
}

EAlreadyConverted::EAlreadyConverted(const std::string& fileName, TByteSpan bytes)
    : Exception(fileName, NewerLayoutText(bytes), AlreadyConvertedText(fileName, bytes)) {}

TzLangConv::TzLangConv(const std::string& fileName, TDeferLoad) : TzLangFileEdit(fileName, TDeferLoad{}) {}

// The base is told not to load, and Load is called here, where a virtual call reaches this class's
// version. During base construction it would not.
TzLangConv::TzLangConv(const std::string& fileName) : TzLangFileEdit(fileName, TDeferLoad{}) { Load(); }

TzLangConv::TzLangConv(const std::string& fileName, TByteSpan content) : TzLangFileEdit(fileName, TDeferLoad{}) {
  // Replaces the expanded name that the base constructor stored with the name exactly as given.
  FFileName = fileName;
  FFileBytes.assign(content.begin(), content.end());
  ReadOld(FFileBytes);
}

void TzLangConv::Load() {
  // A file in a newer layout is recognised before the open rule asks for
  // write access: a converted file that is read-only is left alone, not
  // refused as one that cannot be created.
  try {
    // EAlreadyConverted is not an EFOpenError, so it passes the handler below and ends the load.
    CheckOld(ReadFileWhole(FFileName));
  } catch (const EFOpenError&) {
    // Missing or not a file: the open rule below says what happens.
  }
  FFileBytes = ReadOrCreateFile(FFileName).Bytes;
  ReadOld(FFileBytes);
}

void TzLangConv::CheckOld(TByteSpan bytes) const {
  if (LangLayoutOf(bytes) != TLangLayout::Old) throw EAlreadyConverted(FFileName, bytes);
}

void TzLangConv::ReadOld(TByteSpan bytes) {
  FOldIdents.clear();
  FOldText.clear();
  CheckOld(bytes);
  if (bytes.size() < 2) return;  // no count: no entries, no pool

  TByteReader reader(bytes);
  uint16_t count = 0;
  // The result needs no check, as at least two bytes are known to be there.
  reader.GetU16(count);
  FOldIdents.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    TzOldIdent entry;
    entry.Owner = this;
    if (!reader.GetU16(entry.Ident) || !reader.GetU16(entry.Offset))
      Damaged("the identifier table", "ends after " + std::to_string(i) + " of its " + Plural(count, "entry", "entries"));
    FOldIdents.push_back(entry);
  }
  const TByteSpan pool = reader.Rest();
  if (pool.empty() && count > 0) Damaged("the string pool", "is empty, but the identifier table has " + Plural(count, "entry", "entries"));

  // A text has its zero byte exactly when it starts at or before the last zero of the pool.
  size_t end = pool.size();
  while (end > 0 && pool[end - 1] != 0) --end;  // one past the last zero byte; 0 when there is none
  for (size_t i = 0; i < FOldIdents.size(); ++i) {
    const TzOldIdent& entry = FOldIdents[i];
    if (entry.Offset < end) continue;
    const std::string which = "entry " + std::to_string(i + 1) + " (identifier " + std::to_string(entry.Ident) + ")";
    // Both faults fail the test above; this tells a bad offset from a text that is cut off.
    if (entry.Offset >= pool.size())
      Damaged("the identifier table", "has an offset of " + std::to_string(entry.Offset) + " in " + which +
                                          ", at or past the end of the " + std::to_string(pool.size()) +
                                          "-byte string pool");
    Damaged("the string pool", "ends without the zero byte of the text of " + which + ", which begins at offset " +
                                   std::to_string(entry.Offset));
  }
  FOldText.assign(pool.begin(), pool.end());
}

const TzOldIdent& TzLangConv::GetOldIdent(int32_t index) const {
  CheckListIndex(index, FOldIdents.size());
  return FOldIdents[static_cast<size_t>(index)];
}

const TzOldLangProp& TzLangConv::GetOldProp(int32_t index) const {
  CheckListIndex(index, FOldProps.size());
  return FOldProps[static_cast<size_t>(index)];
}

void TzLangConv::AddOldProp(const std::string& name, uint16_t ident) {
  FOldProps.push_back(TzOldLangProp{ident, name});
}

void TzLangConv::BuildModel(const TzLangProps& props) {
  // Drops what an earlier conversion left, so that repeated calls do not add up.
  ClearContents();
  std::vector<TzIdentRec> records;
  records.reserve(FOldIdents.size());
  // Each record gets its own copy of the text, even where old entries shared one or pointed into
  // the middle of another. The old offsets are not carried over.
  for (const TzOldIdent& entry : FOldIdents) records.push_back(TzIdentRec{entry.Ident, 0, entry.GetText(), 0});
  AddIdents(std::move(records));
  // A copy, so a table used for many files is left as it was.
  FProps = props;
  CaptureFormatSettings();
}

void TzLangConv::Convert() {
  BuildModel(FileOldProps(FOldProps));
  Save();
}

TBytes TzLangConv::ConvertToBytes() { return ConvertToBytes(FileOldProps(FOldProps)); }

TBytes TzLangConv::ConvertToBytes(const TzLangProps& props) {
  BuildModel(props);
  return SaveToBytes();
}

TPiecedBytes TzLangConv::ConvertToPieces(const TzLangProps& props, std::shared_ptr<const TBytes>& shared) {
  BuildModel(props);
  return SaveToPieces(shared);
}

}  // namespace orv
