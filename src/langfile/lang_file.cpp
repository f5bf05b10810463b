/*
 * Reads a language file into memory and reports damage with the place where the data ends or
 * breaks a rule. One reader passes through the blocks in file order, and each step must consume
 * exactly its own bytes for the next to start in the right place. The version read with the
 * signature fixes the width of the identifier offsets, and the texts of the identifiers are filled
 * in last, from the pool that takes up the rest of the file. Construction settles the file name
 * first and then loads from disk or from given bytes.
 */
#include "langfile/lang_file.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "langfile/lang_layout.h"
#include "base/errors.h"
#include "base/text.h"
#include "os/files.h"
#include "os/paths.h"

namespace orv {

namespace {

// The match may stand anywhere, not just at the end: "app.LNG.bak" counts. Only the letters A to Z
// are folded.
bool ContainsLngIgnoringCase(const std::string& name) {
  static constexpr std::string_view kLng = ".lng";
  if (name.size() < kLng.size()) return false;
  // The bound keeps a full four characters available from i: in "a.lng", with five characters, i
  // takes the values 0 and 1.
  for (size_t i = 0; i + kLng.size() <= name.size(); ++i) {
    size_t k = 0;
    while (k < kLng.size()) {
      char c = name[i + k];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      if (c != kLng[k]) break;
      ++k;
    }
    if (k == kLng.size()) return true;
  }
  return false;
}

// Reads a short string into a field of fixed capacity: all stored characters
// are consumed, the field keeps as many as it holds.
template <size_t N>
bool GetShort(TByteReader& reader, TShortString<N>& field) {
  std::string text;
  if (!reader.GetShortString(text)) return false;
  field.Assign(text);
  return true;
}

// On a failed read the value is left untouched.
bool GetChar(TByteReader& reader, char& value) {
  uint8_t byte = 0;
  if (!reader.GetU8(byte)) return false;
  value = static_cast<char>(byte);
  return true;
}

}  // namespace

std::string ExpandLangFileName(const std::string& name) {
  std::string result = FoldFileNameCase(name);
  // The extension is added before the directory, so a ".lng" in the name of the current directory
  // has no part in this test. A plain "german" gains ".lng" and then the directory in front.
  if (!ContainsLngIgnoringCase(result)) result += ".lng";
  if (!HasDirectoryPart(result)) {
    // A current directory that cannot be told (it was removed) stands as
    // the root, which the separator alone names.
    const std::string dir = GetCurrentDir();
    result = dir.empty() ? DirPrefix(dir) + result : JoinPath(dir, result);
  }
  return result;
}

TzLangFile::TzLangFile(const std::string& fileName, TDeferLoad) : FFileName(ExpandLangFileName(fileName)) {}

// Called from this constructor, Load is the version of this class even when a derived object is
// being built. A derived class with its own Load therefore uses the deferring constructor and
// calls Load itself.
TzLangFile::TzLangFile(const std::string& fileName) : TzLangFile(fileName, TDeferLoad{}) { Load(); }

TzLangFile::TzLangFile(const std::string& fileName, TByteSpan content) : TzLangFile(fileName, TDeferLoad{}) {
  // The given name replaces the expanded one, as no file is opened under it.
  FFileName = fileName;
  // Must come before the load, which sets the flag again when the content is empty.
  FIsNew = false;
  LoadFromBytes(content);
}

TzFontItem& TzLangFile::GetFont(int32_t index) {
  // The check comes before the cast, which would turn a negative index into a huge one.
  CheckListIndex(index, FFonts.size());
  return FFonts[static_cast<size_t>(index)];
}

const TzFontItem& TzLangFile::GetFont(int32_t index) const {
  CheckListIndex(index, FFonts.size());
  return FFonts[static_cast<size_t>(index)];
}

// Ends in a throw on every path, and the callers count on that: they go on without a return,
// taking the value as read. For "the header" and "ends at byte 40, inside TimeSep", the message is
// "The header of", the file name, and "ends at byte 40, inside TimeSep"; the second argument of
// the exception has the same words without the file name.
void TzLangFile::Damaged(std::string_view what, const std::string& detail) const {
  std::string message(what);
  message += " of ";
  message += FFileName;
  message += ' ';
  message += detail;
  // The cast to unsigned char is needed because toupper is undefined for negative values other
  // than EOF.
  if (!message.empty()) message[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(message[0])));
  throw EReadError(FFileName, std::string(what) + ' ' + detail, message);
}

void TzLangFile::Load() {
  TFileContent content = ReadOrCreateFile(FFileName);
  // FIsNew is cleared only for a file that was there, but an existing file of zero bytes is marked
  // as new again by LoadFromBytes.
  if (content.Existed) FIsNew = false;
  LoadFromBytes(content.Bytes);
}

void TzLangFile::LoadFromBytes(TByteSpan bytes) {
  // Empty content is a new file, not a damaged one, and the model stays as it is.
  if (bytes.empty()) {
    FIsNew = true;
    return;
  }
  TByteReader reader(bytes);
  ReadSignature(reader);
  ReadHeader(reader);
  SkipReserved(reader, kLangReservedASize, "reserved block A");
  ReadFonts(reader);
  SkipReserved(reader, kLangReservedBSize, "reserved block B");
  ReadStrings(reader);
  ReadProps(reader);
  ReadIdents(reader);
  // The pool has no length of its own, so it can only be read once everything before it has been
  // consumed.
  ReadPool(reader.Rest());
}

void TzLangFile::HeaderCut(const TByteReader& reader, const std::string& field) const {
  Damaged("the header", "ends at byte " + std::to_string(reader.Size()) + ", inside " + field);
}

void TzLangFile::ReadSignature(TByteReader& reader) {
  std::string signature;
  if (!reader.GetBytes(kLangSignature.size(), signature)) {
    // Too short for a signature: a cut "LF" is a damaged file, anything else no language file.
    if (reader.Size() == 1 && reader.Rest()[0] == kLangSignature[0]) HeaderCut(reader, "the signature");
    throw Exception("Not a language file or old version (1.1)");
  }
  FHeader.Signature.Assign(signature);
  // A wrong signature raises a plain Exception, not the EReadError of a damaged file, because the
  // bytes may be a sound file of another kind.
  if (signature != kLangSignature) throw Exception("Not a language file or old version (1.1)");
  std::string version;
  if (!reader.GetBytes(kLangVersionSize, version)) HeaderCut(reader, "the version");
  FHeader.Version.Assign(version);
  // ReadIdents depends on this width to find the borders of its records.
  FOffsetSize = OffsetSizeOf(version);
}

// The order of the statements is the order of the fields in the file, so moving one would misread
// all that follow. Each field name is passed along only for the message about a file cut inside
// that field.
void TzLangFile::ReadHeader(TByteReader& reader) {
  TzLangHeader& h = FHeader;
  if (!GetShort(reader, h.CurrencySymbol)) HeaderCut(reader, "CurrencySymbol");
  if (!reader.GetU8(h.CurrencyFormat)) HeaderCut(reader, "CurrencyFormat");
  if (!reader.GetU8(h.NegCurrencyFormat)) HeaderCut(reader, "NegCurrencyFormat");
  if (!GetChar(reader, h.ThousandSep)) HeaderCut(reader, "ThousandSep");
  if (!GetChar(reader, h.DecimalSep)) HeaderCut(reader, "DecimalSep");
  if (!reader.GetU8(h.CurrencyDigits)) HeaderCut(reader, "CurrencyDigits");
  if (!GetChar(reader, h.DateSep)) HeaderCut(reader, "DateSep");
  if (!GetShort(reader, h.ShortDateFmt)) HeaderCut(reader, "ShortDateFmt");
  if (!GetShort(reader, h.LongDateFmt)) HeaderCut(reader, "LongDateFmt");
  if (!GetChar(reader, h.TimeSep)) HeaderCut(reader, "TimeSep");
  if (!GetShort(reader, h.TimeAM)) HeaderCut(reader, "TimeAM");
  if (!GetShort(reader, h.TimePM)) HeaderCut(reader, "TimePM");
  if (!GetShort(reader, h.ShortTimeFmt)) HeaderCut(reader, "ShortTimeFmt");
  if (!GetShort(reader, h.LongTimeFmt)) HeaderCut(reader, "LongTimeFmt");
  // Generic because the name arrays differ in length. The index in the message counts from 1, so a
  // cut in the March entry is reported as ShortMonthNames[3].
  const auto readNames = [&](auto& names, const char* field) {
    for (size_t i = 0; i < names.size(); ++i)
      if (!GetShort(reader, names[i])) HeaderCut(reader, std::string(field) + "[" + std::to_string(i + 1) + "]");
  };
  readNames(h.ShortMonthNames, "ShortMonthNames");
  readNames(h.LongMonthNames, "LongMonthNames");
  readNames(h.ShortDayNames, "ShortDayNames");
  readNames(h.LongDayNames, "LongDayNames");
  readNames(h.EraNames, "EraNames");
  for (int32_t& offset : h.EraYearOffsets)
    if (!reader.GetI32(offset)) HeaderCut(reader, "EraYearOffsets");
  if (!reader.GetU16(h.ExtraWord)) HeaderCut(reader, "ExtraWord");
  if (!GetChar(reader, h.ExtraChar)) HeaderCut(reader, "ExtraChar");
  if (!reader.GetU8(FTailByte)) HeaderCut(reader, "the tail byte");
}

// The bytes are stepped over without being looked at; only their presence is checked.
void TzLangFile::SkipReserved(TByteReader& reader, size_t size, std::string_view name) {
  if (!reader.Skip(size)) Damaged(name, "ends at byte " + std::to_string(reader.Size()));
}

void TzLangFile::ReadFonts(TByteReader& reader) {
  ClearFonts();
  int32_t count = 0;
  if (!reader.GetU8(FFontLead) || !reader.GetI32(count)) Damaged("the font table", "ends inside its count");
  // A count of zero or less reads no entries. The list grows as entries arrive and is not reserved
  // from the count, which is a 32-bit number from the file; the tables with 16-bit counts below
  // reserve at most 65535 entries.
  for (int32_t i = 0; i < count; ++i) {
    TzFontItem item;
    if (!reader.GetShortString(item.Name) || !reader.GetU16(item.WordData) || !reader.GetU8(item.ByteData))
      Damaged("the font table",
              "ends after " + std::to_string(i) + " of its " + Plural(static_cast<size_t>(count), "entry", "entries"));
    FFonts.push_back(std::move(item));
  }
}

void TzLangFile::ReadStrings(TByteReader& reader) {
  uint16_t count = 0;
  if (!reader.GetU16(count)) Damaged("the string block", "ends inside its count");
  FStrings.clear();
  FStrings.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    std::string text;
    if (!reader.GetShortString(text))
      Damaged("the string block", "ends after " + std::to_string(i) + " of its " + Plural(count, "entry", "entries"));
    FStrings.push_back(std::move(text));
  }
}

void TzLangFile::ReadProps(TByteReader& reader) {
  FProps.Clear();
  uint16_t groupCount = 0;
  if (!reader.GetU16(groupCount)) Damaged("the property block", "ends inside its group count");
  // Entries are filed one by one under their group name, so a group with no entries leaves no
  // trace in FProps.
  for (size_t g = 0; g < groupCount; ++g) {
    std::string group;
    uint16_t entryCount = 0;
    if (!reader.GetShortString(group) || !reader.GetU16(entryCount))
      Damaged("the property block",
              "ends after " + std::to_string(g) + " of its " + Plural(groupCount, "group", "groups"));
    for (size_t e = 0; e < entryCount; ++e) {
      std::string name;
      uint16_t ident = 0;
      // The message gives the group by its position from 1, but the entries as the number read
      // completely: a cut in the third entry of the first group reads "inside group 1", "after 2".
      if (!reader.GetShortString(name) || !reader.GetU16(ident))
        Damaged("the property block", "ends inside group " + std::to_string(g + 1) + " (\"" + group + "\"), after " +
                                          std::to_string(e) + " of its " + Plural(entryCount, "entry", "entries"));
      FProps.AddProp(group, name, ident);
    }
  }
}

void TzLangFile::ReadIdents(TByteReader& reader) {
  FIdents.clear();
  uint16_t count = 0;
  if (!reader.GetU16(count)) Damaged("the identifier table", "ends inside its count");
  FIdents.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    TzIdentRec rec;
    // Once one part fails, the && chain skips the later reads, and the single test below covers
    // the whole record.
    bool complete = reader.GetU16(rec.Ident);
    // The width of the offset makes a record 6 or 8 bytes long: two for the identifier, two or
    // four for the offset, two for the tag.
    if (FOffsetSize == kLangOffsetSize150) {
      uint16_t offset = 0;
      complete = complete && reader.GetU16(offset);
      rec.Offset = offset;
    } else {
      uint32_t offset = 0;
      complete = complete && reader.GetU32(offset);
      // An offset of 2147483648 or more becomes negative here; ReadPool casts it back to unsigned
      // and gets the same number again.
      rec.Offset = static_cast<int32_t>(offset);
    }
    complete = complete && reader.GetU16(rec.Tag);
    if (!complete)
      Damaged("the identifier table",
              "ends after " + std::to_string(i) + " of its " + Plural(count, "entry", "entries"));
    FIdents.push_back(std::move(rec));
  }
}

// Offsets count from the start of the pool. With "Yes", zero, "No", zero, which is 7 bytes, offset
// 4 gives "No", offset 5 gives "o" and offset 7 is refused. Entries may share a text, since each
// copies its own.
void TzLangFile::ReadPool(TByteSpan pool) {
  if (pool.empty() && !FIdents.empty())
    Damaged("the string pool", "is empty, but the identifier table has " + Plural(FIdents.size(), "entry", "entries"));
  for (size_t i = 0; i < FIdents.size(); ++i) {
    TzIdentRec& rec = FIdents[i];
    const uint32_t offset = static_cast<uint32_t>(rec.Offset);
    const std::string entry = "entry " + std::to_string(i + 1) + " (identifier " + std::to_string(rec.Ident) + ")";
    // Must come before the search, whose length, the pool size less the offset, would wrap round
    // for a larger offset.
    if (offset >= pool.size())
      Damaged("the identifier table", "has an offset of " + std::to_string(offset) + " in " + entry +
                                          ", at or past the end of the " + std::to_string(pool.size()) +
                                          "-byte string pool");
    const uint8_t* start = pool.data() + offset;
    // The search is limited to the pool, so a last text without its zero byte is reported and not
    // read beyond the end.
    const void* zero = std::memchr(start, 0, pool.size() - offset);
    if (!zero)
      Damaged("the string pool", "ends without the zero byte of the text of " + entry + ", which begins at offset " +
                                     std::to_string(offset));
    rec.Text.assign(reinterpret_cast<const char*>(start), static_cast<const uint8_t*>(zero) - start);
  }
}

}  // namespace orv
