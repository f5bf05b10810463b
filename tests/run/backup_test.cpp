// Backups before a run: every byte, names that never overwrite, nothing
// left half done.

#include "run/backup.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "base/errors.h"
#include "os/files.h"
#include "os/paths.h"
#include "test_support.h"
#include "faulty_disk.h"

namespace orv {
namespace {

using test::AsBytes;
using test::AsString;
using test::DataPath;
using test::ReadBytes;
using test::TTempDir;
using test::WriteBytes;

// Takes the form and language fixtures from two folders and backs them up flat into one directory.
// The expected backup name is the bare file name, so this holds only while no two fixtures share a
// name, letter case aside; a clash would bring a numbered name, as in the next test.
TEST(BackupTest, HoldsEveryByteOfEveryFile) {
  TTempDir project;
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(DataPath("forms"))) {
    if (entry.path().extension() == ".dfm") names.push_back("forms/" + entry.path().filename().string());
  }
  for (const auto& entry : std::filesystem::directory_iterator(DataPath("lang"))) {
    if (entry.path().extension() == ".lng") names.push_back("lang/" + entry.path().filename().string());
  }
  // Without this floor, a fixture folder with no matching files would let the loops below pass
  // while checking nothing.
  ASSERT_GT(names.size(), 30u);
  std::vector<TBytes> contents;
  for (const std::string& name : names) contents.push_back(ReadBytes(DataPath(name)));
  std::vector<TBackupItem> items;
  for (size_t i = 0; i < names.size(); ++i) items.push_back({DataPath(names[i]), contents[i]});

  // None of these three levels exists yet, so the call has to create the whole path.
  const std::string dir = project / "backup/of/today";
  const std::vector<TBackupCopy> copies = MakeBackups(dir, items);
  ASSERT_EQ(copies.size(), names.size());
  for (size_t i = 0; i < names.size(); ++i) {
    SCOPED_TRACE(names[i]);
    EXPECT_EQ(copies[i].FileName, DataPath(names[i]));
    EXPECT_EQ(copies[i].BackupName, dir + kPathDelim + std::filesystem::path(names[i]).filename().string());
    EXPECT_TRUE(copies[i].Written);
    EXPECT_TRUE(ReadBytes(copies[i].BackupName) == contents[i]);
  }
  // The count shows that nothing lies beside the copies, such as a leftover temporary file.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()),
            static_cast<long>(names.size()));
}

// Symbolic links and names that differ only in case: POSIX only.
#ifndef _WIN32
TEST(BackupTest, NamesNeverOverwrite) {
  // A name counts as taken when an entry in the directory has it in any letter case, be it an
  // older backup, a copy made earlier in the same call or a link. The copy then gets the first
  // free number, unless the entry already holds the same bytes.
  TTempDir root;
  std::filesystem::create_directory(root / "forms");
  std::filesystem::create_directory(root / "lang");
  std::filesystem::create_directory(root / "backup");
  WriteBytes(root / "forms/Main.dfm", std::string("form"));
  WriteBytes(root / "lang/MAIN.DFM", std::string("other"));
  WriteBytes(root / "lang/Main.lng", std::string("language"));
  WriteBytes(root / "lang/Kept.lng", std::string("kept"));
  WriteBytes(root / "lang/Own.lng", std::string("own"));
  // In the backup directory already: an earlier backup of Main.dfm that
  // differs, Main.dfm.~1~ as well, an identical copy of Kept.lng, and a
  // dangling link where Main.lng's backup would go.
  WriteBytes(root / "backup/Main.dfm", std::string("older form"));
  WriteBytes(root / "backup/Main.dfm.~1~", std::string("older still"));
  WriteBytes(root / "backup/Kept.lng", std::string("kept"));
  // An existence check that follows links would call this name free, and writing through it would
  // create root/nowhere; the end of this block checks that it did not appear.
  std::filesystem::create_symlink(root / "nowhere", root / "backup/Main.lng");

  const TBytes form = AsBytes("form"), other = AsBytes("other"), language = AsBytes("language"), kept = AsBytes("kept"),
               ownBytes = AsBytes("own");
  const std::vector<TBackupItem> items = {{root / "forms/Main.dfm", form},
                                          {root / "lang/MAIN.DFM", other},
                                          {root / "lang/Main.lng", language},
                                          {root / "lang/Kept.lng", kept}};
  const std::vector<TBackupCopy> copies = MakeBackups(root / "backup", items);
  ASSERT_EQ(copies.size(), 4u);
  // Main.dfm and Main.dfm.~1~ are both taken by other bytes, so the number goes to 2.
  EXPECT_EQ(copies[0].BackupName, root / "backup/Main.dfm.~2~");
  // Apart from case this is Main.dfm again, whose ~2~ was taken by the item before it, so it gets
  // ~3~. It keeps its own spelling.
  EXPECT_EQ(copies[1].BackupName, root / "backup/MAIN.DFM.~3~");
  EXPECT_EQ(copies[2].BackupName, root / "backup/Main.lng.~1~");
  // The bytes there are already the same, so the existing copy is reported as the backup and
  // Written stays false.
  EXPECT_EQ(copies[3].BackupName, root / "backup/Kept.lng");
  EXPECT_FALSE(copies[3].Written);
  EXPECT_EQ(AsString(ReadBytes(root / "backup/Main.dfm")), "older form");
  EXPECT_EQ(AsString(ReadBytes(root / "backup/Main.dfm.~1~")), "older still");
  EXPECT_EQ(AsString(ReadBytes(root / "backup/Main.dfm.~2~")), "form");
  EXPECT_EQ(AsString(ReadBytes(root / "backup/MAIN.DFM.~3~")), "other");
  EXPECT_EQ(AsString(ReadBytes(root / "backup/Main.lng.~1~")), "language");
  EXPECT_FALSE(std::filesystem::exists(root / "nowhere"));

  // The backup directory is the project's own: a file is never its own
  // backup.
  const std::vector<TBackupCopy> own = MakeBackups(root / "lang", {{root / "lang/Own.lng", ownBytes}});
  ASSERT_EQ(own.size(), 1u);
  EXPECT_EQ(own[0].BackupName, root / "lang/Own.lng.~1~");
  EXPECT_EQ(AsString(ReadBytes(root / "lang/Own.lng.~1~")), "own");
}
#endif  // !_WIN32

// The temporary files that a run killed while it wrote its copies left in
// the backup directory are removed by the next backup of the same files and
// named; those of other files are not touched.
TEST(BackupTest, RemovesTheTemporaryFilesOfAKilledBackup) {
  // A leftover is recognised by its whole name: a dot, the file's name in any letter case, an
  // optional numbered suffix, then .orv- and six characters.
  TTempDir root;
  std::filesystem::create_directory(root / "lang");
  std::filesystem::create_directory(root / "backup");
  WriteBytes(root / "lang/Main.lng", std::string("language"));
  const std::vector<std::string> ours = {".Main.lng.orv-Ab12Cd", ".MAIN.LNG.~2~.orv-Xy34Zw"};
  // Each misses in one respect: another file's name, a suffix that is not a number, no leading
  // dot.
  const std::vector<std::string> others = {".Other.lng.orv-Ab12Cd", ".Main.lng.~x~.orv-Ab12Cd", "Main.lng.orv-Ab12Cd"};
  for (const auto* names : {&ours, &others})
    for (const std::string& name : *names) WriteBytes(root / ("backup/" + name), std::string("left"));

  std::vector<std::string> removed;
  const std::vector<TBackupCopy> copies =
      MakeBackups(root / "backup", {{root / "lang/Main.lng", AsBytes("language")}}, &removed);
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(copies[0].BackupName, JoinPath(root / "backup", "Main.lng"));
  // Directory order is not fixed, so the names are sorted. Capitals sort before small letters,
  // which puts .MAIN.LNG, ours[1], ahead of .Main.lng, ours[0].
  std::sort(removed.begin(), removed.end());
  EXPECT_EQ(removed,
            (std::vector<std::string>{JoinPath(root / "backup", ours[1]), JoinPath(root / "backup", ours[0])}));
  std::vector<std::string> left = others;
  left.push_back("Main.lng");
  std::sort(left.begin(), left.end());
  std::vector<std::string> entries;
  for (const auto& entry : std::filesystem::directory_iterator(root / "backup"))
    entries.push_back(entry.path().filename().string());
  std::sort(entries.begin(), entries.end());
  EXPECT_EQ(entries, left);
}

// Makes the backup fail in three ways: a path that cannot be created, a write that fails midway
// and a directory without write permission. The unrelated Other.txt must outlive them.
TEST(BackupTest, FailureLeavesNoCopy) {
  TTempDir root;
  WriteBytes(root / "Small.lng", std::string("small"));
  const std::string big(4096, 'b');
  WriteBytes(root / "Big.dfm", big);
  WriteBytes(root / "file", std::string("in the way"));
  std::filesystem::create_directory(root / "backup");
  WriteBytes(root / "backup/Other.txt", std::string("other"));
  const TBytes small = AsBytes("small"), bigBytes = AsBytes(big);
  const std::vector<TBackupItem> items = {{root / "Small.lng", small}, {root / "Big.dfm", bigBytes}};

  // root/file is a regular file, so no directory can be made beneath it.
  EXPECT_THROW(MakeBackups(root / "file/backup", items), EFCreateError);
  {
    test::TFaultyDisk disk;
    // The limit lies between the two sizes, 5 and 4096 bytes: Small.lng fits and Big.dfm does not.
    // The finished copy of the first must therefore go as well.
    disk.Faults().FailWriteAfter = 1000;
    EXPECT_THROW(MakeBackups(root / "backup", items), EWriteError);
  }
  // The first entry alone would prove little, as the order is not fixed; with the count of 1
  // below, it shows that Other.txt is all there is.
  EXPECT_EQ(std::filesystem::directory_iterator(root / "backup")->path().filename(), "Other.txt");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root / "backup"), std::filesystem::directory_iterator()),
            1);

#ifndef _WIN32
  // A directory the user may not write to.
  ASSERT_EQ(::chmod((root / "backup").c_str(), 0555), 0);
  // Root passes over mode bits, so the attempt runs without privileges. It yields 0 for the
  // expected message, 1 when nothing was thrown and 2 for another message.
  const int result = test::RunUnprivileged([&] {
    try {
      MakeBackups(root / "backup", items);
      return 1;
    } catch (const EFCreateError& e) {
      const std::string expected =
          "Cannot create file " + root / "backup/Small.lng" + ": its directory: Permission denied";
      return e.Message() == expected ? 0 : 2;
    }
  });
  EXPECT_EQ(result, 0);
#endif  // !_WIN32
  EXPECT_EQ(AsString(ReadBytes(root / "Small.lng")), "small");
  // An empty list is no error and gives an empty result.
  EXPECT_TRUE(MakeBackups(root / "backup", {}).empty());
}

}  // namespace
}  // namespace orv
