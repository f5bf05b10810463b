/*
 * Turns the bytes of a language file into a listing for a person or into one JSON object.
 * DumpLangFile parses the content into a model, walks it once and hands each part to a
 * TDumpWriter, whose two subclasses differ only in how they lay it out. The old layout takes a
 * shorter path, with just the size of its text pool and its identifiers. The order of calls
 * matters: Begin first, BeginIdents before the identifiers, End last, because the JSON form leaves
 * brackets open between these calls. Texts of the file are decoded from the given code page to
 * UTF-8 on the way out.
 */
#include "cli/lang_dump.h"

#include <cstdio>
#include <memory>
#include <string_view>

#include "langfile/lang_conv.h"
#include "langfile/lang_file.h"
#include "langfile/lang_layout.h"
#include "winlocale/code_page.h"
#include "os/files.h"
#include "base/text.h"

namespace orv {

namespace {

// The digits are a minimum width, filled with zeros: 0x1F with 4 digits gives "0x001F", while a
// wider value is shown in full. The buffer holds "0x", the eight digits a 32-bit value can need
// and the closing null.
std::string Hex(unsigned value, int digits) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "0x%0*X", digits, value);
  return buffer;
}

// One of the two forms. The dump walks the model once and tells the writer
// what it meets; the writer lays it out.
class TDumpWriter {
 public:
  explicit TDumpWriter(uint32_t codePage) : FCodePage(codePage) {}
  virtual ~TDumpWriter() = default;
  // An offsetSize of 0 stands for the old layout, which both writers test for.
  virtual void Begin(const std::string& fileName, const std::string& layout, int32_t offsetSize) = 0;
  virtual void BeginHeader() = 0;
  virtual void Text(const char* name, std::string_view text) = 0;
  // With hexDigits 0 the text form shows the number in decimal, otherwise in hexadecimal of at
  // least that width. The default holds for calls through this base class; the overrides declare
  // none.
  virtual void Number(const char* name, int64_t value, int hexDigits = 0) = 0;
  virtual void Texts(const char* name, const std::string* texts, size_t count) = 0;
  virtual void Numbers(const char* name, const int32_t* values, size_t count) = 0;
  virtual void EndHeader() = 0;
  virtual void Fonts(uint8_t lead, const std::vector<TzFontItem>& fonts) = 0;
  virtual void Strings(const std::vector<std::string>& strings) = 0;
  virtual void Properties(const TzLangProps& props) = 0;
  // Called for the old layout only, in place of the header, fonts, strings and properties.
  virtual void OldTextSize(size_t size) = 0;
  // Tag < 0: the layout has none.
  virtual void BeginIdents(size_t count) = 0;
  virtual void Ident(uint16_t ident, int64_t offset, std::string_view text, int32_t tag) = 0;
  // Gives up the collected text, so it is called once, as the last call on a writer.
  virtual std::string End() = 0;

 protected:
  // For bytes that come from the language file. The file's own name takes another way, as it need
  // not be in this code page.
  std::string Decode(std::string_view text) const { return CodePageToUtf8(text, FCodePage); }
  uint32_t FCodePage;
};

// A text for a person: in double quotes, with the escapes of JSON.
std::string Quoted(const std::string& utf8) { return JsonString(utf8); }

// Lays the dump out as indented lines, each finished with its line break as it is appended, so no
// state is carried from one call to the next.
class TTextDumpWriter : public TDumpWriter {
 public:
  using TDumpWriter::TDumpWriter;

  void Begin(const std::string& fileName, const std::string& layout, int32_t offsetSize) override {
    FOut += "File: " + ShownText(fileName) + "\n";
    // An offset size of 0 would mean nothing to a reader, so the old layout gets a remark of its
    // own instead.
    if (offsetSize == 0)
      FOut += "Layout: " + layout + " (pack version 1.1, no signature)\n";
    else
      FOut += "Layout: " + layout + " (identifier offsets of " + std::to_string(offsetSize) + " bytes)\n";
    FOut += "Code page of the texts: " + std::to_string(FCodePage) + "\n";
  }
  void BeginHeader() override { FOut += "Header:\n"; }
  void Text(const char* name, std::string_view text) override {
    FOut += std::string("  ") + name + ": " + Quoted(Decode(text)) + "\n";
  }
  void Number(const char* name, int64_t value, int hexDigits) override {
    // Hex takes an unsigned value, so a negative number would show as its two's complement;
    // callers that ask for hexadecimal pass bytes and words without a sign.
    FOut += std::string("  ") + name + ": " +
            (hexDigits ? Hex(static_cast<unsigned>(value), hexDigits) : std::to_string(value)) + "\n";
  }
  void Texts(const char* name, const std::string* texts, size_t count) override {
    FOut += std::string("  ") + name + ":";
    for (size_t i = 0; i < count; ++i) FOut += " " + Quoted(Decode(texts[i]));
    FOut += "\n";
  }
  void Numbers(const char* name, const int32_t* values, size_t count) override {
    FOut += std::string("  ") + name + ":";
    for (size_t i = 0; i < count; ++i) FOut += " " + std::to_string(values[i]);
    FOut += "\n";
  }
  // Nothing to close: the next heading starts at the left margin, which ends the indented header.
  void EndHeader() override {}
  void Fonts(uint8_t lead, const std::vector<TzFontItem>& fonts) override {
    FOut += "Fonts: " + std::to_string(fonts.size()) + " (lead byte " + std::to_string(lead) + ")\n";
    for (size_t i = 0; i < fonts.size(); ++i) {
      // The number in front is the index in the list, counted from 0, as for the strings below.
      FOut += "  " + std::to_string(i) + ": " + Quoted(Decode(fonts[i].Name)) + " word " + Hex(fonts[i].WordData, 4) +
              " byte " + Hex(fonts[i].ByteData, 2) + "\n";
    }
  }
  void Strings(const std::vector<std::string>& strings) override {
    FOut += "Strings: " + std::to_string(strings.size()) + "\n";
    for (size_t i = 0; i < strings.size(); ++i)
      FOut += "  " + std::to_string(i) + ": " + Quoted(Decode(strings[i])) + "\n";
  }
  void Properties(const TzLangProps& props) override {
    FOut += "Properties: " + std::to_string(props.GroupCount()) + " groups, " + std::to_string(props.PropCount()) +
            " bindings\n";
    // Two levels: the group's name after two blanks, then its bindings after four, each as name
    // and identifier number. A group without bindings still shows its name.
    for (int32_t g = 0; g < props.GroupCount(); ++g) {
      FOut += "  " + Quoted(Decode(props.GroupName(g))) + "\n";
      for (const TzPropItem& item : props.GetGroup(g))
        FOut += "    " + Quoted(Decode(item.Name)) + ": " + std::to_string(item.Ident) + "\n";
    }
  }
  void OldTextSize(size_t size) override { FOut += "Text pool: " + std::to_string(size) + " bytes\n"; }
  void BeginIdents(size_t count) override { FOut += "Identifiers: " + std::to_string(count) + "\n"; }
  // Identifier 12 at offset 340 with tag 5 and the text Open gives: 12 at 340 tag 5: "Open". A tag
  // of 0 is a real value and is shown; only a negative one is left out.
  void Ident(uint16_t ident, int64_t offset, std::string_view text, int32_t tag) override {
    FOut += "  " + std::to_string(ident) + " at " + std::to_string(offset);
    if (tag >= 0) FOut += " tag " + std::to_string(tag);
    FOut += ": " + Quoted(Decode(text)) + "\n";
  }
  std::string End() override { return std::move(FOut); }

 private:
  std::string FOut;
};

// Builds one object whose members follow the calls. The object opened in Begin and the array
// opened in BeginIdents stay open until End, and BreakLine puts the larger parts on lines of their
// own.
class TJsonDumpWriter : public TDumpWriter {
 public:
  using TDumpWriter::TDumpWriter;

  void Begin(const std::string& fileName, const std::string& layout, int32_t offsetSize) override {
    FJson.BeginObject();
    FJson.NumberMember("version", kJsonFormatVersion);
    FJson.FileNameMember("file", fileName, FCodePage);
    FJson.StringMember("layout", Decode(layout));
    // For the old layout the member is absent, not 0, so a program can test for its presence.
    if (offsetSize) {
      FJson.NumberMember("offsetSize", offsetSize);
    }
    FJson.NumberMember("codePage", FCodePage);
  }
  void BeginHeader() override {
    FJson.BreakLine(1);
    FJson.Key("header");
    FJson.BeginObject();
  }
  void Text(const char* name, std::string_view text) override {
    Field(name);
    FJson.String(Decode(text));
  }
  // The width for hexadecimal is ignored, since JSON numbers are decimal: a word shown as 0x001F
  // in the text form is 31 here.
  void Number(const char* name, int64_t value, int) override {
    Field(name);
    FJson.Number(value);
  }
  void Texts(const char* name, const std::string* texts, size_t count) override {
    Field(name);
    FJson.BeginArray();
    for (size_t i = 0; i < count; ++i) FJson.String(Decode(texts[i]));
    FJson.EndArray();
  }
  void Numbers(const char* name, const int32_t* values, size_t count) override {
    Field(name);
    FJson.BeginArray();
    for (size_t i = 0; i < count; ++i) FJson.Number(values[i]);
    FJson.EndArray();
  }
  void EndHeader() override { FJson.EndObject(); }
  void Fonts(uint8_t lead, const std::vector<TzFontItem>& fonts) override {
    FJson.BreakLine(1);
    FJson.NumberMember("fontLead", lead);
    // Asked for again because a break serves a single item; without it "fonts" would follow
    // "fontLead" on the same line.
    FJson.BreakLine(1);
    FJson.Key("fonts");
    FJson.BeginArray();
    for (const TzFontItem& font : fonts) {
      FJson.BeginObject();
      FJson.StringMember("name", Decode(font.Name));
      FJson.NumberMember("wordData", font.WordData);
      FJson.NumberMember("byteData", font.ByteData);
      FJson.EndObject();
    }
    FJson.EndArray();
  }
  void Strings(const std::vector<std::string>& strings) override {
    FJson.BreakLine(1);
    FJson.Key("strings");
    FJson.BeginArray();
    for (const std::string& text : strings) FJson.String(Decode(text));
    FJson.EndArray();
  }
  void Properties(const TzLangProps& props) override {
    FJson.BreakLine(1);
    FJson.Key("properties");
    FJson.BeginArray();
    for (int32_t g = 0; g < props.GroupCount(); ++g) {
      // Each group starts a line with two blanks, while its bindings stay on that line, as no
      // break is asked for them.
      FJson.BreakLine(2);
      FJson.BeginObject();
      FJson.StringMember("group", Decode(props.GroupName(g)));
      FJson.Key("items");
      FJson.BeginArray();
      for (const TzPropItem& item : props.GetGroup(g)) {
        FJson.BeginObject();
        FJson.StringMember("name", Decode(item.Name));
        FJson.NumberMember("ident", item.Ident);
        FJson.EndObject();
      }
      FJson.EndArray();
      FJson.EndObject();
    }
    FJson.EndArray();
  }
  void OldTextSize(size_t size) override {
    FJson.BreakLine(1);
    FJson.NumberMember("oldTextSize", static_cast<int64_t>(size));
  }
  // The count is not written, since the length of the array tells it. The array stays open for the
  // calls of Ident that follow.
  void BeginIdents(size_t) override {
    FJson.BreakLine(1);
    FJson.Key("identifiers");
    FJson.BeginArray();
  }
  void Ident(uint16_t ident, int64_t offset, std::string_view text, int32_t tag) override {
    FJson.BreakLine(2);
    FJson.BeginObject();
    FJson.NumberMember("ident", ident);
    FJson.NumberMember("offset", offset);
    FJson.StringMember("text", Decode(text));
    // The member is left out when there is no tag, so a program does not meet -1 as if it were a
    // value.
    if (tag >= 0) {
      FJson.NumberMember("tag", tag);
    }
    FJson.EndObject();
  }
  std::string End() override {
    // Closes the array of BeginIdents, then the object of Begin. BeginIdents is therefore needed
    // even for a file without identifiers, or the brackets would not match.
    FJson.EndArray();
    FJson.EndObject();
    return FJson.Take() + "\n";
  }

 private:
  // The header's fields under their names with a small first letter.
  void Field(const char* name) {
    std::string key(name);
    // CurrencySymbol becomes currencySymbol and TimeAM becomes timeAM. The test keeps an empty
    // name from being indexed.
    if (!key.empty()) key[0] = LowerAscii(key[0]);
    FJson.Key(key);
  }

  TJsonWriter FJson;
};

std::string OneChar(char c) { return c ? std::string(1, c) : std::string(); }

// Takes the number of names and the capacity of the short strings from the argument's type, so one
// function serves the month, day and era names. They are copied because the writers take an array
// of std::string.
template <size_t N, size_t C>
void ShortTexts(TDumpWriter& writer, const char* name, const std::array<TShortString<C>, N>& names) {
  std::string texts[N];
  for (size_t i = 0; i < N; ++i) texts[i] = names[i].Str();
  writer.Texts(name, texts, N);
}

// The order of the calls is the order of the output in both forms. The names given here are the
// labels of the text form and, with a small first letter, the member names in JSON, so renaming
// one changes what programs read.
void DumpHeader(TDumpWriter& writer, const TzLangFile& file) {
  const TzLangHeader& h = file.Header();
  writer.BeginHeader();
  writer.Text("CurrencySymbol", h.CurrencySymbol.View());
  writer.Number("CurrencyFormat", h.CurrencyFormat);
  writer.Number("NegCurrencyFormat", h.NegCurrencyFormat);
  writer.Text("ThousandSep", OneChar(h.ThousandSep));
  writer.Text("DecimalSep", OneChar(h.DecimalSep));
  writer.Number("CurrencyDigits", h.CurrencyDigits);
  writer.Text("DateSep", OneChar(h.DateSep));
  writer.Text("ShortDateFmt", h.ShortDateFmt.View());
  writer.Text("LongDateFmt", h.LongDateFmt.View());
  writer.Text("TimeSep", OneChar(h.TimeSep));
  writer.Text("TimeAM", h.TimeAM.View());
  writer.Text("TimePM", h.TimePM.View());
  writer.Text("ShortTimeFmt", h.ShortTimeFmt.View());
  writer.Text("LongTimeFmt", h.LongTimeFmt.View());
  ShortTexts(writer, "ShortMonthNames", h.ShortMonthNames);
  ShortTexts(writer, "LongMonthNames", h.LongMonthNames);
  ShortTexts(writer, "ShortDayNames", h.ShortDayNames);
  ShortTexts(writer, "LongDayNames", h.LongDayNames);
  ShortTexts(writer, "EraNames", h.EraNames);
  writer.Numbers("EraYearOffsets", h.EraYearOffsets.data(), h.EraYearOffsets.size());
  writer.Number("ExtraWord", h.ExtraWord, 4);
  // Without the cast, a char that is signed would be widened with its sign: the byte E4 would
  // become -28 and show as 0xFFFFFFE4 instead of 0xE4.
  writer.Number("ExtraChar", static_cast<uint8_t>(h.ExtraChar), 2);
  // Comes from the file object and not from the header record, but is listed with the header's
  // fields.
  writer.Number("TailByte", file.TailByte(), 2);
  writer.EndHeader();
}

}  // namespace

std::string DumpLangFile(const std::string& fileName, TByteSpan content, TDumpFormat format, uint32_t codePage) {
  std::unique_ptr<TDumpWriter> writer;
  if (format == TDumpFormat::Json)
    writer = std::make_unique<TJsonDumpWriter>(codePage);
  else
    writer = std::make_unique<TTextDumpWriter>(codePage);

  // The layout is found out before parsing because each of the two model classes is built for its
  // own kind of file. Either constructor runs before Begin, so a file it rejects by throwing
  // yields no part of a dump.
  if (LangLayoutOf(content) == TLangLayout::Old) {
    const TzLangConv old(fileName, content);
    writer->Begin(fileName, "old", 0);
    writer->OldTextSize(old.OldText().size());
    writer->BeginIdents(static_cast<size_t>(old.OldIdentCount()));
    for (int32_t i = 0; i < old.OldIdentCount(); ++i) {
      const TzOldIdent& ident = old.GetOldIdent(i);
      // Passes -1 as the tag, which makes both writers leave it out.
      writer->Ident(ident.Ident, ident.Offset, ident.GetText(), -1);
    }
    return writer->End();
  }

  const TzLangFile file(fileName, content);
  writer->Begin(fileName, file.Header().Version.Str(), file.OffsetSize());
  // Header, fonts, strings, properties and identifiers follow in this fixed order, so the dumps of
  // two files can be compared line by line.
  DumpHeader(*writer, file);
  writer->Fonts(file.FontLead(), file.Fonts());
  writer->Strings(file.Strings());
  writer->Properties(file.Props());
  writer->BeginIdents(file.Idents().size());
  for (const TzIdentRec& rec : file.Idents()) writer->Ident(rec.Ident, rec.Offset, rec.Text, rec.Tag);
  return writer->End();
}

// Reads the file from disk and takes the system's ANSI code page; a caller that already holds the
// bytes, such as one reading standard input, uses the overload above.
std::string DumpLangFile(const std::string& fileName, TDumpFormat format) {
  return DumpLangFile(fileName, ReadFileWhole(fileName), format, AnsiCodePage());
}

}  // namespace orv
