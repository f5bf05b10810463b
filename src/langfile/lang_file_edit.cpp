#include "langfile/lang_file_edit.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <mutex>

#include "winlocale/format_settings.h"
#include "langfile/lang_layout.h"
#include "winlocale/collation.h"
#include "base/errors.h"
#include "os/files.h"

namespace orv {

namespace {

template <size_t N>
void PutShort(TByteWriter& writer, const TShortString<N>& field) {
  writer.PutShortString(field.View());
}

template <size_t N>
void Capture(TShortString<N>& field, const std::string& text, const std::array<bool, 256>& leadBytes) {
  field.Assign(CutToCapacity(text, N, leadBytes));
}

}  // namespace

std::string CutToCapacity(const std::string& text, size_t capacity, const std::array<bool, 256>& leadBytes) {
  if (text.size() <= capacity) return text;
  size_t end = 0;
  while (end < capacity) {
    const size_t width = leadBytes[static_cast<uint8_t>(text[end])] ? 2 : 1;
    if (end + width > capacity) break;
    end += width;
  }
  return text.substr(0, end);
}

TzLangFileEdit::TzLangFileEdit(const std::string& fileName, TDeferLoad) : TzLangFile(fileName, TDeferLoad{}) {}

TzLangFileEdit::TzLangFileEdit(const std::string& fileName) : TzLangFile(fileName, TDeferLoad{}) { Load(); }

TzLangFileEdit::TzLangFileEdit(const std::string& fileName, TByteSpan content) : TzLangFile(fileName, content) {}

// ---------------------------------------------------------------------------
// Editing

int32_t TzLangFileEdit::LastIdent() const { return FIdents.empty() ? 0 : FIdents.back().Ident; }

void TzLangFileEdit::ClearContents() {
  FIdents.clear();
  FProps.Clear();
  ClearFonts();
}

int32_t TzLangFileEdit::AddIdent(uint16_t ident, const std::string& text, uint16_t tag) {
  auto position = FIdents.end();
  if (ident < LastIdent())
    position = std::find_if(FIdents.begin(), FIdents.end(), [ident](const TzIdentRec& r) { return r.Ident >= ident; });
  position = FIdents.insert(position, TzIdentRec{ident, 0, text, tag});
  return static_cast<int32_t>(position - FIdents.begin());
}

namespace {

// The counting arrays of AddIdents, a number for each identifier, kept for
// the next file: fresh ones for each file cost more than the counting
// itself. Held in a pool rather than as each thread's own: objects that a
// thread owns and lets go when it ends are not let go safely by every
// platform's runtime (the Windows build's crashes now and then when the
// threads of a run end).
struct TCounts {
  std::vector<uint32_t> Back = std::vector<uint32_t>(65536);
  std::vector<uint32_t> Front = std::vector<uint32_t>(65536);
};

std::mutex gCountsMutex;
std::vector<std::unique_ptr<TCounts>> gCounts;

// A set of counting arrays, the caller's until it goes.
class TCountsLease {
 public:
  TCountsLease() {
    {
      const std::lock_guard<std::mutex> lock(gCountsMutex);
      if (!gCounts.empty()) {
        FCounts = std::move(gCounts.back());
        gCounts.pop_back();
      }
    }
    if (!FCounts) FCounts = std::make_unique<TCounts>();
  }
  ~TCountsLease() {
    const std::lock_guard<std::mutex> lock(gCountsMutex);
    gCounts.push_back(std::move(FCounts));
  }
  TCountsLease(const TCountsLease&) = delete;
  TCountsLease& operator=(const TCountsLease&) = delete;
  TCounts* operator->() const { return FCounts.get(); }

 private:
  std::unique_ptr<TCounts> FCounts;
};

}  // namespace

void TzLangFileEdit::AddIdents(std::vector<TzIdentRec> records) {
  if (!FIdents.empty()) {
    // Records already there may stand in any order: only the rule itself knows where the new ones go.
    for (TzIdentRec& rec : records) AddIdent(rec.Ident, rec.Text, rec.Tag);
    return;
  }
  // From an empty table the rule gives, for each number: first the records
  // that came while a larger number was already in the table, the latest of
  // them first (each went in front of its equals), then the records that came
  // while the number was the largest so far, in the order they came (each was
  // appended). A counting pass over the numbers finds every record's place,
  // and the records are then moved there in place.
  const size_t n = records.size();
  if (n > std::numeric_limits<uint32_t>::max()) {
    for (TzIdentRec& rec : records) AddIdent(rec.Ident, rec.Text, rec.Tag);
    return;
  }
  std::vector<uint8_t> appended(n);
  // Counted first (the records of each number, and those of its front part),
  // then turned in place into where the next record goes: nextFront counts
  // down from the last place of the group's front part, nextBack up from the
  // first place behind it.
  const TCountsLease counts;
  std::vector<uint32_t>& nextBack = counts->Back;
  std::vector<uint32_t>& nextFront = counts->Front;
  std::fill(nextBack.begin(), nextBack.end(), 0);
  std::fill(nextFront.begin(), nextFront.end(), 0);
  uint16_t last = 0;
  for (size_t i = 0; i < n; ++i) {
    const uint16_t ident = records[i].Ident;
    appended[i] = ident >= last;
    if (appended[i]) last = ident;
    ++nextBack[ident];
    if (!appended[i]) ++nextFront[ident];
  }
  uint32_t start = 0;
  for (size_t v = 0; v < 65536; ++v) {
    const uint32_t total = nextBack[v];
    nextFront[v] += start;  // one past: decremented before use
    nextBack[v] = nextFront[v];
    start += total;
  }
  std::vector<uint32_t> place(n);
  for (size_t i = 0; i < n; ++i) {
    const uint16_t ident = records[i].Ident;
    place[i] = appended[i] ? nextBack[ident]++ : --nextFront[ident];
  }
  for (size_t i = 0; i < n; ++i) {
    while (place[i] != i) {
      const uint32_t target = place[i];
      std::swap(records[i], records[target]);
      std::swap(place[i], place[target]);
    }
  }
  FIdents = std::move(records);
}

void TzLangFileEdit::AddProp(const std::string& group, const std::string& name, uint16_t ident) {
  FProps.AddProp(group, name, ident);
}

size_t TzLangFileEdit::AddProps(const TzLangProps& table) {
  // The table's names are distinct, so each binding that is new or takes
  // another identifier is one received.
  std::vector<TzPropBinding> bindings;
  bindings.reserve(table.PropCount());
  for (int32_t g = 0; g < table.GroupCount(); ++g) {
    const std::string& group = table.GroupName(g);
    for (const TzPropItem& prop : table.GetGroup(g)) bindings.push_back({group, prop.Name, prop.Ident});
  }
  return FProps.AddProps(bindings);
}

void TzLangFileEdit::CaptureFormatSettings() {
  const TFormatSettings& s = FormatSettings();
  const std::array<bool, 256>& lead = s.LeadBytes;
  TzLangHeader& h = FHeader;
  Capture(h.CurrencySymbol, s.CurrencySymbol, lead);
  h.CurrencyFormat = s.CurrencyFormat;
  h.NegCurrencyFormat = s.NegCurrencyFormat;
  h.ThousandSep = s.ThousandSep;
  h.DecimalSep = s.DecimalSep;
  h.CurrencyDigits = s.CurrencyDigits;
  h.DateSep = s.DateSep;
  Capture(h.ShortDateFmt, s.ShortDateFormat, lead);
  Capture(h.LongDateFmt, s.LongDateFormat, lead);
  h.TimeSep = s.TimeSep;
  Capture(h.TimeAM, s.TimeAMString, lead);
  Capture(h.TimePM, s.TimePMString, lead);
  Capture(h.ShortTimeFmt, s.ShortTimeFormat, lead);
  Capture(h.LongTimeFmt, s.LongTimeFormat, lead);
  for (size_t i = 0; i < 12; ++i) {
    Capture(h.ShortMonthNames[i], s.ShortMonthNames[i], lead);
    Capture(h.LongMonthNames[i], s.LongMonthNames[i], lead);
  }
  for (size_t i = 0; i < 7; ++i) {
    Capture(h.ShortDayNames[i], s.ShortDayNames[i], lead);
    Capture(h.LongDayNames[i], s.LongDayNames[i], lead);
    Capture(h.EraNames[i], s.EraNames[i], lead);
    h.EraYearOffsets[i] = s.EraYearOffsets[i];
  }
}

// ---------------------------------------------------------------------------
// Writing

void TzLangFileEdit::TooLarge(const std::string& detail) const {
  throw Exception(FFileName, detail, "Cannot save " + FFileName + ": " + detail);
}

void TzLangFileEdit::CheckCount(size_t count, const std::string& what) const {
  if (count > kLangMaxCount)
    TooLarge(what + " has " + std::to_string(count) + " entries, more than the 65535 the layout holds");
}

void TzLangFileEdit::CheckShortString(const std::string& text, const std::string& what) const {
  if (text.size() > kLangMaxShortString)
    TooLarge(what + " has " + std::to_string(text.size()) + " characters, more than the 255 the layout holds");
}

void TzLangFileEdit::WriteSignature(TByteWriter& writer) const {
  writer.PutBytes(kLangSignature);
  writer.PutBytes(kLangVersion200);
}

void TzLangFileEdit::WriteHeader(TByteWriter& writer) const {
  const TzLangHeader& h = FHeader;
  PutShort(writer, h.CurrencySymbol);
  writer.PutU8(h.CurrencyFormat);
  writer.PutU8(h.NegCurrencyFormat);
  writer.PutU8(static_cast<uint8_t>(h.ThousandSep));
  writer.PutU8(static_cast<uint8_t>(h.DecimalSep));
  writer.PutU8(h.CurrencyDigits);
  writer.PutU8(static_cast<uint8_t>(h.DateSep));
  PutShort(writer, h.ShortDateFmt);
  PutShort(writer, h.LongDateFmt);
  writer.PutU8(static_cast<uint8_t>(h.TimeSep));
  PutShort(writer, h.TimeAM);
  PutShort(writer, h.TimePM);
  PutShort(writer, h.ShortTimeFmt);
  PutShort(writer, h.LongTimeFmt);
  for (const auto& name : h.ShortMonthNames) PutShort(writer, name);
  for (const auto& name : h.LongMonthNames) PutShort(writer, name);
  for (const auto& name : h.ShortDayNames) PutShort(writer, name);
  for (const auto& name : h.LongDayNames) PutShort(writer, name);
  for (const auto& name : h.EraNames) PutShort(writer, name);
  for (const int32_t offset : h.EraYearOffsets) writer.PutI32(offset);
  writer.PutU16(h.ExtraWord);
  writer.PutU8(static_cast<uint8_t>(h.ExtraChar));
  writer.PutU8(FTailByte);
}

void TzLangFileEdit::WriteFonts(TByteWriter& writer) const {
  if (FFonts.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
    TooLarge("the font table has more entries than the layout holds");
  writer.PutU8(FFontLead);
  writer.PutI32(static_cast<int32_t>(FFonts.size()));
  for (size_t i = 0; i < FFonts.size(); ++i) {
    const TzFontItem& item = FFonts[i];
    CheckShortString(item.Name, "the name of font " + std::to_string(i + 1));
    writer.PutShortString(item.Name);
    writer.PutU16(item.WordData);
    writer.PutU8(item.ByteData);
  }
}

void TzLangFileEdit::WriteStrings(TByteWriter& writer) const {
  CheckCount(FStrings.size(), "the string block");
  writer.PutU16(static_cast<uint16_t>(FStrings.size()));
  for (size_t i = 0; i < FStrings.size(); ++i) {
    CheckShortString(FStrings[i], "entry " + std::to_string(i + 1) + " of the string block");
    writer.PutShortString(FStrings[i]);
  }
}

std::shared_ptr<const TBytes> TzLangFileEdit::PropBytes() const {
  // Every language file of a run is given one table: it is written out once.
  return FProps.Encoded([this](const TzLangProps& table) {
    TByteWriter props;
    EncodeProps(table, props);
    return props.Take();
  });
}

void TzLangFileEdit::EncodeProps(const TzLangProps& table, TByteWriter& writer) const {
  const int32_t groupCount = table.GroupCount();
  CheckCount(static_cast<size_t>(groupCount), "the property table");
  writer.PutU16(static_cast<uint16_t>(groupCount));
  for (int32_t g = 0; g < groupCount; ++g) {
    const std::string& group = table.GroupName(g);
    const TzPropList& props = table.GetGroup(g);
    CheckShortString(group, "the name of property group \"" + group.substr(0, 40) + "\"");
    CheckCount(props.size(), "property group \"" + group.substr(0, 40) + "\"");
    writer.PutShortString(group);
    writer.PutU16(static_cast<uint16_t>(props.size()));
    for (const TzPropItem& prop : props) {
      // The message is made only for a name that is too long: this runs for
      // every binding of every file the run writes.
      if (prop.Name.size() > kLangMaxShortString)
        CheckShortString(prop.Name,
                         "the property name \"" + prop.Name.substr(0, 40) + "\" of group \"" + group.substr(0, 40) + "\"");
      writer.PutShortString(prop.Name);
      writer.PutU16(prop.Ident);
    }
  }
}

void TzLangFileEdit::WriteIdents(TByteWriter& writer) const {
  CheckCount(FIdents.size(), "the identifier table");
  writer.PutU16(static_cast<uint16_t>(FIdents.size()));
  uint64_t offset = 0;
  for (size_t i = 0; i < FIdents.size(); ++i) {
    const TzIdentRec& rec = FIdents[i];
    if (offset > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
      TooLarge("the texts of the identifier table need more than the 2 GiB the layout holds");
    writer.PutU16(rec.Ident);
    writer.PutU32(static_cast<uint32_t>(offset));
    writer.PutU16(rec.Tag);
    offset += rec.Text.size() + 1;
  }
}

void TzLangFileEdit::WritePool(TByteWriter& writer) const {
  for (const TzIdentRec& rec : FIdents) {
    writer.PutBytes(std::string_view(rec.Text));
    writer.PutU8(0);
  }
}

size_t TzLangFileEdit::IdentsSize() const {
  size_t size = 2 + FIdents.size() * 8;  // the count, then identifier, offset and tag of each
  for (const TzIdentRec& rec : FIdents) size += rec.Text.size() + 1;
  return size;
}

TBytes TzLangFileEdit::SaveToBytes() const {
  std::shared_ptr<const TBytes> props;
  return SaveToPieces(props).Join();
}

TPiecedBytes TzLangFileEdit::SaveToPieces(std::shared_ptr<const TBytes>& shared) const {
  TByteWriter writer;
  WriteSignature(writer);
  WriteHeader(writer);
  writer.PutZeros(kLangReservedASize);
  WriteFonts(writer);
  writer.PutZeros(kLangReservedBSize);
  WriteStrings(writer);
  shared = PropBytes();
  TPiecedBytes pieces(writer.Take());
  pieces.AppendView(*shared);
  TByteWriter rest(std::move(pieces.Own()));
  rest.Reserve(rest.Size() + IdentsSize());
  WriteIdents(rest);
  WritePool(rest);
  pieces.Own() = rest.Take();
  return pieces;
}

void TzLangFileEdit::Save() {
  const TBytes bytes = SaveToBytes();
  ReplaceFile(FFileName, bytes);
  // The file is written: the model now describes it.
  FHeader.Signature = kLangSignature;
  FHeader.Version = kLangVersion200;
  int64_t offset = 0;
  for (TzIdentRec& rec : FIdents) {
    rec.Offset = static_cast<int32_t>(offset);
    offset += static_cast<int64_t>(rec.Text.size()) + 1;
  }
  FIsNew = false;
}

}  // namespace orv
