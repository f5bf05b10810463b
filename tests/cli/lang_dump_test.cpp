// Language files of every layout shown for a person and as JSON.

#include "cli/lang_dump.h"

#include <gtest/gtest.h>

#include <string>

#include "base/errors.h"
#include "cli/json_writer.h"
#include "json_reader.h"
#include "os/paths.h"
#include "test_support.h"

namespace orv {
namespace {

using test::AsBytes;
using test::DataPath;
using test::ReadBytes;
using test::TTempDir;
using test::WriteBytes;

// Checks DumpLangFile, which shows a language file as lines for a person or as JSON, against whole
// outputs or telling pieces of them. Fixtures go from disk through Dump into the overload that
// takes bytes; small files with odd bytes or a cut pool are put together by OldFile. Texts are
// stored in a code page and come out as UTF-8, so the expected strings hold UTF-8 bytes.
// JsonString and JsonFileName are also tested on their own, and the last test covers missing and
// damaged files.
std::string Dump(const std::string& fixture, TDumpFormat format, uint32_t codePage = 1252) {
  return DumpLangFile(fixture, ReadBytes(DataPath("lang/" + fixture)), format, codePage);
}

size_t Count(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// An old-layout file: the table, then the pool.
std::string OldFile(const std::vector<std::pair<uint16_t, uint16_t>>& table, const std::string& pool) {
  std::string bytes;
  // Low byte first whatever the machine: 0x1234 is stored as 34 12.
  auto put16 = [&](uint16_t v) {
    bytes += static_cast<char>(v & 0xFF);
    bytes += static_cast<char>(v >> 8);
  };
  put16(static_cast<uint16_t>(table.size()));
  // Offsets count from the start of the pool, not of the file: with "Hello" and its zero byte at
  // 0, the next text is at 6.
  for (const auto& [ident, offset] : table) {
    put16(ident);
    put16(offset);
  }
  return bytes + pool;
}

TEST(LangDumpTest, Layout200ForAPerson) {
  // The identifier offsets can be checked by hand: Titel and its zero byte fill 0 to 5, so OK is
  // at 6, the empty text at 9 and Ende at 10. Identifier 12 occurs twice and both entries are
  // shown; 40000 and 65535 must come out unsigned.
  const std::string expected =
      "File: German200.lng\n"
      "Layout: 2.00 (identifier offsets of 4 bytes)\n"
      "Code page of the texts: 1252\n"
      "Header:\n"
      "  CurrencySymbol: \"EUR\"\n"
      "  CurrencyFormat: 3\n"
      "  NegCurrencyFormat: 8\n"
      "  ThousandSep: \".\"\n"
      "  DecimalSep: \",\"\n"
      "  CurrencyDigits: 2\n"
      "  DateSep: \".\"\n"
      "  ShortDateFmt: \"dd.MM.yyyy\"\n"
      "  LongDateFmt: \"dddd, d. MMMM yyyy\"\n"
      "  TimeSep: \":\"\n"
      "  TimeAM: \"\"\n"
      "  TimePM: \"\"\n"
      "  ShortTimeFmt: \"hh:mm\"\n"
      "  LongTimeFmt: \"hh:mm:ss\"\n"
      "  ShortMonthNames: \"Jan\" \"Feb\" \"M\xC3\xA4"
      "r\" \"Apr\" \"Mai\" \"Jun\" \"Jul\" \"Aug\" \"Sep\" \"Okt\" \"Nov\" \"Dez\"\n"
      "  LongMonthNames: \"Januar\" \"Februar\" \"M\xC3\xA4"
      "rz\" \"April\" \"Mai\" \"Juni\" \"Juli\" \"August\" \"September\" \"Oktober\" \"November\" \"Dezember\"\n"
      "  ShortDayNames: \"So\" \"Mo\" \"Di\" \"Mi\" \"Do\" \"Fr\" \"Sa\"\n"
      "  LongDayNames: \"Sonntag\" \"Montag\" \"Dienstag\" \"Mittwoch\" \"Donnerstag\" \"Freitag\" \"Samstag\"\n"
      "  EraNames: \"\" \"\" \"\" \"\" \"\" \"\" \"\"\n"
      "  EraYearOffsets: 0 0 0 0 0 0 0\n"
      "  ExtraWord: 0x1234\n"
      "  ExtraChar: 0x56\n"
      "  TailByte: 0x78\n"
      "Fonts: 2 (lead byte 7)\n"
      "  0: \"Arial\" word 0x0190 byte 0x01\n"
      "  1: \"Courier New\" word 0x0000 byte 0xFF\n"
      "Strings: 3\n"
      "  0: \"one\"\n"
      "  1: \"\"\n"
      "  2: \"three\"\n"
      "Properties: 2 groups, 3 bindings\n"
      "  \"Form1\"\n"
      "    \"Button1.Caption\": 12\n"
      "    \"Caption\": 3\n"
      "  \"Form2\"\n"
      "    \"Edit1.Text\": 65535\n"
      "Identifiers: 4\n"
      "  3 at 0 tag 0: \"Titel\"\n"
      "  12 at 6 tag 5: \"OK\"\n"
      "  12 at 9 tag 0: \"\"\n"
      "  40000 at 10 tag 65535: \"Ende\"\n";
  ;
  EXPECT_EQ(Dump("German200.lng", TDumpFormat::Text), expected);
}

TEST(LangDumpTest, OldLayoutBothForms) {
  // Entries keep the order of the table, 10 before 5, and the pool size counts the zero bytes: 6 +
  // 6 = 12.
  EXPECT_EQ(Dump("Example.lng", TDumpFormat::Text),
            "File: Example.lng\n"
            "Layout: old (pack version 1.1, no signature)\n"
            "Code page of the texts: 1252\n"
            "Text pool: 12 bytes\n"
            "Identifiers: 2\n"
            "  10 at 0: \"Hello\"\n"
            "  5 at 6: \"World\"\n");
  EXPECT_EQ(Dump("Example.lng", TDumpFormat::Json),
            "{\"version\": 1, \"file\": \"Example.lng\", \"layout\": \"old\", \"codePage\": 1252,\n"
            " \"oldTextSize\": 12,\n"
            " \"identifiers\": [\n"
            "  {\"ident\": 10, \"offset\": 0, \"text\": \"Hello\"},\n"
            "  {\"ident\": 5, \"offset\": 6, \"text\": \"World\"}]}\n");
  EXPECT_EQ(Dump("Empty.lng", TDumpFormat::Json),
            "{\"version\": 1, \"file\": \"Empty.lng\", \"layout\": \"old\", \"codePage\": 1252,\n"
            " \"oldTextSize\": 0,\n"
            " \"identifiers\": []}\n");
}

TEST(LangDumpTest, EveryFixtureAsJson) {
  struct Case {
    const char* File;
    const char* Layout;  // the beginning of the object
    size_t Idents;
    size_t Groups;
  };
  const Case cases[] = {
      {"Example.lng", "\"layout\": \"old\", \"codePage\"", 2, 0},
      {"Order.lng", "\"layout\": \"old\", \"codePage\"", 4, 0},
      {"Shared.lng", "\"layout\": \"old\", \"codePage\"", 3, 0},
      {"Mixed.lng", "\"layout\": \"old\", \"codePage\"", 200, 0},
      {"German150.lng", "\"layout\": \"1.50\", \"offsetSize\": 2,", 2, 2},
      {"German200.lng", "\"layout\": \"2.00\", \"offsetSize\": 4,", 4, 2},
      {"Unsorted200.lng", "\"layout\": \"2.00\", \"offsetSize\": 4,", 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.File);
    const std::string json = Dump(c.File, TDumpFormat::Json);
    EXPECT_EQ(json.find(c.Layout), json.find("\"layout\""));
    // An entry of the identifier table opens with ident, while a binding opens with name, so the
    // ident key of a binding is not counted.
    EXPECT_EQ(Count(json, "{\"ident\": "), c.Idents);
    EXPECT_EQ(Count(json, "{\"group\": "), c.Groups);
    // Braces and brackets inside texts would be counted too, so a fixture added here needs texts
    // that hold none or hold them in pairs.
    EXPECT_EQ(Count(json, "{"), Count(json, "}"));
    EXPECT_EQ(Count(json, "["), Count(json, "]"));
    EXPECT_TRUE(json.ends_with("]}\n"));
  }
  const std::string unsorted = Dump("Unsorted200.lng", TDumpFormat::Json);
  EXPECT_NE(unsorted.find("{\"group\": \"Form1\", \"items\": [{\"name\": \"x\", \"ident\": 3}]},\n"
                          "  {\"group\": \"form2\", \"items\": [{\"name\": \"A\", \"ident\": 2}, "
                          "{\"name\": \"b\", \"ident\": 9}]}]"),
            std::string::npos)
      << unsorted;
  const std::string german = Dump("German150.lng", TDumpFormat::Json);
  EXPECT_NE(german.find("\"shortMonthNames\": [\"Jan\", \"Feb\", \"M\xC3\xA4r\", "), std::string::npos);
  // The tag comes after the text; the old-layout entries checked above end with the text and have
  // no tag.
  EXPECT_NE(german.find("{\"ident\": 12, \"offset\": 6, \"text\": \"OK\", \"tag\": 5}"), std::string::npos);
}

TEST(LangDumpTest, TextsAreEscapedAndDecoded) {
  // The first text has 15 bytes, so its zero byte is at 15 and the second text begins at 16, the
  // offset given in the table below.
  const std::string pool = std::string("q\"b\\s/t\tn\nr\rc\x01\x7F", 15) + '\0' + "\x80\x81\xCA" + '\0';
  const TBytes file = AsBytes(OldFile({{1, 0}, {2, 16}}, pool));
  struct Case {
    const char* Name;
    uint32_t CodePage;
    const char* Second;
  };
  // The bytes 80 81 CA become U+20AC, U+0081 and U+00CA in 1252 but U+0402, U+0403 and U+041A in
  // 1251; of these only the control character U+0081 is escaped.
  const Case cases[] = {
      {"Western, an undefined byte as the control character Windows gives", 1252, "\"\xE2\x82\xAC\\u0081\xC3\x8A\""},
      {"Cyrillic", 1251, "\"\xD0\x82\xD0\x83\xD0\x9A\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string json = DumpLangFile("x.lng", file, TDumpFormat::Json, c.CodePage);
    EXPECT_NE(json.find("\"text\": \"q\\\"b\\\\s/t\\tn\\nr\\rc\\u0001\\u007F\"}"), std::string::npos) << json;
    EXPECT_NE(json.find(std::string("\"text\": ") + c.Second + "}"), std::string::npos) << json;
  }
}

TEST(LangDumpTest, JsonString) {
  EXPECT_EQ(JsonString(""), "\"\"");
  EXPECT_EQ(JsonString("a\"\\\b\f\x1F"), "\"a\\\"\\\\\\b\\f\\u001F\"");
  EXPECT_EQ(JsonString("\xC3\xA9\xF0\x9F\x98\x80"), "\"\xC3\xA9\xF0\x9F\x98\x80\"");
  // U+009B is a control character and is escaped, while U+00A0, just past that range, stays as its
  // two UTF-8 bytes.
  EXPECT_EQ(JsonString("\xC2\x9B\xC2\xA0"), "\"\\u009B\xC2\xA0\"");
  // A byte that is not part of valid UTF-8 becomes U+FFFD, and so does the cut sequence at the
  // end. The literals are split because b is a hex digit and would be read as part of the escape
  // before it.
  EXPECT_EQ(JsonString("a\xFF"
                       "b\xC3"),
            "\"a\xEF\xBF\xBD"
            "b\xEF\xBF\xBD\"");
}

// A JSON name identifies its file exactly: where names are bytes, UTF-8
// stays as it is and every other byte is \udcXX, never a character guessed
// from a code page; two names that differ only in encoding stay apart.
TEST(LangDumpTest, JsonFileNamesIdentifyTheirFile) {
  struct Case {
    const char* Name;
    std::string FileName;
    std::string Bytes;     // where names are bytes
    // Here each byte is one character, so C3 A9 reads as U+00C3 and U+00A9 and comes out as C3 83
    // C2 A9.
    std::string CodePage;  // where names are code page text (1252)
  } cases[] = {
      {"ASCII", "src/Form1.dfm", "\"src/Form1.dfm\"", "\"src/Form1.dfm\""},
      {"UTF-8", "Proj\xC3\xA9kt/Fen\xC3\xAAtre.dfm", "\"Proj\xC3\xA9kt/Fen\xC3\xAAtre.dfm\"",
       "\"Proj\xC3\x83\xC2\xA9kt/Fen\xC3\x83\xC2\xAAtre.dfm\""},
      {"Latin-1 inside UTF-8", "Proj\xC3\xA9kt/Fen\xEAtre.dfm", "\"Proj\xC3\xA9kt/Fen\\udceatre.dfm\"",
       "\"Proj\xC3\x83\xC2\xA9kt/Fen\xC3\xAAtre.dfm\""},
      {"a cut sequence at the end", "a\xC3", "\"a\\udcc3\"", "\"a\xC3\x83\""},
      {"controls and quotes", "q\"\\\x1B.dfm", "\"q\\\"\\\\\\u001B.dfm\"", "\"q\\\"\\\\\\u001B.dfm\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(JsonFileName(c.FileName, 1252), kFileNamesAreBytes ? c.Bytes : c.CodePage);
    if (kFileNamesAreBytes) {
      EXPECT_EQ(test::ParseJson(JsonFileName(c.FileName, 1252)).String, c.FileName);
    }
  }
}

TEST(LangDumpTest, FailuresNameTheFault) {
  TTempDir dir;
  EXPECT_THROW(DumpLangFile(dir / "Missing.lng", TDumpFormat::Text), EFOpenError);
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{});
  // The file is named as it was given: no directory put before it, no
  // ".lng" after it, no letter case changed.
  const struct {
    const char* Name;
    TBytes Content;
    // In Cut.lng the text at offset 4 is "de" with no zero byte after it. The first two bytes of
    // Form1.dfm, FF 0A, are taken as the entry count, low byte first: 0x0AFF is 2815, more entries
    // than the file has room for.
    const char* Message;
  } damaged[] = {
      {"Cut.lng", AsBytes(OldFile({{1, 0}, {2, 4}}, std::string("abc\0de", 6))),
       "The string pool of Cut.lng ends without the zero byte of the text of entry 2 (identifier 2), which begins "
       "at offset 4"},
      {"Form1.dfm", ReadBytes(DataPath("forms/Form1.dfm")),
       "The identifier table of Form1.dfm ends after 443 of its 2815 entries"},
  };
  for (const auto& c : damaged) {
    try {
      DumpLangFile(c.Name, c.Content, TDumpFormat::Json, 1252);
      ADD_FAILURE() << c.Name << ": no exception";
    } catch (const EReadError& e) {
      EXPECT_EQ(e.Message(), c.Message);
    }
  }
  WriteBytes(dir / "Example.lng", ReadBytes(DataPath("lang/Example.lng")));
  // This overload takes a path and reads the file itself; the bytes are compared afterwards to
  // show that the dump leaves its source as it was.
  EXPECT_NE(DumpLangFile(dir / "Example.lng", TDumpFormat::Text).find("  5 at 6: \"World\"\n"), std::string::npos);
  EXPECT_TRUE(ReadBytes(dir / "Example.lng") == ReadBytes(DataPath("lang/Example.lng")));
}

}  // namespace
}  // namespace orv
