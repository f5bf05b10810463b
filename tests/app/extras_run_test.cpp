// The run and the orvconv program with the extras: form files in text form,
// backups, and the inspection commands.

// Runs the command line program through the shell and uses POSIX
// permissions: POSIX only (the Windows build has its own end-to-end run).
#ifndef _WIN32
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/conversion_run.h"
#include "app/form_text_commands.h"
#include "app/lang_dump.h"
#include "formstream/form_stream.h"
#include "platform/errors.h"
#include "project.h"
#include "run_program.h"

namespace orv {
namespace {

namespace fs = std::filesystem;
using test::AsBytes;
using test::AsString;
using test::DataPath;
using test::kBom;
using test::ReadBytes;
using test::RunOrvconv;
using test::Snapshot;
using test::TOutcome;
using test::TTempDir;
using test::TTextProject;
using test::WriteBytes;

// Converts a project of text forms in process. The results are turned back into binary form before
// they are compared with the expected files, so the text itself is checked only for its line
// breaks and its byte order mark.
TEST(ExtrasRunTest, TextFormProjectConvertsWithBackups) {
  TTextProject project;
  TConversionRun run;
  run.SetBackupDir(project / "backup");
  const TRunReport report = run.Run(project.Source(), project.Lang(), nullptr);

  const std::string form1 = AsString(ReadBytes(project.Source() + "/Form1.dfm"));
  const std::string form2 = AsString(ReadBytes(project.Source() + "/Form2.dfm"));
  const std::string form3 = AsString(ReadBytes(project.Source() + "/Form3.dfm"));
  const auto expected = [](const char* name) { return ReadBytes(DataPath(std::string("forms/") + name)); };
  EXPECT_TRUE(TextToFormFile(form1) == expected("Form1.expected.dfm"));
  // The first line break must be CR LF. A text without a break fails too: the left side is then
  // npos, the right side npos + 1, which is 0.
  EXPECT_EQ(form1.find('\n'), form1.find("\r\n") + 1);
  EXPECT_TRUE(TextToFormFile(form2) == expected("Form2.expected.dfm"));
  // Form2 must come out with bare line feeds, so the run may not settle on one kind of line break
  // for all forms.
  EXPECT_EQ(form2.find('\r'), std::string::npos);
  EXPECT_TRUE(form3.starts_with(kBom));
  EXPECT_TRUE(TextFormToFormFile(AsBytes(form3), 1252) == expected("Form3.expected.dfm"));

  size_t bindings = 0;
  for (const TFormFileReport& form : report.FormFiles) bindings += form.Bindings;
  EXPECT_GT(bindings, 0u);
  // Each binding the reports count must be in the run's list once: a lost or doubled one breaks
  // the equality, and the check above keeps it from holding as 0 = 0.
  EXPECT_EQ(run.PropList().size(), bindings);
  // Reads the language file back from disk, so this covers what was written and not what the run
  // holds in memory.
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

// Tries two obstacles, a backup path below a regular file and a directory without write
// permission. Both must raise EFCreateError before a binding is taken or a project file touched,
// hence the empty PropList and the equal snapshots.
TEST(ExtrasRunTest, BackupThatCannotBeWrittenStopsTheRunUnchanged) {
  TTextProject project;
  // No directory can be made below a regular file, whoever runs the test, so this case needs no
  // change of user.
  WriteBytes(project / "file", std::string("in the way"));
  const auto before = Snapshot(project.Root());
  TConversionRun run;
  run.SetBackupDir(project / "file/backup");
  EXPECT_THROW(run.Run(project.Source(), project.Lang(), nullptr), EFCreateError);
  EXPECT_TRUE(run.PropList().empty());
  EXPECT_EQ(Snapshot(project.Root()), before);

  // A backup directory the user may not write to.
  const std::string backup = project / "backup";
  fs::create_directory(backup);
  ::chmod(backup.c_str(), 0555);
  // Taken anew because the backup directory was made after the first snapshot.
  const auto withBackupDir = Snapshot(project.Root());
  // Root passes permission checks whatever the mode 0555 says, so this run needs an unprivileged
  // user. The number returned tells the outcomes apart: 0 for the exception with no bindings
  // taken, 1 for no exception, 2 for an exception after bindings were taken.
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

// Compares the program's output with what DumpLangFile returns for the same file, in both formats.
// The Layout line is looked for separately, since the two would also agree on a wrong layout.
TEST(ExtrasOrvconvTest, DumpOfEveryLayout) {
  TTempDir dir;
  struct Case {
    const char* File;
    const char* Layout;
  };
  const Case cases[] = {{"Example.lng", "Layout: old"},
                        {"Mixed.lng", "Layout: old"},
                        {"German150.lng", "Layout: 1.50"},
                        {"German200.lng", "Layout: 2.00"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.File);
    const std::string path = DataPath(std::string("lang/") + c.File);
    const TOutcome text = RunOrvconv({"dump", path});
    EXPECT_EQ(text.Status, 0) << text.Err;
    EXPECT_EQ(text.Out, DumpLangFile(path, TDumpFormat::Text));
    EXPECT_NE(text.Out.find(c.Layout), std::string::npos);
    const TOutcome json = RunOrvconv({"dump", "--json", path});
    EXPECT_EQ(json.Status, 0) << json.Err;
    EXPECT_EQ(json.Out, DumpLangFile(path, TDumpFormat::Json));
  }
  const TOutcome missing = RunOrvconv({"dump", dir / "Missing.lng"});
  EXPECT_EQ(missing.Status, 1);
  EXPECT_EQ(missing.Err, "Cannot open file " + (dir / "Missing.lng") + ".\n");
  // A missing argument is an error of usage with status 2, unlike the status 1 of a file that
  // cannot be opened.
  EXPECT_EQ(RunOrvconv({"dump"}).Status, 2);
  // Asking for Missing.lng must not have created it.
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{});
}

// Sends each form fixture through form2text and text2form and expects the same bytes back, then
// tries the form with an output file and a text that cannot be parsed.
TEST(ExtrasOrvconvTest, FormToTextAndBackGivesTheOriginalBytes) {
  TTempDir dir;
  std::vector<std::string> fixtures;
  for (const auto& entry : fs::directory_iterator(DataPath("forms"))) {
    if (entry.path().extension() == ".dfm") fixtures.push_back(entry.path().string());
  }
  // Keeps the loop from passing on an empty or incomplete fixture directory.
  ASSERT_GE(fixtures.size(), 26u);
  for (const std::string& fixture : fixtures) {
    SCOPED_TRACE(fixture);
    const TBytes original = ReadBytes(fixture);
    const TOutcome text = RunOrvconv({"form2text", fixture});
    ASSERT_EQ(text.Status, 0) << text.Err;
    EXPECT_EQ(text.Out, FormFileToText(original));
    WriteBytes(dir / "Form.txt", text.Out);
    // Without a second argument text2form replaces its input, so the binary form is read back from
    // Form.txt below and nothing is printed.
    const TOutcome back = RunOrvconv({"text2form", dir / "Form.txt"});
    ASSERT_EQ(back.Status, 0) << back.Err;
    EXPECT_EQ(back.Out, "");
    EXPECT_TRUE(ReadBytes(dir / "Form.txt") == original);
  }
  // To OUT, both ways.
  const std::string form = DataPath("forms/Form4.dfm");
  EXPECT_EQ(RunOrvconv({"form2text", form, dir / "Form4.txt"}).Status, 0);
  EXPECT_EQ(RunOrvconv({"text2form", dir / "Form4.txt", dir / "Form4.dfm"}).Status, 0);
  EXPECT_TRUE(ReadBytes(dir / "Form4.dfm") == ReadBytes(form));
  // A text that is no form: nothing written.
  WriteBytes(dir / "Bad.txt", std::string("object F: TF\r\n  Caption = 'open\r\nend\r\n"));
  // The string after Caption is never closed. As this call converts in place, a failure must leave
  // the input's bytes as they were.
  const TOutcome bad = RunOrvconv({"text2form", dir / "Bad.txt"});
  EXPECT_EQ(bad.Status, 1);
  EXPECT_NE(bad.Err, "");
  EXPECT_EQ(AsString(ReadBytes(dir / "Bad.txt")), "object F: TF\r\n  Caption = 'open\r\nend\r\n");
}

// Checks the backups through the program: each original is compared with its copy, the output must
// name both paths, and the copies are counted.
TEST(ExtrasOrvconvTest, BackupHoldsEveryOriginalByte) {
  TTextProject project;
  project.Add(project.Source() + "/Form5.dfm", AsString(ReadBytes(DataPath("forms/Form5.dfm"))));
  const std::string backup = project / "backup";
  const TOutcome run = RunOrvconv({"--source", project.Source(), "--lang", project.Lang(), "--backup", backup});
  EXPECT_EQ(run.Status, 0) << run.Err;
  for (const auto& [path, bytes] : project.Originals()) {
    SCOPED_TRACE(path);
    // Copies lie directly in the backup directory under their bare file names, without the source
    // or language directory.
    const std::string copy = backup + "/" + fs::path(path).filename().string();
    EXPECT_EQ(AsString(ReadBytes(copy)), bytes);
    EXPECT_NE(run.Out.find("backup of " + path + ": " + copy + "\n"), std::string::npos) << run.Out;
    // The project file must have changed; otherwise an equal copy would not show that it was taken
    // before the rewrite.
    EXPECT_NE(AsString(ReadBytes(path)), bytes);
  }
  // The four files the project starts with and the added Form5.dfm give five copies; anything else
  // left in the directory would raise the count.
  EXPECT_EQ(std::distance(fs::directory_iterator(backup), fs::directory_iterator()), 5);

  // A backup that cannot be written: status 1, nothing changed.
  TTextProject second;
  WriteBytes(second / "file", std::string("x"));
  const auto before = Snapshot(second.Root());
  const TOutcome refused =
      RunOrvconv({"--source", second.Source(), "--lang", second.Lang(), "--backup", second / "file/b"});
  EXPECT_EQ(refused.Status, 1);
  // The message names the backup directory that could not be made, not a file within it.
  EXPECT_EQ(refused.Err, "Cannot create file " + (second / "file/b") + ".\n");
  EXPECT_EQ(Snapshot(second.Root()), before);
}

}  // namespace
}  // namespace orv

#endif  // !_WIN32
