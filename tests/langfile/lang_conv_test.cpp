/*
 * Tests TzLangConv, which turns an old-layout language file (a count, four-byte identifier
 * entries, a pool of zero-ended texts) into a 2.00 file. Construction reads the old data into
 * holding areas, from a path or from given bytes; AddOldProp can then add bindings, and Convert
 * rewrites the file on disk while ConvertToBytes only returns the result. Input comes from
 * fixtures or is built by OldFile and OldFileOf, and results are compared through IdentsOf or read
 * back with TzLangFile. Conversion copies the current format settings into the header, so a test
 * that changes those shared settings must put them back.
 */
#include "langfile/lang_conv.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <random>
#include <sstream>
#include <thread>

#include "lang_test_util.h"
#include "winlocale/format_settings.h"
#include "base/errors.h"
#include "os/files.h"
#include "test_support.h"
#include "faulty_disk.h"

namespace orv {
namespace {

using test::AsBytes;
using test::DataPath;
using test::ReadBytes;
using test::TTempDir;
using test::WriteBytes;

// Four bytes in the file: the identifier's number, then where its text begins, counted from the
// start of the pool. Entries may share an offset or point into the middle of another text.
struct TOldEntry {
  uint16_t Ident;
  uint16_t Offset;
};

// An old-layout file: the table, then the pool as given.
TBytes OldFile(const std::vector<TOldEntry>& entries, const std::string& pool) {
  TByteWriter writer;
  // The count goes in as 16 bits and is taken from the entries, so a file whose count is wrong has
  // to be made by cutting the result afterwards.
  writer.PutU16(static_cast<uint16_t>(entries.size()));
  for (const TOldEntry& e : entries) {
    writer.PutU16(e.Ident);
    writer.PutU16(e.Offset);
  }
  writer.PutBytes(std::string_view(pool));
  return writer.Take();
}

// An old file of the given numbers, each with a text of its own in the pool.
TBytes OldFileOf(const std::vector<uint16_t>& numbers) {
  std::vector<TOldEntry> entries;
  std::string pool;
  for (size_t i = 0; i < numbers.size(); ++i) {
    // The offset is taken before the text is appended, so it points at the text's first byte.
    // Three numbers give the pool t0, t1, t2 with a zero after each, and the offsets 0, 3 and 6.
    // The cast limits the pool to what 16 bits can address; 600 numbers need under 3000 bytes.
    entries.push_back({numbers[i], static_cast<uint16_t>(pool.size())});
    pool += "t" + std::to_string(i);
    pool += '\0';
  }
  return OldFile(entries, pool);
}

// The part of an identifier that conversion must preserve. Offsets are left out because the new
// pool is laid out afresh; the stream operator lets a failed comparison print numbers and texts.
struct TIdent {
  uint16_t Ident;
  std::string Text;
  friend bool operator==(const TIdent&, const TIdent&) = default;
  friend std::ostream& operator<<(std::ostream& out, const TIdent& i) { return out << i.Ident << " " << i.Text; }
};

// Keeps the table's order, so comparing two results checks placement as well as content. It also
// expects a tag of 0 on each record, which holds for converted files and for models filled with
// tag 0.
std::vector<TIdent> IdentsOf(const TzLangFile& file) {
  std::vector<TIdent> idents;
  for (const TzIdentRec& rec : file.Idents()) {
    EXPECT_EQ(rec.Tag, 0);
    idents.push_back({rec.Ident, rec.Text});
  }
  return idents;
}

// The expected table: number, tab, text (the texts are Latin-1 characters written in UTF-8).
std::vector<TIdent> ReadExpectedTsv(const std::string& path) {
  std::vector<TIdent> idents;
  for (const auto& [number, text] : test::ReadTsv(path))
    idents.push_back({static_cast<uint16_t>(std::stoi(number)), test::Utf8ToLatin1(text)});
  return idents;
}

// Runs fixtures through Convert on disk and checks the result twice, in the converter and in a
// fresh read. Order.lng shows the rule for equal numbers: a number equal to the last one goes
// behind it, one equal to an earlier one goes in front. Adding 5 a, 3 b, 5 c, 3 d in turn would
// give 3 d, 3 b, 5 a, 5 c.
TEST(LangConvTest, ConvertsTheOldFixtures) {
  struct Case {
    const char* Name;
    std::vector<TIdent> Expected;
  } cases[] = {
      {"Example.lng", {{5, "World"}, {10, "Hello"}}},
      {"Order.lng", {{3, "d"}, {3, "b"}, {5, "a"}, {5, "c"}}},
      {"Shared.lng", {{1, "HelloWorld"}, {2, "HelloWorld"}, {3, "loWorld"}}},
      {"Empty.lng", {}},
      {"Mixed.lng", ReadExpectedTsv(DataPath("lang/Mixed.expected.tsv"))},
  };
  // Guards against an expected table that failed to load in full. The index ties this line to the
  // position of Mixed.lng in the list above.
  ASSERT_EQ(cases[4].Expected.size(), 200u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TTempDir dir;
    std::filesystem::copy_file(DataPath(std::string("lang/") + c.Name), dir / c.Name);
    {
      TzLangConv conv(dir / c.Name);
      // Read into the holding areas only: the model is as construction left it.
      EXPECT_TRUE(conv.IsNew());
      EXPECT_TRUE(conv.Idents().empty());
      EXPECT_EQ(conv.Header(), TzLangHeader());
      conv.Convert();
      EXPECT_FALSE(conv.IsNew());
      EXPECT_EQ(IdentsOf(conv), c.Expected);
    }
    // A second model reads the file from disk, so these checks cover what was written and not just
    // what the converter holds.
    TzLangFile converted(dir / c.Name);
    EXPECT_EQ(converted.Header().Signature, "LF");
    EXPECT_EQ(converted.Header().Version, "2.00");
    EXPECT_EQ(IdentsOf(converted), c.Expected);
    // Texts lie in table order with one zero byte after each, and nothing is shared any more. For
    // Shared.lng the offsets are 0, 11 and 22, although the old entries pointed into one text.
    int32_t offset = 0;
    for (const TzIdentRec& rec : converted.Idents()) {
      EXPECT_EQ(rec.Offset, offset);
      offset += static_cast<int32_t>(rec.Text.size()) + 1;
    }
    EXPECT_TRUE(converted.Fonts().empty());
    EXPECT_EQ(converted.FontLead(), 0);
    EXPECT_TRUE(converted.Strings().empty());
    EXPECT_EQ(converted.Header().ExtraWord, 0);
    EXPECT_EQ(converted.TailByte(), 0);
    // The fixture's name alone: a temporary or backup file left in the directory would show up
    // here.
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{c.Name});
  }
}

// Checks the holding areas before any conversion: entries stay in file order, duplicates included.
// A file too short for the two-byte count reads as empty, an offset of 2 into Hello gives llo, and
// pool bytes behind the last text used are ignored even if they lack a closing zero.
TEST(LangConvTest, ReadsTheTableAndThePoolAsStored) {
  struct Case {
    const char* Name;
    TBytes Bytes;
    std::vector<TIdent> Old;  // in file order
  } cases[] = {
      {"count 0 with a pool", OldFile({}, std::string("junk\0", 5)), {}},
      {"one byte", TBytes{0x05}, {}},
      {"shared offset and a tail",
       OldFile({{7, 0}, {7, 0}, {9, 2}}, std::string("Hello\0", 6)),
       {{7, "Hello"}, {7, "Hello"}, {9, "llo"}}},
      {"empty texts", OldFile({{1, 0}, {2, 1}}, std::string("\0\0", 2)), {{1, ""}, {2, ""}}},
      {"texts behind the last used one", OldFile({{1, 0}}, std::string("a\0bc", 4)), {{1, "a"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TzLangConv conv("/f/old.lng", c.Bytes);
    std::vector<TIdent> old;
    for (int32_t i = 0; i < conv.OldIdentCount(); ++i) {
      // An old entry carries a pointer back to the converter it came from.
      EXPECT_EQ(conv.GetOldIdent(i).Owner, &conv);
      old.push_back({conv.GetOldIdent(i).Ident, conv.GetOldIdent(i).GetText()});
    }
    EXPECT_EQ(old, c.Old);
    // Valid indexes run from 0 to the count less one. With an empty table this asks for entry 0,
    // which must throw too.
    EXPECT_THROW(conv.GetOldIdent(conv.OldIdentCount()), EListError);
  }
}

// The group is what stands before the first dot and the rest keeps its later dots. A name without
// a dot and one that begins with a dot both get the empty group, so Caption and .Caption mean the
// same binding.
TEST(LangConvTest, SplitPropNameSplitsAtTheFirstDot) {
  struct Case {
    const char* Name;
    const char* Group;
    const char* Rest;
  } cases[] = {
      {"Main.Button1.Caption", "Main", "Button1.Caption"},
      {"Caption", "", "Caption"},
      {".Caption", "", "Caption"},
      {"Main.", "Main", ""},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(SplitPropName(c.Name), (std::pair<std::string, std::string>{c.Group, c.Rest}));
  }
}

TEST(LangConvTest, FilesTheBindingsAsTheyCome) {
  TTempDir dir;
  // A missing file becomes a new 2.00 file with the bindings and no identifiers.
  TzLangConv conv(dir / "Missing");
  // The constructor has already created the file, adding the extension to the bare name, before
  // Convert is called.
  EXPECT_TRUE(std::filesystem::exists(dir / "Missing.lng"));
  conv.AddOldProp("Main.Button1.Caption", 12);
  conv.AddOldProp("Caption", 3);
  conv.AddOldProp(".Hint", 4);
  conv.AddOldProp("Main.", 5);
  conv.AddOldProp("MAIN.button1.caption", 65535);  // the same binding again, in another case
  conv.AddOldProp("About.Label1.Caption", 40000);  // no such identifier: filed all the same
  // The holding list keeps bindings exactly as given. The two spellings of the Button1 caption
  // count separately here and are merged only when Convert files them.
  ASSERT_EQ(conv.OldPropCount(), 6);
  EXPECT_EQ(conv.GetOldProp(4).Name, "MAIN.button1.caption");
  EXPECT_EQ(conv.GetOldProp(4).Ident, 65535);
  EXPECT_THROW(conv.GetOldProp(6), EListError);
  conv.Convert();

  TzLangFile file(dir / "Missing");
  EXPECT_TRUE(file.Idents().empty());
  const TzLangProps& props = file.Props();
  // Six bindings end up in three groups in name order, the unnamed one first. MAIN falls into Main
  // because letter case does not count, and the spelling filed first stays.
  ASSERT_EQ(props.GroupCount(), 3);
  EXPECT_EQ(props.GroupName(0), "");
  EXPECT_EQ(props.GroupName(1), "About");
  EXPECT_EQ(props.GroupName(2), "Main");
  ASSERT_EQ(props.GetGroup(0).size(), 2u);
  EXPECT_EQ(props.GetGroup(0)[0].Name, "Caption");
  EXPECT_EQ(props.GetGroup(0)[1].Name, "Hint");
  EXPECT_EQ(props.GetGroup(1)[0].Ident, 40000);
  ASSERT_EQ(props.GetGroup(2).size(), 2u);
  // The binding given as Main. has an empty property name, which sorts ahead of Button1.Caption.
  EXPECT_EQ(props.GetGroup(2)[0].Name, "");
  EXPECT_EQ(props.GetGroup(2)[0].Ident, 5);
  EXPECT_EQ(props.GetGroup(2)[1].Name, "Button1.Caption");
  // The later binding wins: 12 was filed first, then 65535 under the same name in another case.
  // The name keeps its first spelling.
  EXPECT_EQ(props.GetGroup(2)[1].Ident, 65535);
}

TEST(LangConvTest, TheHeaderCarriesTheFormatSettings) {
  // The settings are shared by the whole program, so they are kept here and put back below for the
  // tests that follow.
  const TFormatSettings saved = FormatSettings();
  TFormatSettings s = saved;
  s.LongMonthNames[2] = "M\xE4rz";
  s.DecimalSep = ',';
  s.LongDateFormat = std::string(40, 'd');
  SetFormatSettings(s);
  TzLangConv conv("/f/Example.lng", ReadBytes(DataPath("lang/Example.lng")));
  // Has to run while the changed settings are in force, since conversion is what copies them into
  // the header. They are restored straight after, before the checks.
  const TBytes bytes = conv.ConvertToBytes();
  SetFormatSettings(saved);
  TzLangFile file("/f/Example.lng", bytes);
  EXPECT_EQ(file.Header().LongMonthNames[2], "M\xE4rz");
  EXPECT_EQ(file.Header().DecimalSep, ',');
  // The header field holds 30 characters, so the 40 given are cut.
  EXPECT_EQ(file.Header().LongDateFmt, std::string(30, 'd'));
  EXPECT_EQ(file.Header().ExtraWord, 0);
  EXPECT_EQ(file.Header().ExtraChar, 0);
}

// A run over a directory converted before must leave its files alone.
TEST(LangConvTest, LeavesAFileInANewerLayoutAlone) {
  struct Case {
    const char* Fixture;
    const char* Expected;
  } cases[] = {
      {"German200.lng", " is already in the 2.00 layout"},
      {"German150.lng", " is already in the 1.50 layout"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Fixture);
    TTempDir dir;
    std::filesystem::copy_file(DataPath(std::string("lang/") + c.Fixture), dir / c.Fixture);
    try {
      TzLangConv conv(dir / c.Fixture);
      // Reached only if the constructor accepts the file; the refusal must come from construction,
      // before Convert could touch anything.
      ADD_FAILURE() << "read as old";
    } catch (const EAlreadyConverted& e) {
      EXPECT_EQ(e.Message(), test::ModelName(dir / c.Fixture) + c.Expected);
    }
    EXPECT_EQ(ReadBytes(dir / c.Fixture), ReadBytes(DataPath(std::string("lang/") + c.Fixture)));
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{c.Fixture});

    // Read-only, it is still recognised, not refused as a file that cannot be created.
    ::chmod((dir / c.Fixture).c_str(), 0444);
    // Permission bits do not stop a privileged user, so the check needs a run without privileges.
    // The result is 0 only for EAlreadyConverted; another exception, or none, gives 1.
    EXPECT_EQ(test::RunUnprivileged([&] {
                try {
                  TzLangConv conv(dir / c.Fixture);
                } catch (const EAlreadyConverted&) {
                  return 0;
                } catch (...) {
                }
                return 1;
              }),
              0);
  }
  // A version of another shape ("LF" alone) is no newer layout: read as old, it is damaged.
  EXPECT_THROW(TzLangConv("/f/x.lng", AsBytes("LF2.0x and more")), EReadError);
}

// Each case breaks one rule of the old layout, and the message must name the spot, counting
// entries from 1. In the first case three entries need 14 bytes but 9 remain: two for the count
// and seven for the table, which is one whole entry. Offsets must lie inside the pool, and a zero
// must follow the text somewhere before the pool ends.
TEST(LangConvTest, RefusesADamagedOldFile) {
  struct Case {
    const char* Name;
    TBytes Bytes;
    const char* Expected;
  } cases[] = {
      {"table ends before its count", test::Truncated(OldFile({{1, 0}, {2, 0}, {3, 0}}, ""), 9),
       "The identifier table of /f/old.lng ends after 1 of its 3 entries"},
      {"count alone", AsBytes(std::string("\x32\x00", 2)),
       "The identifier table of /f/old.lng ends after 0 of its 50 entries"},
      {"empty pool", OldFile({{1, 0}}, ""),
       "The string pool of /f/old.lng is empty, but the identifier table has 1 entry"},
      {"offset at the end", OldFile({{1, 0}, {2, 4}}, std::string("abc\0", 4)),
       "The identifier table of /f/old.lng has an offset of 4 in entry 2 (identifier 2), at or past the end of the "
       "4-byte string pool"},
      {"offset far past the end", OldFile({{9, 65535}}, std::string("abc\0", 4)),
       "The identifier table of /f/old.lng has an offset of 65535 in entry 1 (identifier 9), at or past the end of "
       "the 4-byte string pool"},
      {"text without its zero", OldFile({{1, 0}, {7, 4}}, std::string("abc\0def", 7)),
       "The string pool of /f/old.lng ends without the zero byte of the text of entry 2 (identifier 7), which begins "
       "at offset 4"},
      {"pool without any zero", OldFile({{1, 1}}, "abc"),
       "The string pool of /f/old.lng ends without the zero byte of the text of entry 1 (identifier 1), which begins "
       "at offset 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    try {
      TzLangConv conv("/f/old.lng", c.Bytes);
      ADD_FAILURE() << "read";
    } catch (const EReadError& e) {
      EXPECT_EQ(e.Message(), c.Expected);
    }
  }
}

// Every cut of a small old file is either refused, leaving the file as it
// was, or converted into a 2.00 file that reads back.
TEST(LangConvTest, AnOldFileCutAtEveryLength) {
  const TBytes whole = ReadBytes(DataPath("lang/Example.lng"));
  TTempDir dir;
  const std::string path = dir / "Cut.lng";
  for (size_t length = 0; length <= whole.size(); ++length) {
    SCOPED_TRACE(length);
    const TBytes cut = test::Truncated(whole, length);
    // Written afresh for each length, because a successful round has replaced the file with a
    // converted one.
    WriteBytes(path, cut);
    // Lengths 0 and 1 cannot hold the count and read as an empty table. From 2 up to one byte
    // short of the whole, an entry, a text or its closing zero is missing.
    const bool convertible = length < 2 || length == whole.size();
    try {
      TzLangConv conv(path);
      conv.Convert();
      EXPECT_TRUE(convertible);
      TzLangFile converted(path);
      EXPECT_EQ(converted.Idents().size(), length == whole.size() ? 2u : 0u);
    } catch (const EReadError& e) {
      EXPECT_FALSE(convertible) << e.Message();
      EXPECT_NE(e.Message().find(test::ModelName(path)), std::string::npos) << e.Message();
      // The refusal must leave the cut bytes on disk untouched.
      EXPECT_EQ(ReadBytes(path), cut);
    }
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"Cut.lng"});
  }
}

// The placement of all identifiers at once gives exactly the order of adding
// them one by one, returns and all.
TEST(LangConvTest, ConvertGivesTheOrderOfAddingOneByOne) {
  // A fixed seed gives the same rounds on every run, so a failing round number can be reproduced.
  std::mt19937 random(2024);
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE(round);
    const size_t count = 1 + random() % 600;
    // Every third round draws from at most 5 different numbers, the others from at most 200, so
    // long runs of equal numbers occur.
    const uint32_t range = 1 + static_cast<uint32_t>(random() % (round % 3 == 0 ? 5 : 200));  // many repeated numbers
    std::vector<uint16_t> numbers(count);
    // Every fourth round starts at 65530 and wraps in the cast: 65530 + 6 becomes 0. Such rounds
    // can mix the largest numbers with the smallest.
    for (uint16_t& n : numbers) n = static_cast<uint16_t>(random() % range + (round % 4 == 0 ? 65530 : 0));
    // Already ascending and descending input are covered as well as random order.
    if (round % 5 == 1) std::sort(numbers.begin(), numbers.end());
    if (round % 5 == 2) std::sort(numbers.rbegin(), numbers.rend());

    TzLangConv conv("/f/old.lng", OldFileOf(numbers));
    conv.ConvertToBytes();

    // The reference: AddIdent places one record at a time, in file order. OldFileOf gives each
    // entry its own text, so equal numbers in the wrong order still show up as a difference.
    TzLangFileEdit naive = test::NewModel();
    for (int32_t i = 0; i < conv.OldIdentCount(); ++i)
      naive.AddIdent(conv.GetOldIdent(i).Ident, conv.GetOldIdent(i).GetText(), 0);
    ASSERT_EQ(IdentsOf(conv), IdentsOf(naive));
  }
}

// Threads that convert files come and go with every run: each gives the
// order of adding one by one, and none leaves anything behind that breaks
// the next (the Windows build once crashed as such threads ended).
TEST(LangConvTest, ConvertsOnThreadsThatComeAndGo) {
  // 500 entries drawn from 300 numbers must contain repeats, so the order among equal numbers is
  // exercised.
  std::vector<uint16_t> numbers(500);
  std::mt19937 random(7);
  for (uint16_t& n : numbers) n = static_cast<uint16_t>(random() % 300);
  const TBytes old = OldFileOf(numbers);
  TzLangConv expected("/f/old.lng", old);
  expected.ConvertToBytes();
  for (int round = 0; round < 40; ++round) {
    // Sized before the threads start, so each thread fills only its own slot and no lock is
    // needed.
    std::vector<std::vector<TIdent>> idents(4);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < idents.size(); ++t) {
      // The index is captured by value because the loop goes on changing it while the thread runs;
      // the rest is shared by reference and outlives the threads.
      threads.emplace_back([&, t] {
        TzLangConv conv("/f/old.lng", old);
        conv.ConvertToBytes();
        for (const TzIdentRec& rec : conv.Idents()) idents[t].push_back({rec.Ident, rec.Text});
      });
    }
    // The results may be read only after all four threads have ended.
    for (std::thread& thread : threads) thread.join();
    for (const std::vector<TIdent>& each : idents) ASSERT_EQ(each, IdentsOf(expected)) << round;
  }
}

// The batch call must match single calls on a table that already has entries. Here 50000 b becomes
// the last record and 50000 d goes behind it, while 3 c goes in front of the 3 already there.
TEST(LangConvTest, AddIdentsOnAFilledTableFollowsTheRuleToo) {
  TzLangFileEdit file("/f/x.lng", ReadBytes(DataPath("lang/German200.lng")));  // 3, 12, 12, 40000
  TzLangFileEdit naive("/f/x.lng", ReadBytes(DataPath("lang/German200.lng")));
  const std::vector<TzIdentRec> added = {{12, 0, "a", 1}, {50000, 0, "b", 2}, {3, 0, "c", 3}, {50000, 0, "d", 4}};
  file.AddIdents(added);
  for (const TzIdentRec& rec : added) naive.AddIdent(rec.Ident, rec.Text, rec.Tag);
  EXPECT_EQ(file.Idents(), naive.Idents());
}

TEST(LangConvTest, ConvertToBytesWritesNothingAndMatchesConvert) {
  TTempDir dir;
  std::filesystem::copy_file(DataPath("lang/Mixed.lng"), dir / "Mixed.lng");
  TzLangConv conv(dir / "Mixed.lng");
  conv.AddOldProp("Form1.Caption", 1);
  // Converting to bytes must leave the converter usable: the Convert that follows gives the same
  // bytes, with nothing filed twice.
  const TBytes dryRun = conv.ConvertToBytes();
  EXPECT_EQ(ReadBytes(dir / "Mixed.lng"), ReadBytes(DataPath("lang/Mixed.lng")));
  conv.Convert();
  EXPECT_EQ(ReadBytes(dir / "Mixed.lng"), dryRun);
}

// A table filed beforehand from the same bindings gives the bytes that
// filing them one by one gives, and the file's bytes as read are kept.
TEST(LangConvTest, APropTableFiledOnceGivesTheSameFile) {
  // Covers the awkward names: no group, a leading dot, an empty property name, and groups and
  // names that repeat in another letter case. The number comes first here, whereas AddOldProp
  // takes the name first.
  const std::vector<TzOldLangProp> props = {
      {12, "Main.Button1.Caption"},
      {3, "Caption"},
      {4, ".Hint"},
      {5, "Main."},
      {65535, "MAIN.button1.caption"},
      {40000, "About.Label1.Caption"},
      {7, "about.Label1.Hint"},
  };
  const TBytes original = ReadBytes(DataPath("lang/Mixed.lng"));
  TzLangConv oneByOne("Mixed.lng", original);
  for (const TzOldLangProp& prop : props) oneByOne.AddOldProp(prop.Name, prop.Ident);
  TzLangConv shared("Mixed.lng", original);
  // The ready-made table is passed in with the call, so this converter never has AddOldProp called
  // on it.
  EXPECT_EQ(shared.ConvertToBytes(FileOldProps(props)), oneByOne.ConvertToBytes());
  EXPECT_EQ(shared.FileBytes(), original);
}

TEST(LangConvTest, AFailingConvertLeavesTheOldFile) {
  TTempDir dir;
  const TBytes original = ReadBytes(DataPath("lang/Mixed.lng"));
  WriteBytes(dir / "Mixed.lng", original);
  {
    TzLangConv conv(dir / "Mixed.lng");
    // Set up after the file has been read, and gone at the end of the block, before the file is
    // compared.
    test::TFaultyDisk disk;
    disk.Faults().FailWriteAfter = 700;
    EXPECT_THROW(conv.Convert(), EWriteError);
  }
  EXPECT_EQ(ReadBytes(dir / "Mixed.lng"), original);
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"Mixed.lng"});
}

}  // namespace
}  // namespace orv
