#pragma once

// The in-memory model of a language file of the Orvell pack, and its reader.
//
// A language file holds the texts of an application in one language, keyed by
// 16-bit identifier numbers, with a header of locale format settings, a font
// table, a string block and the property table that binds form properties to
// identifiers. The reader takes versions 2.00 and 1.50, which differ only in
// the width of the identifier offsets; TzLangFileEdit (lang_file_edit.h)
// writes 2.00.
//
// The bytes of the two layouts are described block by block in
// lang_layout.h.
//
// Reading checks every count, length and offset against the bytes that are
// there: a file that ends inside a block, an offset at or past the end of the
// pool, or a text that runs to the end of the pool without its zero byte is
// refused with an EReadError that names the file, the block and the entry.
//
// Construction and Load. Constructing a model on a file name normalises the
// name and loads the file through the virtual Load, so that a derived class
// reads another layout into the same model. A virtual call made by a base
// class constructor would not reach the derived class, so loading is left to
// the most derived class: each class has a public constructor that builds
// everything it owns and then calls Load as its last step, and a protected
// constructor (taking TDeferLoad) that builds the same but does not load,
// for the constructor of a class derived from it. By the time Load runs, the
// name is normalised and every field of every class in the chain exists. An
// exception from Load ends construction; the members built so far are freed.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/bytes.h"
#include "langfile/property_table.h"

namespace orv {

// A text of fixed capacity held inside its record, like a short string: it
// never holds more than Capacity characters (bytes).
template <size_t Capacity>
class TShortString {
 public:
  static_assert(Capacity <= 255, "a short string holds at most 255 characters");
  static constexpr size_t kCapacity = Capacity;

  TShortString() = default;
  TShortString(std::string_view text) { Assign(text); }  // NOLINT: a text converts implicitly

  // Takes Text, cut to its first Capacity bytes.
  void Assign(std::string_view text) {
    FLength = static_cast<uint8_t>(text.size() < Capacity ? text.size() : Capacity);
    for (size_t i = 0; i < FLength; ++i) FChars[i] = text[i];
  }
  TShortString& operator=(std::string_view text) {
    Assign(text);
    return *this;
  }

  std::string_view View() const { return std::string_view(FChars.data(), FLength); }
  std::string Str() const { return std::string(View()); }
  size_t Length() const { return FLength; }
  bool Empty() const { return FLength == 0; }

  friend bool operator==(const TShortString& a, const TShortString& b) { return a.View() == b.View(); }
  friend bool operator==(const TShortString& a, std::string_view b) { return a.View() == b; }

 private:
  uint8_t FLength = 0;
  std::array<char, Capacity> FChars{};
};

// The header record: a flat record of fixed size that owns no heap memory.
// The arrays are indexed from 0 here (January and Sunday first).
struct TzLangHeader {
  TShortString<2> Signature;
  TShortString<4> Version;
  TShortString<10> CurrencySymbol;
  uint8_t CurrencyFormat = 0;
  uint8_t NegCurrencyFormat = 0;
  char ThousandSep = 0;
  char DecimalSep = 0;
  uint8_t CurrencyDigits = 0;
  char DateSep = 0;
  TShortString<12> ShortDateFmt;
  TShortString<30> LongDateFmt;
  char TimeSep = 0;
  TShortString<6> TimeAM;
  TShortString<6> TimePM;
  TShortString<20> ShortTimeFmt;
  TShortString<20> LongTimeFmt;
  std::array<TShortString<6>, 12> ShortMonthNames;
  std::array<TShortString<20>, 12> LongMonthNames;
  std::array<TShortString<6>, 7> ShortDayNames;
  std::array<TShortString<20>, 7> LongDayNames;
  std::array<TShortString<10>, 7> EraNames;
  std::array<int32_t, 7> EraYearOffsets{};
  uint16_t ExtraWord = 0;
  char ExtraChar = 0;

  friend bool operator==(const TzLangHeader&, const TzLangHeader&) = default;
};

// One identifier of the identifier table.
struct TzIdentRec {
  uint16_t Ident = 0;
  // Position of the text in the string pool of the file last read or saved;
  // 0 for a record made in memory.
  int32_t Offset = 0;
  std::string Text;
  uint16_t Tag = 0;

  friend bool operator==(const TzIdentRec&, const TzIdentRec&) = default;
};

// One entry of the font table. WordData and ByteData go from load to save
// unchanged; the model gives them no meaning.
struct TzFontItem {
  std::string Name;
  uint16_t WordData = 0;
  uint8_t ByteData = 0;

  friend bool operator==(const TzFontItem&, const TzFontItem&) = default;
};

class TzLangFile;

class TzLangStr {
 public:
  explicit TzLangStr(TzLangFile* owner) : FOwner(owner) {}
  TzLangFile* Owner() const { return FOwner; }
  int32_t Value() const { return FValue; }

 private:
  TzLangFile* FOwner;
  int32_t FValue = 0;
};

// Normalises a language file name. Appends ".lng" unless the name contains
// it anywhere (case ignored), and puts the current directory in front of a
// name without a directory part. On Windows the whole name is lower-cased and
// "\" or ":" mark a directory or drive part; elsewhere the name keeps its
// case, since file names there tell case apart, and "/" marks a directory.
std::string ExpandLangFileName(const std::string& name);

class TzLangFile {
 public:
  // Normalises FileName and loads the file: an existing file is read (2.00 or
  // 1.50), a missing one is created empty (EFCreateError when that fails).
  // Raises "Not a language file or old version (1.1)" for a file that does
  // not begin with "LF", and EReadError for a damaged one.
  explicit TzLangFile(const std::string& fileName);
  // Reads Content as if it were the bytes of the file FileName, which is
  // taken as it stands (the caller normalises it, if it is to be saved
  // under it) and named in the messages; touches no file. An empty content
  // gives a new model.
  TzLangFile(const std::string& fileName, TByteSpan content);
  virtual ~TzLangFile() = default;

  TzLangFile(const TzLangFile&) = delete;
  TzLangFile& operator=(const TzLangFile&) = delete;

  // Frees every font item; FFontLead stays as it was.
  void ClearFonts() { FFonts.clear(); }
  // The font item at Index; EListError when Index is out of range.
  TzFontItem& GetFont(int32_t index);
  const TzFontItem& GetFont(int32_t index) const;

  const std::string& FileName() const { return FFileName; }
  bool IsNew() const { return FIsNew; }
  int32_t OffsetSize() const { return FOffsetSize; }
  uint8_t FontLead() const { return FFontLead; }
  uint8_t TailByte() const { return FTailByte; }
  const TzLangHeader& Header() const { return FHeader; }
  TzLangHeader& Header() { return FHeader; }
  const std::vector<std::string>& Strings() const { return FStrings; }
  std::vector<std::string>& Strings() { return FStrings; }
  const std::vector<TzFontItem>& Fonts() const { return FFonts; }
  std::vector<TzFontItem>& Fonts() { return FFonts; }
  const std::vector<TzIdentRec>& Idents() const { return FIdents; }
  const TzLangProps& Props() const { return FProps; }
  const TzLangStr& LangStr() const { return FLangStr; }

 protected:
  struct TDeferLoad {};
  // Builds the model on the normalised FileName without loading it: for the
  // constructors of derived classes, which call Load themselves.
  TzLangFile(const std::string& fileName, TDeferLoad);

  // Fills the model from the file FFileName. Called once, by the constructor
  // of the most derived class.
  virtual void Load();
  // Fills the model from the bytes of a file; an empty span leaves it new.
  // Each of the routines below reads one block of lang_layout.h at the
  // reader's position and raises EReadError naming the block when it is cut
  // short.
  void LoadFromBytes(TByteSpan bytes);
  // Signature and version; sets FOffsetSize. Raises "Not a language file or
  // old version (1.1)" for bytes that do not begin with the signature.
  void ReadSignature(TByteReader& reader);
  // The rest of the header block: the format settings and the tail byte.
  void ReadHeader(TByteReader& reader);
  // Skips a reserved block of Size bytes, named Name in the message.
  void SkipReserved(TByteReader& reader, size_t size, std::string_view name);
  // Replaces the font table with the one at the reader's position.
  void ReadFonts(TByteReader& reader);
  void ReadStrings(TByteReader& reader);
  // Files the bindings through AddProp, in the block's own order.
  void ReadProps(TByteReader& reader);
  // The identifier records, without their texts.
  void ReadIdents(TByteReader& reader);
  // Cuts every record's text out of Pool, the rest of the file, by its offset.
  void ReadPool(TByteSpan pool);

  // Raises EReadError: "<What> of <file> <detail>".
  [[noreturn]] void Damaged(std::string_view what, const std::string& detail) const;
  // Raises EReadError: the header ends inside Field.
  [[noreturn]] void HeaderCut(const TByteReader& reader, const std::string& field) const;

  TzLangProps FProps;
  std::vector<std::string> FStrings;
  std::vector<TzIdentRec> FIdents;
  std::string FFileName;
  bool FIsNew = true;
  int32_t FOffsetSize = 0;
  uint8_t FFontLead = 0;
  std::vector<TzFontItem> FFonts;
  TzLangStr FLangStr{this};
  uint8_t FTailByte = 0;
  TzLangHeader FHeader;
};

}  // namespace orv
