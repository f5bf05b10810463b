/*
 * Exercises the language file model on disk and in memory. The name tests fix how a bare name gets
 * its suffix and directory, the reading tests compare fixtures field by field, and the damage
 * tests cut or patch good bytes and check the refusal. Many positions are computed by hand from
 * one layout: header, reserved block A, fonts, reserved block B, strings, properties, identifier
 * table, string pool. A change to any part shifts the numbers for those behind it. Tests that save
 * or damage a file on disk work in a temporary directory, so the fixtures stay as they are.
 */
#include "langfile/lang_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "lang_test_util.h"
#include "base/errors.h"
#include "os/files.h"
#include "test_support.h"

namespace orv {
namespace {

using test::AsBytes;
using test::DataPath;
using test::ReadBytes;
using test::TTempDir;
using test::WriteBytes;

// The current directory for one test.
class TCurrentDir {
 public:
  // The old directory is recorded in the initializer, before chdir runs in the body. The current
  // directory belongs to the whole process, so tests that use this class cannot share a process
  // with others running on parallel threads.
  explicit TCurrentDir(const std::string& dir) : FOld(GetCurrentDir()) { EXPECT_EQ(::chdir(dir.c_str()), 0); }
  ~TCurrentDir() { EXPECT_EQ(::chdir(FOld.c_str()), 0); }

 private:
  std::string FOld;
};

#ifndef _WIN32

// The suffix counts as present when ".lng" occurs anywhere in the name, in any case:
// "texts.lng.old" gets none. The current directory is put in front only when the name has no "/",
// so "sub/German" stays relative.
TEST(ExpandLangFileNameTest, AddsTheSuffixAndTheDirectoryAndKeepsTheCase) {
  TTempDir dir;
  // Declared after dir and therefore destroyed before it: the process has left the directory by
  // the time dir goes.
  TCurrentDir cwd(dir.Path());
  // Asked of the system after the change rather than taken from dir.Path(), since the two may
  // spell the same directory differently.
  const std::string here = GetCurrentDir() + "/";
  struct Case {
    const char* Name;
    std::string Input;
    std::string Expected;
  } cases[] = {
      {"bare name", "English", here + "English.lng"},
      {"suffix in any case", "/Lang/English.LNG", "/Lang/English.LNG"},
      {"relative stays relative", "sub/German", "sub/German.lng"},
      {"substring anywhere", "texts.lng.old", here + "texts.lng.old"},
      {"mixed-case substring", "Texts.Lng.bak", here + "Texts.Lng.bak"},
      {"no drive letters here", "d:French", here + "d:French.lng"},
      {"a backslash is a character here", "sub\\German", here + "sub\\German.lng"},
      {"absolute path", "/a/B/c", "/a/B/c.lng"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(ExpandLangFileName(c.Input), c.Expected);
  }
}

// The root is a directory whose own name ends in the separator, so "/" and "English" must join as
// "/English.lng", not "//English.lng".
TEST(ExpandLangFileNameTest, AtTheRootTheSeparatorIsNotDoubled) {
  TCurrentDir cwd("/");
  EXPECT_EQ(ExpandLangFileName("English"), "/English.lng");
}

#else

// On Windows the whole name is lower-cased, directory part included, and
// only "\" and ":" mark a directory or drive part; the current directory put
// in front keeps its case.
TEST(ExpandLangFileNameTest, LowerCasesTheWholeNameAndAddsTheSuffixAndTheDirectory) {
  TTempDir dir;
  TCurrentDir cwd(dir.Path());
  const std::string here = GetCurrentDir() + "\\";
  struct Case {
    const char* Name;
    std::string Input;
    std::string Expected;
  } cases[] = {
      {"bare name", "English", here + "english.lng"},
      {"drive and directory", "C:\\Lang\\English.LNG", "c:\\lang\\english.lng"},
      {"relative stays relative", "sub\\German", "sub\\german.lng"},
      {"drive without directory", "d:French", "d:french.lng"},
      {"substring anywhere", "texts.lng.old", here + "texts.lng.old"},
      {"mixed-case substring", "Texts.Lng.bak", here + "texts.lng.bak"},
      {"a slash is no separator", "sub/German", here + "sub/german.lng"},
      {"UNC path", "\\\\Server\\Lang\\German", "\\\\server\\lang\\german.lng"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(ExpandLangFileName(c.Input), c.Expected);
  }
  // Letters beyond ASCII are lower-cased as the ANSI code page has them.
  if (GetACP() == 1252) {
    // A hex escape runs on over every hex digit behind it. These end after two digits only because
    // R, T, r, t, the dot or the closing quote follows; a letter from A to F there would be
    // swallowed.
    EXPECT_EQ(ExpandLangFileName("C:\\\xC4RGER\\\xC9T\xC9"), "c:\\\xE4rger\\\xE9t\xE9.lng");
  }
}

TEST(ExpandLangFileNameTest, AtTheRootTheSeparatorIsNotDoubled) {
  TCurrentDir cwd("C:\\");
  EXPECT_EQ(ExpandLangFileName("English"), "C:\\english.lng");
}

#endif  // _WIN32

// A model built on a file that is empty or missing.
TEST(LangFileTest, EmptyOrMissingFileGivesANewModel) {
  TTempDir dir;
  WriteBytes(dir / "Empty.lng", std::string());
  // Both names come without a suffix, so the constructor must add ".lng" before it looks for the
  // file. Otherwise "Empty" would not find the file written above.
  for (const char* name : {"Empty", "Missing"}) {
    SCOPED_TRACE(name);
    TzLangFile file(dir / name);
    EXPECT_EQ(file.FileName(), test::ModelName(dir / (std::string(name) + ".lng")));
    EXPECT_TRUE(file.IsNew());
    EXPECT_TRUE(file.Idents().empty());
    EXPECT_TRUE(file.Fonts().empty());
    EXPECT_TRUE(file.Strings().empty());
    EXPECT_EQ(file.Props().GroupCount(), 0);
    EXPECT_EQ(file.FontLead(), 0);
    EXPECT_EQ(file.TailByte(), 0);
    EXPECT_EQ(file.OffsetSize(), 0);
    EXPECT_EQ(file.Header(), TzLangHeader());
    EXPECT_EQ(file.LangStr().Owner(), &file);
    EXPECT_EQ(file.LangStr().Value(), 0);
    // The missing file now exists, empty.
    EXPECT_TRUE(ReadBytes(file.FileName()).empty());
  }
}

// The fixture fills the fields with values that differ from the defaults, so a field read at the
// wrong place shows up here.
TEST(LangFileTest, ReadsTheGerman200Fixture) {
  TzLangFile file(DataPath("lang/German200.lng"));
  EXPECT_FALSE(file.IsNew());
  // The width in bytes of a text offset in the identifier table: 4 in the 2.00 layout, 2 in the
  // 1.50 layout, and 0 in a new model that has read no table.
  EXPECT_EQ(file.OffsetSize(), 4);
  const TzLangHeader& h = file.Header();
  EXPECT_EQ(h.Signature, "LF");
  EXPECT_EQ(h.Version, "2.00");
  EXPECT_EQ(h.CurrencySymbol, "EUR");
  EXPECT_EQ(h.CurrencyFormat, 3);
  EXPECT_EQ(h.NegCurrencyFormat, 8);
  EXPECT_EQ(h.ThousandSep, '.');
  EXPECT_EQ(h.DecimalSep, ',');
  EXPECT_EQ(h.CurrencyDigits, 2);
  EXPECT_EQ(h.DateSep, '.');
  EXPECT_EQ(h.ShortDateFmt, "dd.MM.yyyy");
  EXPECT_EQ(h.LongDateFmt, "dddd, d. MMMM yyyy");
  EXPECT_EQ(h.TimeSep, ':');
  EXPECT_EQ(h.ShortTimeFmt, "hh:mm");
  EXPECT_EQ(h.LongTimeFmt, "hh:mm:ss");
  // Names keep the single-byte characters of the file; they are not converted to UTF-8. Months
  // count from January at 0 and days from Sunday at 0, so index 2 is March and day 6 is Saturday.
  EXPECT_EQ(h.LongMonthNames[2], "M\xE4rz");
  EXPECT_EQ(h.ShortMonthNames[11], "Dez");
  EXPECT_EQ(h.ShortDayNames[0], "So");
  EXPECT_EQ(h.LongDayNames[6], "Samstag");
  EXPECT_EQ(h.ExtraWord, 0x1234);
  EXPECT_EQ(static_cast<uint8_t>(h.ExtraChar), 0x56);
  EXPECT_EQ(file.TailByte(), 0x78);
  EXPECT_EQ(file.FontLead(), 7);
  ASSERT_EQ(file.Fonts().size(), 2u);
  EXPECT_EQ(file.GetFont(0), (TzFontItem{"Arial", 400, 1}));
  EXPECT_EQ(file.GetFont(1), (TzFontItem{"Courier New", 0, 255}));
  EXPECT_EQ(file.Strings(), (std::vector<std::string>{"one", "", "three"}));
  ASSERT_EQ(file.Props().GroupCount(), 2);
  EXPECT_EQ(file.Props().GroupName(0), "Form1");
  EXPECT_EQ(file.Props().GroupName(1), "Form2");
  EXPECT_EQ(file.Props().GetGroup(1).at(0).Ident, 65535);
  // The second value is the offset of the text in the string pool, each text taking its length
  // plus a zero byte: "Titel" fills 0 to 5, "OK" starts at 6, the empty text at 9 and "Ende" at
  // 10. The identifier 12 occurs twice and both entries are kept.
  const std::vector<TzIdentRec> idents = {
      {3, 0, "Titel", 0}, {12, 6, "OK", 5}, {12, 9, "", 0}, {40000, 10, "Ende", 65535}};
  EXPECT_EQ(file.Idents(), idents);
}

TEST(LangFileTest, ReadsTheOtherFixtures) {
  TzLangFile german150(DataPath("lang/German150.lng"));
  EXPECT_EQ(german150.Header().Version, "1.50");
  EXPECT_EQ(german150.OffsetSize(), 2);
  EXPECT_EQ(german150.Header().CurrencySymbol, "EUR");
  EXPECT_EQ(german150.Props().GroupCount(), 2);
  EXPECT_EQ(german150.Idents(), (std::vector<TzIdentRec>{{3, 0, "Titel", 0}, {12, 6, "OK", 5}}));

  // Groups form2 (b, A), Form1 (x), FORM2 (B) come back as Form1 (x 3), form2 (A 2, b 9).
  TzLangFile unsorted(DataPath("lang/Unsorted200.lng"));
  const TzLangProps& props = unsorted.Props();
  ASSERT_EQ(props.GroupCount(), 2);
  EXPECT_EQ(props.GroupName(0), "Form1");
  ASSERT_EQ(props.GetGroup(0).size(), 1u);
  EXPECT_EQ(props.GetGroup(0)[0].Name, "x");
  EXPECT_EQ(props.GetGroup(0)[0].Ident, 3);
  EXPECT_EQ(props.GroupName(1), "form2");
  ASSERT_EQ(props.GetGroup(1).size(), 2u);
  EXPECT_EQ(props.GetGroup(1)[0].Name, "A");
  EXPECT_EQ(props.GetGroup(1)[0].Ident, 2);
  // Groups and names that differ only in case are one entry. The table keeps the spelling that
  // came first, b, and the identifier that came last.
  EXPECT_EQ(props.GetGroup(1)[1].Name, "b");
  EXPECT_EQ(props.GetGroup(1)[1].Ident, 9);

  // A short month name of 9 characters keeps 6, and the fields behind it read right.
  TzLangFile longMonth(DataPath("lang/LongMonth200.lng"));
  EXPECT_EQ(longMonth.Header().ShortMonthNames[0], "Septem");
  // The next name is checked because the characters cut from the long one must still be passed
  // over; left unread, they would be taken for the start of this name.
  EXPECT_EQ(longMonth.Header().ShortMonthNames[1], "");
}

// Saving a read file gives a file that reads back to the same model, in the
// 2.00 layout with fresh offsets and zero reserved blocks.
TEST(LangFileTest, EveryNewLayoutFixtureSurvivesASave) {
  for (const char* name : {"German200.lng", "German150.lng", "Unsorted200.lng", "LongMonth200.lng"}) {
    SCOPED_TRACE(name);
    TTempDir dir;
    // Save writes back to the file the model was read from, so it gets a copy and the fixture is
    // left alone.
    std::filesystem::copy_file(DataPath(std::string("lang/") + name), dir / name);
    TzLangFileEdit original(dir / name);
    original.Save();
    TzLangFileEdit reread(dir / name);
    EXPECT_EQ(reread.Header().Version, "2.00");
    EXPECT_EQ(reread.OffsetSize(), 4);
    // Copied after Save, which changes the version in the model. Taken earlier, the header of
    // German150 would still say 1.50 and the comparison would fail.
    TzLangHeader expected = original.Header();
    EXPECT_EQ(expected.Version, "2.00");  // Save stamps the model too
    EXPECT_EQ(reread.Header(), expected);
    EXPECT_EQ(reread.FontLead(), original.FontLead());
    EXPECT_EQ(reread.TailByte(), original.TailByte());
    EXPECT_EQ(reread.Fonts(), original.Fonts());
    EXPECT_EQ(reread.Strings(), original.Strings());
    EXPECT_EQ(reread.Idents(), original.Idents());  // offsets as laid out by the save
    ASSERT_EQ(reread.Props().GroupCount(), original.Props().GroupCount());
    for (int32_t g = 0; g < reread.Props().GroupCount(); ++g) {
      EXPECT_EQ(reread.Props().GroupName(g), original.Props().GroupName(g));
      ASSERT_EQ(reread.Props().GetGroup(g).size(), original.Props().GetGroup(g).size());
      for (size_t i = 0; i < reread.Props().GetGroup(g).size(); ++i) {
        EXPECT_EQ(reread.Props().GetGroup(g)[i].Name, original.Props().GetGroup(g)[i].Name);
        EXPECT_EQ(reread.Props().GetGroup(g)[i].Ident, original.Props().GetGroup(g)[i].Ident);
      }
    }
    // The reserved blocks are zero: block A right behind the header, block B behind the fonts.
    const TBytes bytes = ReadBytes(dir / name);
    TByteWriter header;
    // 97 is the size of the header when all the texts summed below are empty; each adds just its
    // length. Signature and version are not summed, so their bytes are already in the 97.
    size_t headerSize = 97;
    for (std::string_view text :
         {original.Header().CurrencySymbol.View(), original.Header().ShortDateFmt.View(),
          original.Header().LongDateFmt.View(), original.Header().TimeAM.View(), original.Header().TimePM.View(),
          original.Header().ShortTimeFmt.View(), original.Header().LongTimeFmt.View()})
      headerSize += text.size();
    for (const auto& n : original.Header().ShortMonthNames) headerSize += n.Length();
    for (const auto& n : original.Header().LongMonthNames) headerSize += n.Length();
    for (const auto& n : original.Header().ShortDayNames) headerSize += n.Length();
    for (const auto& n : original.Header().LongDayNames) headerSize += n.Length();
    for (const auto& n : original.Header().EraNames) headerSize += n.Length();
    // One lead byte and a four-byte count, then four bytes and the name for each font. For
    // German200 that is 5 + (4 + 5) + (4 + 11) = 29.
    size_t fontsSize = 5;
    for (const TzFontItem& font : original.Fonts()) fontsSize += 4 + font.Name.size();
    // The ranges below are built from iterators, which must not pass the end of the bytes, so a
    // file that is too short has to stop the test here.
    ASSERT_GE(bytes.size(), headerSize + 10 + fontsSize + 20);
    EXPECT_EQ(TBytes(bytes.begin() + headerSize, bytes.begin() + headerSize + 10), TBytes(10, 0));
    const size_t blockB = headerSize + 10 + fontsSize;
    EXPECT_EQ(TBytes(bytes.begin() + blockB, bytes.begin() + blockB + 20), TBytes(20, 0));
  }
}

TEST(LangFileTest, RefusesAFileWithoutTheSignature) {
  TTempDir dir;
  // Anything that does not begin like a language file is refused, down to a single byte. Only a
  // file of no bytes at all counts as new.
  struct Case {
    const char* Name;
    std::string Bytes;
  } cases[] = {
      {"lower-case signature", std::string("lf2.00") + std::string(200, '\0')},
      {"old layout", std::string(reinterpret_cast<const char*>(ReadBytes(DataPath("lang/Example.lng")).data()), 22)},
      {"one byte", "x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    WriteBytes(dir / "bad.lng", c.Bytes);
    // Handlers are tried in order, so EReadError stands before the general Exception. It is the
    // error for a file that starts properly and then breaks off, and must not be raised for one
    // that was never in this format.
    try {
      TzLangFile file(dir / "bad.lng");
      ADD_FAILURE() << "read";
    } catch (const EReadError&) {
      ADD_FAILURE() << "not the program's own message";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), "Not a language file or old version (1.1)");
    }
    EXPECT_EQ(test::AsString(ReadBytes(dir / "bad.lng")), c.Bytes);
  }
}

TEST(LangFileTest, AnyVersionButOneFiftyReadsAsTwoHundred) {
  TBytes bytes = ReadBytes(DataPath("lang/German200.lng"));
  bytes[5] = '1';  // "2.01"
  // The contents come from the bytes, and the name serves only as the model's name, so the path
  // need not exist.
  TzLangFile file("/nowhere/x.lng", bytes);
  EXPECT_EQ(file.Header().Version, "2.01");
  EXPECT_EQ(file.OffsetSize(), 4);
  EXPECT_EQ(file.Idents().size(), 4u);
  // The last text comes out right only if the offsets were read four bytes wide, as in 2.00.
  EXPECT_EQ(file.Idents()[3].Text, "Ende");
}

// A valid file cut at every length is refused with a message that names the
// file; the file stays as it was.
TEST(LangFileTest, RefusesTheFixtureCutAtEveryLength) {
  const TBytes whole = ReadBytes(DataPath("lang/German200.lng"));
  TTempDir dir;
  const std::string path = dir / "Cut.lng";
  // Length 0 is left out because an empty file is a new model, and the full length because it is
  // valid. At length 1 only the L of the signature is there, and that already has to raise
  // EReadError, unlike the lone x in the signature test.
  for (size_t length = 1; length < whole.size(); ++length) {
    SCOPED_TRACE(length);
    const TBytes cut = test::Truncated(whole, length);
    WriteBytes(path, cut);
    try {
      TzLangFile file(path);
      ADD_FAILURE() << "read";
    } catch (const EReadError& e) {
      EXPECT_NE(e.Message().find(test::ModelName(path)), std::string::npos) << e.Message();
    }
    EXPECT_EQ(ReadBytes(path), cut);
  }
}

TEST(LangFileTest, DamagedFilesSayWhatIsWrongAndWhere) {
  // A model with two identifiers (1 "ab", 2 "c"): the table starts at byte 136.
  TzLangFileEdit model = test::NewModel();
  model.AddIdent(1, "ab", 0);
  model.AddIdent(2, "c", 0);
  const TBytes good = model.SaveToBytes();
  // 97 for the header, 10 for block A, 5 for a font table without fonts, 20 for block B, and 4 for
  // what lies between block B and the table when there are no strings or properties.
  const size_t table = 136;
  // A two-byte count, two entries of eight bytes, and a pool of five: "ab" and "c", each with its
  // zero byte.
  ASSERT_EQ(good.size(), table + 2 + 16 + 5);
  // The small model has no fonts, strings or properties to cut, so those cases use the fixture.
  // Their lengths, 340 to 433, fit its exact bytes and must be worked out again if it changes.
  const TBytes withBlocks = ReadBytes(DataPath("lang/German200.lng"));
  // An entry holds its identifier in two bytes and then the offset in four. Writing 5 to the low
  // half in entry 2 gives the first offset outside the five-byte pool. Writing 0xFFFF to the high
  // half in entry 1 gives 0xFFFF0000, which is 4294901760, so the offset must be treated as
  // unsigned.
  struct Case {
    const char* Name;
    TBytes Bytes;
    const char* Expected;
  } cases[] = {
      {"header", test::Truncated(good, 40), "The header of /f/x.lng ends at byte 40, inside LongMonthNames[9]"},
      {"reserved block A", test::Truncated(good, 100), "Reserved block A of /f/x.lng ends at byte 100"},
      {"font count", test::Truncated(good, 110), "The font table of /f/x.lng ends inside its count"},
      {"font entries", test::Truncated(withBlocks, 340), "The font table of /f/x.lng ends after 1 of its 2 entries"},
      {"string block", test::Truncated(withBlocks, 380), "The string block of /f/x.lng ends after 1 of its 3 entries"},
      {"property groups", test::Truncated(withBlocks, 427),
       "The property block of /f/x.lng ends after 1 of its 2 groups"},
      {"property entries", test::Truncated(withBlocks, 433),
       "The property block of /f/x.lng ends inside group 2 (\"Form2\"), after 0 of its 1 entry"},
      {"identifier table", test::Truncated(good, table + 2 + 8 + 3),
       "The identifier table of /f/x.lng ends after 1 of its 2 entries"},
      {"empty pool", test::Truncated(good, table + 2 + 16),
       "The string pool of /f/x.lng is empty, but the identifier table has 2 entries"},
      {"offset at the end", test::PutU16At(good, table + 2 + 8 + 2, 5),
       "The identifier table of /f/x.lng has an offset of 5 in entry 2 (identifier 2), at or past the end of the "
       "5-byte string pool"},
      {"offset far past the end", test::PutU16At(good, table + 2 + 2 + 2, 0xFFFF),
       "The identifier table of /f/x.lng has an offset of 4294901760 in entry 1 (identifier 1), at or past the end "
       "of the 5-byte string pool"},
      {"last text without its zero", test::Truncated(good, good.size() - 1),
       "The string pool of /f/x.lng ends without the zero byte of the text of entry 2 (identifier 2), which begins "
       "at offset 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    try {
      TzLangFile file("/f/x.lng", c.Bytes);
      ADD_FAILURE() << "read";
    } catch (const EReadError& e) {
      EXPECT_EQ(e.Message(), c.Expected);
    }
  }
}

TEST(LangFileTest, FontCountOfZeroOrLessMeansNoFonts) {
  TzLangFileEdit model = test::NewModel();
  model.AddIdent(7, "x", 1);
  const TBytes good = model.SaveToBytes();
  const size_t count = 97 + 10 + 1;  // behind the font lead byte
  // As a signed 32-bit count these are 0, -1 and the lowest value there is.
  for (const uint32_t value : {0u, 0xFFFFFFFFu, 0x80000000u}) {
    SCOPED_TRACE(value);
    TBytes bytes = good;
    // The lowest byte goes first: 0x80000000 is written as 00 00 00 80.
    for (int i = 0; i < 4; ++i) bytes[count + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
    TzLangFile file("/f/x.lng", bytes);
    EXPECT_TRUE(file.Fonts().empty());
    // The identifier behind the font table still reads right, so the odd count made the reader
    // skip nothing.
    ASSERT_EQ(file.Idents().size(), 1u);
    EXPECT_EQ(file.Idents()[0].Text, "x");
  }
}

TEST(LangFileTest, ReservedBlocksAreSkippedWhateverTheyHold) {
  // German200 carries 1s and 2s in its reserved blocks; the save writes zeros.
  TzLangFileEdit file("/f/x.lng", ReadBytes(DataPath("lang/German200.lng")));
  const TBytes saved = file.SaveToBytes();
  TzLangFile reread("/f/y.lng", saved);
  EXPECT_EQ(reread.Idents(), file.Idents());
  EXPECT_EQ(reread.Fonts(), file.Fonts());
}

TEST(LangFileTest, SharedOffsetsGiveTheSameTextToBoth) {
  TzLangFileEdit model = test::NewModel();
  model.AddIdent(1, "Hello", 0);
  model.AddIdent(2, "World", 0);
  TBytes bytes = model.SaveToBytes();
  // Past the table's count (2), the whole first entry (8) and the second entry's identifier (2).
  // The patch sets only the low half of the offset; the high half is already zero, since "World"
  // was at 6.
  const size_t secondOffset = 136 + 2 + 8 + 2;
  bytes = test::PutU16At(bytes, secondOffset, 0);
  TzLangFileEdit file("/f/x.lng", bytes);
  EXPECT_EQ(file.Idents()[1].Text, "Hello");
  EXPECT_EQ(file.Idents()[1].Offset, 0);
  // Saved, the text is stored once per entry.
  const TBytes saved = file.SaveToBytes();
  // The length 12 is needed because the literal contains zero bytes; without it the string would
  // end after the first "Hello".
  EXPECT_EQ(test::AsString(TByteSpan(saved).last(12)), std::string("Hello\0Hello\0", 12));
}

TEST(LangFileTest, FontTableOperations) {
  TzLangFileEdit file("/f/x.lng", ReadBytes(DataPath("lang/German200.lng")));
  EXPECT_EQ(file.GetFont(1).Name, "Courier New");
  try {
    file.GetFont(2);
    ADD_FAILURE();
  } catch (const EListError& e) {
    EXPECT_EQ(e.Message(), "List index out of bounds (2)");
  }
  EXPECT_THROW(file.GetFont(-1), EListError);
  // Clearing removes the fonts but not the lead byte, which is a separate value of the table, and
  // clearing an empty table changes nothing.
  file.ClearFonts();
  EXPECT_TRUE(file.Fonts().empty());
  EXPECT_EQ(file.FontLead(), 7);
  file.ClearFonts();
  EXPECT_EQ(file.FontLead(), 7);
}

TEST(LangFileTest, AFileThatCanNeitherBeOpenedNorCreatedIsRefused) {
  TTempDir dir;
  // A directory takes the very name the model would use, so opening it as a file fails and so does
  // creating one.
  std::filesystem::create_directory(dir / "Dir.lng");
  try {
    TzLangFile file(dir / "Dir");
    ADD_FAILURE();
  } catch (const EFCreateError& e) {
    // Only the beginning is compared, because what follows the colon is not fixed by this test.
    EXPECT_TRUE(e.Message().starts_with("Cannot create file " + test::ModelName(dir / "Dir.lng") + ": "))
        << e.Message();
  }
  // The constructor creates a missing file but not a missing directory above it.
  EXPECT_THROW(TzLangFile(dir / "missing/English"), EFCreateError);
  EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
}

}  // namespace
}  // namespace orv
