// Every failure a run can meet reaches the user with the file it concerns
// named and, where the system gave one, the system's reason; the command
// line prints the text of the window's error box after "orvconv: ".

// POSIX only (tests/programs/CMakeLists.txt): the failures are made with chmod,
// mkfifo, symbolic links and an unprivileged user, and the reasons are those
// of strerror.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "run/conversion_run.h"
#include "run/error_text.h"
#include "formstream/form_stream.h"
#include "base/errors.h"
#include "faulty_disk.h"
#include "os/files.h"
#include "project.h"

namespace orv {
namespace {

namespace fs = std::filesystem;
using test::AsString;
using test::DataPath;
using test::ReadBytes;
using test::Snapshot;
using test::TProject;
using test::TSnapshot;
using test::WriteBytes;

// The project of every case: two form files with bindings and an old
// language file; a case spoils it with a file named Zz.
class TCaseProject : public TProject {
 public:
  TCaseProject() {
    AddForm("forms/Form1.dfm", "Form1.dfm");
    AddForm("forms/Form2.dfm", "Form2.dfm");
    AddLang("lang/Example.lng", "Example.lng");
  }
  // Opens the project to the user the run works as (uid 65534 when the
  // tests run as root, since root passes every permission check).
  void ShareWithRunUser() const {
    OpenToEveryone();
    if (::geteuid() != 0) return;
    for (const auto& entry : fs::recursive_directory_iterator(Root()))
      if (::lchown(entry.path().c_str(), 65534, 65534) != 0) ADD_FAILURE() << "chown " << entry.path();
  }
};

// A form text with a LangProps collection whose second item holds Extra
// after its identifier number Ident.
std::string FormTextWithItem(const std::string& ident, const std::string& extra) {
  return "object Zz: TForm\r\n"
         "  LangProps = <\r\n"
         "    item\r\n"
         "      Name = 'Button1.Caption'\r\n"
         "      ID = " +
         ident + "\r\n" + extra +
         "    end>\r\n"
         "end\r\n";
}

struct TFailureCase {
  const char* Name;
  // Puts the failure into the project, as root, before it is shared.
  std::function<void(const TCaseProject&)> Spoil{};
  // Takes rights away, or adds what cannot be shared, once the project is
  // shared; may be empty.
  std::function<void(const TCaseProject&)> Restrict{};
  // Faults of the disk, switched on for the run alone; may be empty.
  std::function<void(const TCaseProject&, test::TDiskFaults&)> Faults{};
  // The message: "{src}", "{lang}" and "{root}" stand for the directories.
  std::string Message;
  bool CheckMeetsIt = false;  // the dry run stops with it too
  // Whether the run is made with a backup directory, {root}/notes.txt/backup:
  // one below a file.
  bool Backup = false;
  // A file of the project that the case itself changes, as another program
  // would; the rest must stay as it was.
  std::string Changes{};
};

std::string Expand(std::string text, const TProject& project) {
  for (const auto& [mark, path] : {std::pair{"{src}", project.Source()}, std::pair{"{lang}", project.Lang()},
                                   std::pair{"{root}", project.Root()}}) {
    for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + path.size()))
      text.replace(at, std::string_view(mark).size(), path);
  }
  return text;
}

// The message of a run (Dry: the check) over Project: the exception's, for
// the window, or what the command line printed on standard error.
std::string RunInProcess(const TFailureCase& c, const TCaseProject& project, bool dry) {
  TConversionRun run;
  if (c.Backup) run.SetBackupDir(project / "notes.txt/backup");
  try {
    if (dry)
      run.Check(project.Source(), project.Lang());
    else
      run.Run(project.Source(), project.Lang(), nullptr);
  } catch (const std::exception& e) {
    // What the window shows: ShowRunError's text.
    return ErrorMessageText(e.what());
  }
  return "<no failure>";
}

std::string RunCommand(const TFailureCase& c, const TCaseProject& project, bool dry) {
  std::vector<std::string> args = {"--source", project.Source(), "--lang", project.Lang()};
  if (dry) args.push_back("--dry-run");
  if (c.Backup) args.insert(args.end(), {"--backup-dir", project / "notes.txt/backup"});
  TConversionRun run;
  std::istringstream in;
  std::ostringstream out, err;
  const int status = RunCommandLine(args, run, in, out, err);
  return status == kExitRunFailed && out.str().empty() ? err.str() : "<status " + std::to_string(status) + ">";
}

TEST(FailureMessagesTest, NameTheFileAndTheReasonAlikeInTheWindowAndOnTheCommandLine) {
  const std::string example = AsString(ReadBytes(DataPath("lang/Example.lng")));
  const TFailureCase cases[] = {
      // Form files.
      {.Name = "binary form stream damaged",
       .Spoil = [](const TCaseProject& p) { p.AddForm("forms-extra/BadValue.dfm", "Zz.dfm"); },
       .Message = "{src}/Zz.dfm: Invalid stream format: unknown value type 99 at offset 24",
       .CheckMeetsIt = true},
      {.Name = "binary form cut short",
       .Spoil = [](const TCaseProject& p) { p.AddForm("forms-extra/Truncated.dfm", "Zz.dfm"); },
       .Message = "{src}/Zz.dfm: Invalid stream format: the stream ends inside a string (5 bytes needed, 1 left) at "
                  "offset 30",
       .CheckMeetsIt = true},
      {.Name = "neither a binary form nor a form text",
       .Spoil = [](const TCaseProject& p) { WriteBytes(p.Source() + "/Zz.dfm", std::string("objects Zz: TForm\r\n")); },
       .Message = "{src}/Zz.dfm: Invalid stream format",
       .CheckMeetsIt = true},
      {.Name = "form text with a syntax error",
       .Spoil =
           [](const TCaseProject& p) {
             WriteBytes(p.Source() + "/Zz.dfm", std::string("object Zz: TForm\r\n  Caption = 'open\r\nend\r\n"));
           },
       .Message = "{src}/Zz.dfm:2:18: Syntax error: unterminated string",
       .CheckMeetsIt = true},
      {.Name = "bad LangProps item in a form text",
       .Spoil = [](const TCaseProject& p) { WriteBytes(p.Source() + "/Zz.dfm", FormTextWithItem("abc", "")); },
       .Message = "{src}/Zz.dfm:5:12: 'abc' is not a valid integer value",
       .CheckMeetsIt = true},
      {.Name = "bad LangProps item in a binary form",
       .Spoil =
           [](const TCaseProject& p) {
             WriteBytes(p.Source() + "/Zz.dfm", TextToFormFile(FormTextWithItem("12", "      Extra = 1\r\n")));
           },
       .Message = "{src}/Zz.dfm: Not a right Collecltion object",
       .CheckMeetsIt = true},
      {.Name = "read-only form file",
       .Spoil = [](const TCaseProject& p) { p.AddForm("forms/Form3.dfm", "Zz.dfm"); },
       .Restrict = [](const TCaseProject& p) { ::chmod((p.Source() + "/Zz.dfm").c_str(), 0444); },
       .Message = "Cannot create file {src}/Zz.dfm: it is read-only",
       .CheckMeetsIt = true},
      {.Name = "FIFO named like a form file",
       .Spoil = [](const TCaseProject& p) { ::mkfifo((p.Source() + "/Zz.dfm").c_str(), 0666); },
       .Message = "Cannot open file {src}/Zz.dfm: it is not a regular file",
       .CheckMeetsIt = true},
      {.Name = "directory named like a form file",
       .Spoil = [](const TCaseProject& p) { fs::create_directory(p.Source() + "/Zz.dfm"); },
       .Message = "Cannot open file {src}/Zz.dfm: it is a directory",
       .CheckMeetsIt = true},
      {.Name = "missing source directory",
       .Spoil = [](const TCaseProject& p) { fs::remove_all(p.Source()); },
       .Message = "The source directory {src} does not exist",
       .CheckMeetsIt = true},
      // Language files.
      {.Name = "damaged language file",
       .Spoil = [&](const TCaseProject& p) { WriteBytes(p.Lang() + "/Zz.lng", example.substr(0, example.size() - 3)); },
       .Message = "The string pool of {lang}/Zz.lng ends without the zero byte of the text of entry 2 (identifier "
                  "5), which begins at offset 6",
       .CheckMeetsIt = true},
      {.Name = "read-only language file",
       .Spoil = [](const TCaseProject& p) { p.AddLang("lang/Order.lng", "Zz.lng"); },
       .Restrict = [](const TCaseProject& p) { ::chmod((p.Lang() + "/Zz.lng").c_str(), 0444); },
       .Message = "Cannot create file {lang}/Zz.lng: it is read-only",
       .CheckMeetsIt = true},
      {.Name = "FIFO named like a language file",
       .Spoil = [](const TCaseProject& p) { ::mkfifo((p.Lang() + "/Zz.lng").c_str(), 0666); },
       .Message = "Cannot create file {lang}/Zz.lng: it is not a regular file",
       .CheckMeetsIt = true},
      {.Name = "directory named like a language file",
       .Spoil = [](const TCaseProject& p) { fs::create_directory(p.Lang() + "/Zz.lng"); },
       .Message = "Cannot create file {lang}/Zz.lng: it is a directory",
       .CheckMeetsIt = true},
      {.Name = "link to a language file that does not exist",
       .Restrict = [](const TCaseProject& p) { fs::create_symlink(p / "Gone.lng", p.Lang() + "/Zz.lng"); },
       .Message = "Cannot open file {lang}/Zz.lng: it is a link to {root}/Gone.lng, which does not exist",
       .CheckMeetsIt = true},
      {.Name = "language directory that cannot be listed",
       .Restrict = [](const TCaseProject& p) { ::chmod(p.Lang().c_str(), 0333); },
       .Message = "Cannot list the language directory {lang}: Permission denied",
       .CheckMeetsIt = true},
      // Writing.
      {.Name = "full disk",
       .Faults = [](const TCaseProject&, test::TDiskFaults& faults) { faults.FailWriteAfter = 100; },
       .Message = "Stream write error: {src}/Form1.dfm: No space left on device"},  // the first file staged
      {.Name = "file changed since the run read it",
       .Faults =
           [](const TCaseProject& p, test::TDiskFaults& faults) {
             faults.BeforeReplace = [file = p.Source() + "/Form2.dfm"](const std::string& name) {
               if (name == file) WriteBytes(file, std::string("changed"));
             };
           },
       .Message = "{src}/Form2.dfm has changed since it was read; nothing was written",
       .Changes = "src/Form2.dfm"},
      {.Name = "rename refused by the file system",
       .Faults = [](const TCaseProject&, test::TDiskFaults& faults) { faults.FailRenameAfter = 0; },
       .Message = "Cannot create file {lang}/Example.lng: Input/output error"},
      {.Name = "backup directory below a file",
       .Spoil = [](const TCaseProject& p) { WriteBytes(p / "notes.txt", std::string("x")); },
       .Message = "Cannot create file {root}/notes.txt/backup: Not a directory",
       .Backup = true},
      {.Name = "file held by another run",
       .Faults =
           [](const TCaseProject& p, test::TDiskFaults& faults) {
             // Locked here as another run's process locks it; each
             // project's in turn.
             static int held = -1;
             if (held >= 0) ::close(held);
             held = ::open(p.Lang().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
             if (::flock(held, LOCK_EX | LOCK_NB) != 0) ADD_FAILURE() << "no lock";
             faults.HoldWait = std::chrono::milliseconds(50);
           },
       .Message = "Cannot create file {lang}/Example.lng: another run of the convertor holds it",
       .CheckMeetsIt = true},
  };
  for (const TFailureCase& c : cases) {
    for (const bool dry : {false, true}) {
      if (dry && !c.CheckMeetsIt) continue;
      SCOPED_TRACE(std::string(c.Name) + (dry ? ", dry run" : ""));
      // One project for the window's run, one for the command line's: a
      // fault may change the project.
      const TCaseProject window, command;
      for (const TCaseProject* project : {&window, &command}) {
        if (c.Spoil) c.Spoil(*project);
        project->ShareWithRunUser();
        if (c.Restrict) c.Restrict(*project);
      }
      const TSnapshot before = Snapshot(window.Root());
      const test::TTempDir results;
      const int status = test::RunUnprivileged([&] {
        test::TFaultyDisk disk;
        if (c.Faults) c.Faults(window, disk.Faults());
        WriteBytes(results / "window", RunInProcess(c, window, dry));
        disk.Faults() = {};
        if (c.Faults) c.Faults(command, disk.Faults());
        WriteBytes(results / "command", RunCommand(c, command, dry));
        return 0;
      });
      ASSERT_EQ(status, 0);
      const std::string box = AsString(ReadBytes(results / "window"));
      EXPECT_EQ(box, ErrorMessageText(Expand(c.Message, window)));
      // The command line's words are the box's, for its own project.
      std::string line = "orvconv: " + box + "\n";
      for (size_t at = line.find(window.Root()); at != std::string::npos; at = line.find(window.Root(), at))
        line.replace(at, window.Root().size(), command.Root());
      EXPECT_EQ(AsString(ReadBytes(results / "command")), line);

      for (const TCaseProject* project : {&window, &command}) ::chmod(project->Lang().c_str(), 0777);
      TSnapshot after = Snapshot(window.Root());
      after.erase(c.Changes);
      TSnapshot unchanged = before;
      unchanged.erase(c.Changes);
      EXPECT_EQ(after, unchanged) << "a file was written";
    }
  }
}

}  // namespace
}  // namespace orv
