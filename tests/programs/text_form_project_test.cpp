// The run over a project whose form files are saved in text form, with
// backups: each text is converted in the way it was saved, and every file
// the run rewrites has its backup, or nothing is written at all.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "run/conversion_run.h"
#include "cli/form_text_commands.h"
#include "cli/lang_dump.h"
#include "formstream/form_stream.h"
#include "base/errors.h"
#include "project.h"

namespace orv {
namespace {

namespace fs = std::filesystem;
using test::AsBytes;
using test::AsString;
using test::DataPath;
using test::kBom;
using test::ReadBytes;
using test::Snapshot;
using test::TTextProject;
using test::WriteBytes;

TEST(TextFormProjectTest, ConvertsWithBackups) {
  TTextProject project;
  TConversionRun run;
  run.SetBackupDir(project / "backup");
  const TRunReport report = run.Run(project.Source(), project.Lang(), nullptr);

  const std::string form1 = AsString(ReadBytes(project.Source() + "/Form1.dfm"));
  const std::string form2 = AsString(ReadBytes(project.Source() + "/Form2.dfm"));
  const std::string form3 = AsString(ReadBytes(project.Source() + "/Form3.dfm"));
  const auto expected = [](const char* name) { return ReadBytes(DataPath(std::string("forms/") + name)); };
  EXPECT_TRUE(TextToFormFile(form1) == expected("Form1.expected.dfm"));
  EXPECT_EQ(form1.find('\n'), form1.find("\r\n") + 1);
  EXPECT_TRUE(TextToFormFile(form2) == expected("Form2.expected.dfm"));
  EXPECT_EQ(form2.find('\r'), std::string::npos);
  EXPECT_TRUE(form3.starts_with(kBom));
  EXPECT_TRUE(TextFormToFormFile(AsBytes(form3), 1252) == expected("Form3.expected.dfm"));

  size_t bindings = 0;
  for (const TFormFileReport& form : report.FormFiles) bindings += form.Bindings;
  EXPECT_GT(bindings, 0u);
  EXPECT_EQ(run.PropList().size(), bindings);
  const std::string dump = DumpLangFile(project.Lang() + "/Example.lng", TDumpFormat::Text);
  EXPECT_NE(dump.find("Layout: 2.00"), std::string::npos);
  EXPECT_NE(dump.find(" bindings\n"), std::string::npos);

  // Every file the run rewrote has its backup, byte for byte.
  ASSERT_EQ(report.Backups.size(), 4u);
  for (const TBackupCopy& copy : report.Backups) {
    SCOPED_TRACE(copy.FileName);
    EXPECT_TRUE(copy.Written);
    EXPECT_EQ(fs::path(copy.BackupName).parent_path(), fs::path(project / "backup"));
    EXPECT_EQ(fs::path(copy.BackupName).filename(), fs::path(copy.FileName).filename());
    EXPECT_EQ(AsString(ReadBytes(copy.BackupName)), project.Originals().at(copy.FileName));
  }
}

TEST(TextFormProjectTest, BackupThatCannotBeWrittenStopsTheRunUnchanged) {
  TTextProject project;
  WriteBytes(project / "file", std::string("in the way"));
  const auto before = Snapshot(project.Root());
  TConversionRun run;
  run.SetBackupDir(project / "file/backup");
  EXPECT_THROW(run.Run(project.Source(), project.Lang(), nullptr), EFCreateError);
  EXPECT_TRUE(run.PropList().empty());
  EXPECT_EQ(Snapshot(project.Root()), before);

  // A backup directory the user may not write to, in a project that is the
  // user's own: the check passes, and the backup alone stops the run.
  const std::string backup = project / "backup";
  project.OpenToEveryone();
  if (::geteuid() == 0) {
    for (const auto& entry : fs::recursive_directory_iterator(project.Root()))
      if (::lchown(entry.path().c_str(), 65534, 65534) != 0) ADD_FAILURE() << "chown " << entry.path();
  }
  fs::create_directory(backup);
  ::chmod(backup.c_str(), 0555);
  const auto withBackupDir = Snapshot(project.Root());
  const int result = test::RunUnprivileged([&] {
    TConversionRun unprivileged;
    unprivileged.SetBackupDir(backup);
    try {
      unprivileged.Run(project.Source(), project.Lang(), nullptr);
      return 1;
    } catch (const EFCreateError&) {
      return unprivileged.PropList().empty() ? 0 : 2;
    }
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(Snapshot(project.Root()), withBackupDir);
}

}  // namespace
}  // namespace orv
