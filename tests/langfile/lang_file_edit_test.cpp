/*
 * Tests TzLangFileEdit, the model that edits a language file in memory: it files identifiers and
 * bindings, captures format settings and saves. A model starts from a path or from given bytes,
 * and edits stay in memory until Save writes the file, while SaveToBytes and SaveToPieces return
 * the same content without a file. Saving lays out the text pool, so identifier offsets are
 * settled only then. A save that is refused or fails must leave both the file and the model as
 * they were. Tests that change the shared format settings restore them before checking.
 */
#include "langfile/lang_file_edit.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "lang_test_util.h"
#include "winlocale/format_settings.h"
#include "base/errors.h"
#include "os/files.h"
#include "test_support.h"
#include "faulty_disk.h"

namespace orv {
namespace {

using test::AsString;
using test::DataPath;
using test::ReadBytes;
using test::TTempDir;
using test::WriteBytes;

// Gives the numbers in table order without sorting them, so a misplaced record shows in the
// comparison.
std::vector<uint16_t> Numbers(const TzLangFile& file) {
  std::vector<uint16_t> numbers;
  for (const TzIdentRec& rec : file.Idents()) numbers.push_back(rec.Ident);
  return numbers;
}

TEST(LangFileEditTest, ANewModelSavesTheSmallestFile) {
  TTempDir dir;
  TzLangFileEdit file(dir / "New");
  EXPECT_TRUE(file.IsNew());
  file.Save();
  // A successful save ends the model's state as new.
  EXPECT_FALSE(file.IsNew());
  EXPECT_EQ(file.Header().Signature, "LF");
  EXPECT_EQ(file.Header().Version, "2.00");
  // Signature and version take 6 bytes and the rest of the header 91, so the header is 97 bytes
  // long. The blocks after it add 10, 5, 20 and 6, which makes 138.
  std::string expected = "LF2.00";
  expected += std::string(91, '\0');  // the rest of the header
  expected += std::string(10, '\0');  // reserved block A
  expected += std::string(5, '\0');   // font lead byte and count
  expected += std::string(20, '\0');  // reserved block B
  expected += std::string(6, '\0');   // string, group and identifier counts
  // Checks the sum of the pieces above before they serve as the expected file.
  ASSERT_EQ(expected.size(), 138u);
  EXPECT_EQ(AsString(ReadBytes(dir / "New.lng")), expected);
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{test::ModelCase("New.lng")});
}

// AddIdent keeps the table ascending and returns the index it used. A number equal to the last
// goes behind it, but one equal to an earlier record goes in front: with 10, 20, 30 in place,
// another 20 gets index 1, not 2.
TEST(LangFileEditTest, AddIdentKeepsNumberOrder) {
  struct Case {
    const char* Name;
    std::vector<uint16_t> Added;
    std::vector<int32_t> Returned;
    std::vector<uint16_t> Final;
  } cases[] = {
      {"into an empty table", {7}, {0}, {7}},
      {"smaller number inserted", {10, 20, 15}, {0, 1, 1}, {10, 15, 20}},
      {"equal to the last goes behind it", {10, 20, 20}, {0, 1, 2}, {10, 20, 20}},
      {"equal to an earlier goes in front of it", {10, 20, 30, 20}, {0, 1, 2, 1}, {10, 20, 20, 30}},
      {"zero after five goes first", {5, 0}, {0, 0}, {0, 5}},
      {"the largest number", {65535, 0, 65535}, {0, 0, 2}, {0, 65535, 65535}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TzLangFileEdit file = test::NewModel();
    // An empty table reports 0, which is also a valid number, so this value alone does not tell
    // whether the table is empty.
    EXPECT_EQ(file.LastIdent(), 0);
    std::vector<int32_t> returned;
    for (const uint16_t ident : c.Added) returned.push_back(file.AddIdent(ident, "t", 0));
    EXPECT_EQ(returned, c.Returned);
    EXPECT_EQ(Numbers(file), c.Final);
    // As the table is ascending, the last number is also the largest.
    EXPECT_EQ(file.LastIdent(), c.Final.back());
  }
}

// Numbers alone cannot tell two equal records apart, so text and tag show which 20 went where.
TEST(LangFileEditTest, AddIdentPlacesTheRecordItWasGiven) {
  TzLangFileEdit file = test::NewModel();
  file.AddIdent(10, "ten", 1);
  file.AddIdent(20, "old twenty", 2);
  file.AddIdent(30, "thirty", 3);
  file.AddIdent(20, "new twenty", 4);
  // The new 20 stands before the old one. Offsets are still 0 because nothing has been saved.
  const std::vector<TzIdentRec> expected = {
      {10, 0, "ten", 1}, {20, 0, "new twenty", 4}, {20, 0, "old twenty", 2}, {30, 0, "thirty", 3}};
  EXPECT_EQ(file.Idents(), expected);
}

TEST(LangFileEditTest, ClearContentsEmptiesTheTablesOnly) {
  TzLangFileEdit file("/f/x.lng", ReadBytes(DataPath("lang/German200.lng")));
  // A copy, not a reference, so that the comparison after the clearing means something.
  const TzLangHeader header = file.Header();
  file.ClearContents();
  EXPECT_TRUE(file.Idents().empty());
  EXPECT_EQ(file.Props().GroupCount(), 0);
  EXPECT_EQ(file.Props().LastGroup(), -1);
  EXPECT_TRUE(file.Fonts().empty());
  EXPECT_EQ(file.Header(), header);
  // The string block is not among the tables cleared, nor are the header, the font lead byte and
  // the tail byte. A caller that wants those empty must reset them itself.
  EXPECT_EQ(file.Strings(), (std::vector<std::string>{"one", "", "three"}));
  EXPECT_EQ(file.FontLead(), 7);
  EXPECT_EQ(file.TailByte(), 0x78);
  EXPECT_FALSE(file.IsNew());
  EXPECT_EQ(file.OffsetSize(), 4);
}

// AddProps counts the bindings a file did not hold with the same number;
// once they are filed, the same table finds nothing more to give.
TEST(LangFileEditTest, AddPropsCountsWhatTheFileLacked) {
  struct TProp {
    std::string Group, Name;
    uint16_t Ident;
  };
  struct Case {
    const char* name;
    std::vector<TProp> held;
    std::vector<TProp> given;
    // How many given bindings the file lacked or held with another number. Group and name are
    // compared without regard to letter case.
    size_t received;
  } cases[] = {
      {"nothing given", {{"F", "a", 1}}, {}, 0},
      {"every binding held, in another letter case", {{"F", "Caption", 1}}, {{"f", "CAPTION", 1}}, 0},
      {"a new name and a new group", {{"F", "a", 1}}, {{"F", "a", 1}, {"F", "b", 2}, {"G", "a", 3}}, 2},
      {"a name held with another number", {{"F", "a", 1}}, {{"F", "A", 2}}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TzLangFileEdit file("/f/x.lng", ReadBytes(DataPath("lang/German200.lng")));
    for (const TProp& p : c.held) file.AddProp(p.Group, p.Name, p.Ident);
    const size_t before = file.Props().PropCount();
    TzLangProps table;
    for (const TProp& p : c.given) table.AddProp(p.Group, p.Name, p.Ident);
    EXPECT_EQ(file.AddProps(table), c.received);
    // The first call has filed the whole table, so a repeat finds nothing new.
    EXPECT_EQ(file.AddProps(table), 0u);
    for (const TProp& p : c.given) {
      const TzPropItem* item = file.Props().FindProp(p.Group, p.Name);
      ASSERT_NE(item, nullptr);
      EXPECT_EQ(item->Ident, p.Ident);
    }
    // Not an equality, since a binding held with another number counts as received but replaces
    // the number in place. F/A with 2 over F/a with 1 gives 1 received and no additional binding.
    EXPECT_LE(file.Props().PropCount(), before + c.received);
  }
}

// The saved bytes are held in a buffer of their size: a file that holds a
// run's bindings is several megabytes, and a buffer grown step by step
// would hold up to twice it while the run has it at hand.
TEST(LangFileEditTest, SaveToBytesTakesNoMoreRoomThanTheFile) {
  struct Case {
    const char* Name;
    const char* Fixture;  // none: a new model
    int Groups, Props, Idents;
  } cases[] = {
      {"bindings in many groups", nullptr, 300, 10, 0},
      {"identifiers and their texts", nullptr, 0, 0, 3000},
      {"a file read, given both", "lang/German200.lng", 20, 100, 500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Empty bytes stand for a new model, so the first two cases begin without content.
    TzLangFileEdit file("/f/x.lng", c.Fixture ? ReadBytes(DataPath(c.Fixture)) : TBytes());
    for (int g = 0; g < c.Groups; ++g) {
      for (int p = 0; p < c.Props; ++p)
        file.AddProp("Form" + std::to_string(g), "Button" + std::to_string(p) + ".Caption", static_cast<uint16_t>(p));
    }
    // The numbers rise from 40000 to at most 42999, which fits 16 bits, and each one belongs at
    // the end of the table.
    for (int i = 0; i < c.Idents; ++i) file.AddIdent(static_cast<uint16_t>(40000 + i), "text " + std::to_string(i), 0);
    const TBytes bytes = file.SaveToBytes();
    // Makes sure the case is large enough for the capacity check below to mean something.
    EXPECT_GT(bytes.size(), 10000u);
    // Equal capacity and size show that the buffer has no spare room at the end.
    EXPECT_EQ(bytes.capacity(), bytes.size());
    // In pieces, the same bytes, the property table a view of the
    // encoding that the copies of the table share rather than a copy.
    std::shared_ptr<const TBytes> table;
    // Fills the pointer passed in with the encoded property table, which the pieces then refer to.
    const TPiecedBytes pieces = file.SaveToPieces(table);
    EXPECT_TRUE(pieces.SameAs(bytes));
    ASSERT_TRUE(table);
    const std::vector<TByteSpan> parts = pieces.Pieces();
    // One piece must start at the table's own data and cover it whole. Comparing addresses, not
    // contents, is what tells a view from a copy.
    EXPECT_TRUE(std::any_of(parts.begin(), parts.end(), [&](TByteSpan part) {
      return part.data() == table->data() && part.size() == table->size();
    }));
  }
}

TEST(LangFileEditTest, SaveLaysOutThePoolAnew) {
  TTempDir dir;
  TzLangFileEdit file(dir / "x");
  file.AddIdent(1, "ab", 7);
  file.AddIdent(2, "", 0);
  // The explicit length keeps the zero byte inside the text; without it the string would end at
  // in.
  file.AddIdent(3, std::string("in\0side", 7), 0);
  file.Save();
  // An offset is the sum of the earlier lengths, each plus one for the closing zero: ab takes 3
  // bytes, the empty text 1, so the third begins at 4. Save also stores these offsets in the
  // model.
  EXPECT_EQ(file.Idents()[0].Offset, 0);
  EXPECT_EQ(file.Idents()[1].Offset, 3);
  EXPECT_EQ(file.Idents()[2].Offset, 4);
  const std::string bytes = AsString(ReadBytes(file.FileName()));
  // A 16-bit count, then eight bytes per record: two for the number, four for the offset, two for
  // the tag.
  const std::string table = std::string("\3\0", 2) + std::string("\1\0\0\0\0\0\7\0", 8) +
                            std::string("\2\0\3\0\0\0\0\0", 8) + std::string("\3\0\4\0\0\0\0\0", 8);
  const std::string pool = std::string("ab\0\0in\0side\0", 12);
  // With no strings, fonts or bindings the identifier count begins at 136, two bytes before the
  // end of the 138-byte empty file.
  EXPECT_EQ(bytes.substr(136), table + pool);
  // A text with a zero byte saves whole and reads back up to that byte.
  TzLangFile reread(dir / "x");
  EXPECT_EQ(reread.Idents()[2].Text, "in");
  EXPECT_EQ(reread.Idents()[0].Tag, 7);
}

// Most cases go one past a limit: 65536 entries where a 16-bit count holds 65535, or 256
// characters where a length byte holds 255. The model accepts such content, and the refusal comes
// only on saving. Messages count entries from 1 and quote just the beginning of an overlong name.
TEST(LangFileEditTest, RefusesToSaveWhatTheLayoutCannotHold) {
  struct Case {
    const char* Name;
    std::function<void(TzLangFileEdit&)> Fill;
    const char* Expected;
  } cases[] = {
      {"too many strings", [](TzLangFileEdit& f) { f.Strings().assign(65536, "s"); },
       "Cannot save /f/x.lng: the string block has 65536 entries, more than the 65535 the layout holds"},
      {"long string",
       [](TzLangFileEdit& f) {
         f.Strings() = {"a", std::string(256, 'x')};
       },
       "Cannot save /f/x.lng: entry 2 of the string block has 256 characters, more than the 255 the layout holds"},
      {"too many identifiers",
       [](TzLangFileEdit& f) {
         // Halving keeps the number within 16 bits. The numbers never fall and an equal one goes
         // behind the last, so each record is simply appended.
         for (int i = 0; i < 65536; ++i) f.AddIdent(static_cast<uint16_t>(i / 2), "", 0);
       },
       "Cannot save /f/x.lng: the identifier table has 65536 entries, more than the 65535 the layout holds"},
      {"long group name", [](TzLangFileEdit& f) { f.AddProp(std::string(300, 'G'), "Caption", 1); },
       "Cannot save /f/x.lng: the name of property group \"GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG\" has 300 "
       "characters, more than the 255 the layout holds"},
      {"long property name", [](TzLangFileEdit& f) { f.AddProp("Form1", std::string(256, 'p'), 1); },
       "Cannot save /f/x.lng: the property name \"pppppppppppppppppppppppppppppppppppppppp\" of group \"Form1\" has "
       "256 characters, more than the 255 the layout holds"},
      {"too many names in a group",
       [](TzLangFileEdit& f) {
         // Starting at 100000 makes all names six digits long and distinct, so none replaces
         // another and the group really reaches 65536 entries.
         for (int i = 0; i < 65536; ++i) f.AddProp("Form1", std::to_string(100000 + i), 1);
       },
       "Cannot save /f/x.lng: property group \"Form1\" has 65536 entries, more than the 65535 the layout holds"},
      {"long font name",
       [](TzLangFileEdit& f) {
         f.Fonts().push_back({std::string(256, 'f'), 0, 0});
       },
       "Cannot save /f/x.lng: the name of font 1 has 256 characters, more than the 255 the layout holds"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TzLangFileEdit file = test::NewModel("/f/x.lng");
    c.Fill(file);
    try {
      file.SaveToBytes();
      ADD_FAILURE() << "saved";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), c.Expected);
    }
  }
  // Saving to disk refuses the same way and leaves the file as it was.
  TTempDir dir;
  std::filesystem::copy_file(DataPath("lang/German200.lng"), dir / "German200.lng");
  TzLangFileEdit file(dir / "German200.lng");
  // The file on disk is valid; only this string, one character too long, makes the save fail.
  file.Strings().push_back(std::string(256, 'x'));
  EXPECT_THROW(file.Save(), Exception);
  EXPECT_EQ(ReadBytes(dir / "German200.lng"), ReadBytes(DataPath("lang/German200.lng")));
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"German200.lng"});
}

// A save that fails part way leaves the old file byte for byte, no temporary
// file, and the model as it was.
TEST(LangFileEditTest, AFailingSaveLeavesTheOldFile) {
  const TBytes original = ReadBytes(DataPath("lang/German150.lng"));
  struct Case {
    const char* Name;
    // Fields not named in a case keep their defaults, so each case sets off a single fault.
    test::TDiskFaults Faults;
    // True where the save must fail with EWriteError in particular; the rename case accepts any
    // Exception.
    bool WriteError;
  } cases[] = {
      {"disk full at once", {.FailWriteAfter = 0}, true},
      {"disk full in the header", {.FailWriteAfter = 50}, true},
      {"disk full in the pool", {.FailWriteAfter = 400}, true},
      {"rename fails", {.FailRenameAfter = 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TTempDir dir;
    WriteBytes(dir / "German150.lng", original);
    TzLangFileEdit file(dir / "German150.lng");
    file.AddIdent(50, "new", 0);
    // Taken after the new identifier is added: a failed save must keep the unsaved edit, not fall
    // back to the file's content.
    const std::vector<TzIdentRec> idents = file.Idents();
    test::TFaultyDisk disk;
    // The faults are set only once the model has read its file, so they affect the save alone.
    disk.Faults() = c.Faults;
    if (c.WriteError)
      EXPECT_THROW(file.Save(), EWriteError);
    else
      EXPECT_THROW(file.Save(), Exception);
    EXPECT_EQ(ReadBytes(dir / "German150.lng"), original);
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"German150.lng"});
    // The model's header must not change ahead of a save that did not succeed.
    EXPECT_EQ(file.Header().Version, "1.50");
    EXPECT_EQ(file.Idents(), idents);
  }
}

TEST(LangFileEditTest, SaveToAFileThatCannotBeWrittenIsRefused) {
  TTempDir dir;
  const TBytes original = ReadBytes(DataPath("lang/German200.lng"));
  {
    // Building from bytes works although the directory is missing; the problem appears only when
    // Save tries to create the file.
    TzLangFileEdit lost(dir / "gone/x.lng", original);
    try {
      lost.Save();
      ADD_FAILURE() << "saved";
    } catch (const EFCreateError& e) {
      // A model read from bytes keeps the name it was given.
      EXPECT_EQ(e.Message(), "Cannot create file " + (dir / "gone/x.lng") + ": its directory does not exist");
    }
    EXPECT_FALSE(lost.IsNew());
    // The offset the record was read with. A refused save must not leave newly laid out offsets in
    // the model.
    EXPECT_EQ(lost.Idents()[1].Offset, 6);
  }
  const std::string path = dir / "ro.lng";
  WriteBytes(path, original);
  ::chmod(path.c_str(), 0444);
  // Run without privileges, as permission bits would not hold back a privileged user. The result
  // is 0 for the right message, 2 for a different one and 1 if the save went through.
  const int result = test::RunUnprivileged([&] {
    TzLangFileEdit file(path, original);
    try {
      file.Save();
    } catch (const EFCreateError& e) {
      return e.Message() == "Cannot create file " + path + ": it is read-only" ? 0 : 2;
    }
    return 1;
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(ReadBytes(path), original);
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"ro.lng"});
}

// Gives the settings distinct values, several of them longer than their header field, and checks
// that capture copies or cuts each to fit. Fields that are not format settings must keep what the
// file had.
TEST(LangFileEditTest, CaptureFormatSettingsCopiesAndCutsTheSettings) {
  const TFormatSettings saved = FormatSettings();
  TFormatSettings s;
  s.CurrencySymbol = "12345678901";  // 11 for 10
  s.CurrencyFormat = 3;
  s.NegCurrencyFormat = 15;
  s.ThousandSep = '\xA0';
  s.DecimalSep = ',';
  s.CurrencyDigits = 2;
  s.DateSep = '.';
  s.ShortDateFormat = "dd.MM.yyyy";
  // 35 characters for a field of 30.
  s.LongDateFormat = std::string(35, 'd');
  s.TimeSep = ':';
  s.TimeAMString = "vorm.";
  s.TimePMString = "nachm.x";
  s.ShortTimeFormat = "HH:mm";
  s.LongTimeFormat = "HH:mm:ss";
  for (size_t i = 0; i < 12; ++i) {
    // Nine or ten characters for a field of 6: M1abcdefg becomes M1abcd and M12abcdefg becomes
    // M12abc.
    s.ShortMonthNames[i] = "M" + std::to_string(i + 1) + "abcdefg";
    s.LongMonthNames[i] = "Month " + std::to_string(i + 1);
  }
  for (size_t i = 0; i < 7; ++i) {
    s.ShortDayNames[i] = "D" + std::to_string(i);
    // 25 characters for a field of 20, with a different letter for each day so that a mixed-up
    // index would show.
    s.LongDayNames[i] = std::string(25, static_cast<char>('a' + i));
    s.EraNames[i] = "Era" + std::to_string(i);
    // The index is made signed before it is negated, which gives 0 down to -6000 and checks that
    // negative offsets survive.
    s.EraYearOffsets[i] = -static_cast<int32_t>(i) * 1000;
  }
  SetFormatSettings(s);

  TzLangFileEdit file("/f/x.lng", ReadBytes(DataPath("lang/German200.lng")));
  file.CaptureFormatSettings();
  // Restored before the checks; the header holds the captured values by now and no longer depends
  // on the settings.
  SetFormatSettings(saved);

  const TzLangHeader& h = file.Header();
  EXPECT_EQ(h.CurrencySymbol, "1234567890");
  EXPECT_EQ(h.CurrencyFormat, 3);
  EXPECT_EQ(h.NegCurrencyFormat, 15);
  EXPECT_EQ(h.ThousandSep, '\xA0');
  EXPECT_EQ(h.DecimalSep, ',');
  EXPECT_EQ(h.CurrencyDigits, 2);
  EXPECT_EQ(h.DateSep, '.');
  EXPECT_EQ(h.ShortDateFmt, "dd.MM.yyyy");
  EXPECT_EQ(h.LongDateFmt, std::string(30, 'd'));
  EXPECT_EQ(h.TimeSep, ':');
  EXPECT_EQ(h.TimeAM, "vorm.");
  EXPECT_EQ(h.TimePM, "nachm.");
  EXPECT_EQ(h.ShortTimeFmt, "HH:mm");
  EXPECT_EQ(h.LongTimeFmt, "HH:mm:ss");
  EXPECT_EQ(h.ShortMonthNames[0], "M1abcd");
  EXPECT_EQ(h.ShortMonthNames[11], "M12abc");
  EXPECT_EQ(h.LongMonthNames[8], "Month 9");
  EXPECT_EQ(h.ShortDayNames[6], "D6");
  EXPECT_EQ(h.LongDayNames[2], std::string(20, 'c'));
  EXPECT_EQ(h.EraNames[3], "Era3");
  EXPECT_EQ(h.EraYearOffsets[6], -6000);
  // Untouched: signature, version, the extra fields and the tail byte.
  EXPECT_EQ(h.Signature, "LF");
  EXPECT_EQ(h.Version, "2.00");
  EXPECT_EQ(h.ExtraWord, 0x1234);
  EXPECT_EQ(static_cast<uint8_t>(h.ExtraChar), 0x56);
  EXPECT_EQ(file.TailByte(), 0x78);
}

// A cut at a field's capacity never leaves half a double-byte character.
TEST(LangFileEditTest, CaptureNeverSplitsADoubleByteCharacter) {
  // Marks the bytes that begin a two-byte character. The two ranges are the lead bytes of
  // Shift-JIS.
  std::array<bool, 256> lead{};
  for (int b = 0x81; b <= 0x9F; ++b) lead[static_cast<size_t>(b)] = true;
  for (int b = 0xE0; b <= 0xFC; ++b) lead[static_cast<size_t>(b)] = true;
  // The cut keeps whole characters counted from the start. With capacity 6, a and two double-byte
  // characters take 5 bytes, and the next would need 7, so the result is 5 bytes long. The byte
  // 0x9F lies in the lead range but is a trail byte here, which only reading from the start can
  // tell. If not even the first character fits, the result is empty.
  struct Case {
    const char* Name;
    std::string Text;
    size_t Capacity;
    std::string Expected;
  } cases[] = {
      {"fits", "\x93\xFA\x96{", 6, "\x93\xFA\x96{"},
      {"cut between characters", "\x93\xFA\x96{\x8C\xEA\x82\xA0", 6, "\x93\xFA\x96{\x8C\xEA"},
      {"cut inside a character", "a\x93\xFA\x96{\x8C\xEA", 6, "a\x93\xFA\x96{"},
      {"a trail byte that looks like a lead byte", "a\x82\x9F\x82\x9F", 4, "a\x82\x9F"},
      {"single bytes cut anywhere", "abcdefgh", 6, "abcdef"},
      {"first character too wide", "\x93\xFA", 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(CutToCapacity(c.Text, c.Capacity, lead), c.Expected);
  }

  const TFormatSettings saved = FormatSettings();
  TFormatSettings s = saved;
  // Capture takes its lead bytes from the settings, so the table must be set together with the
  // texts for the cuts below to respect characters.
  s.LeadBytes = lead;
  s.TimeAMString = "a\x8C\xDF\x91O";                    // a + two characters: 5 bytes, fits 6
  s.TimePMString = "a\x8C\xDF\x8C\xE3x";                // 6 bytes, fits
  s.ShortMonthNames[0] = "12\x82\xA0\x82\xA2\x82\xA4";  // cut at 6 falls between characters
  s.ShortDayNames[0] = "123\x93\xFA\x97\x6A";           // cut at 6 falls inside the second character
  SetFormatSettings(s);
  TzLangFileEdit file = test::NewModel();
  file.CaptureFormatSettings();
  SetFormatSettings(saved);
  EXPECT_EQ(file.Header().TimeAM, "a\x8C\xDF\x91O");
  EXPECT_EQ(file.Header().TimePM, "a\x8C\xDF\x8C\xE3x");
  EXPECT_EQ(file.Header().ShortMonthNames[0], "12\x82\xA0\x82\xA2");
  // Five bytes, one short of the capacity: the sixth would have been the first half of the next
  // character.
  EXPECT_EQ(file.Header().ShortDayNames[0], "123\x93\xFA");
}

}  // namespace
}  // namespace orv
