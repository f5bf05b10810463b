// The command line program itself, run as a user runs it, through the shell:
// a run over a project with its report, backups and exit statuses, the dump
// of every layout of language file, and form files to text and back.
// POSIX only (tests/programs/CMakeLists.txt): the Windows build runs orvconv.exe
// under Wine from ctest instead (cmake/orvconv-wine-test.cmake).

#include <dirent.h>
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "cli/lang_dump.h"
#include "formstream/form_stream.h"
#include "json_reader.h"
#include "langfile/lang_file.h"
#include "winlocale/code_page.h"
#include "os/files.h"
#include "project.h"
#include "run_program.h"

namespace orv {
namespace {

namespace fs = std::filesystem;
using test::AsBytes;
using test::AsString;
using test::DataPath;
using test::ReadBytes;
using test::RunOrvconv;
using test::Snapshot;
using test::TOutcome;
using test::TProject;
using test::TSnapshot;
using test::TTempDir;
using test::TTextProject;
using test::WriteBytes;

// The three runs share one project and their order matters. The dry run must leave the form as the
// fixture has it, so that the real run starts from untouched files, and the third run must find
// what the second one wrote.
TEST(OrvconvTest, ConvertsAProjectAndReportsEachFile) {
  TProject project;
  project.AddForm("forms/Form1.dfm", "Form1.dfm");
  project.AddLang("lang/Example.lng", "Example.lng");
  const std::vector<std::string> args = {"--source", project.Source(), "--lang", project.Lang()};

  // The output of the dry run is compared whole, not searched for parts, so a changed word, order
  // or count in the report fails here.
  TOutcome dry = RunOrvconv({"--source", project.Source(), "--lang", project.Lang(), "--dry-run"});
  EXPECT_EQ(dry.Status, 0) << dry.Err;
  // The fixture's identifiers lie beyond those Example.lng has texts for.
  const std::string form = project.Source() + "/Form1.dfm: Form1.";
  const std::string noText = " has no text in " + project.Lang() + "/Example.lng\n";
  // Warnings are counted by binding, not by identifier: the five bindings carry the identifiers
  // 23, 26, 29, 32 and 32, and the shared 32 is still reported twice, which gives "5 warnings".
  EXPECT_EQ(dry.Out,
            "form file " + project.Source() + "/Form1.dfm: 5 bindings\n" + "language file " + project.Lang() +
                "/Example.lng: to be converted\n" + "Identifier without text: 5 warnings\n" + "  " + form +
                "zLangHolder13.Text: identifier 23" + noText + "  " + form + "zLangHolder13.Caption: identifier 26" +
                noText + "  " + form + "zLangHolder13.Title.Caption: identifier 29" + noText + "  " + form +
                "zLangHolder13.Items.Strings: identifier 32" + noText + "  " + form + "Text: identifier 32" + noText +
                "Dry run, nothing written: 1 form file read (1 to rewrite, 0 to leave as they are), 5 "
                "bindings collected, 1 language file to convert, 0 language files to leave alone, 5 "
                "warnings\n");
  EXPECT_TRUE(ReadBytes(project / "src/Form1.dfm") == ReadBytes(DataPath("forms/Form1.dfm")));

  TOutcome run = RunOrvconv(args);
  EXPECT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(run.Err, "");
  // Only the closing summary is looked for here. Its counts must agree with those of the dry run:
  // 1 form to rewrite has become 1 rewritten, and 1 language file to convert 1 converted.
  EXPECT_NE(run.Out.find("Converting complete: 1 form file read (1 rewritten, 0 left as they were), 5 bindings "
                         "collected, 1 language file converted"),
            std::string::npos)
      << run.Out;
  EXPECT_TRUE(ReadBytes(project / "src/Form1.dfm") == ReadBytes(DataPath("forms/Form1.expected.dfm")));

  // The same arguments meet the language file as the run before left it. It must now be left
  // alone, with the reason in the parentheses, so that converting a project twice does no harm.
  TOutcome again = RunOrvconv(args);
  EXPECT_EQ(again.Status, 0) << again.Err;
  EXPECT_NE(again.Out.find("/Example.lng: left alone ("), std::string::npos) << again.Out;
}

// The header carries the locale of the machine the run is made on.
TEST(OrvconvTest, GermanLocaleWritesGermanNamesInCodePage1252) {
  TProject project;
  project.AddForm("forms/Form1.dfm", "Form1.dfm");
  for (const char* name : {"Example.lng", "Order.lng", "Mixed.lng"}) project.AddLang(std::string("lang/") + name, name);

  // The second argument goes before the program on the shell's command line. LC_ALL and the single
  // LC_ categories take precedence over LANG, so they are unset first; otherwise the settings of
  // the machine running the tests could win over de_DE.
  TOutcome run = RunOrvconv({"--source", project.Source(), "--lang", project.Lang()},
                            "env -u LC_ALL -u LC_TIME -u LC_CTYPE -u LC_NUMERIC -u LC_MONETARY LANG=de_DE.UTF-8");
  ASSERT_EQ(run.Status, 0) << run.Err;
  for (const char* name : {"Example.lng", "Order.lng", "Mixed.lng"}) {
    SCOPED_TRACE(name);
    // The header is read back from the file on disk, so these checks cover what the run wrote and
    // not only what it computed.
    TzLangFile file(project / (std::string("lang/") + name));
    const TzLangHeader& header = file.Header();
    EXPECT_EQ(header.LongMonthNames[0], "Januar");
    EXPECT_EQ(header.LongMonthNames[2], "M\xE4rz");  // ä as the single byte of code page 1252
    EXPECT_EQ(header.LongDayNames[0], "Sonntag");
    EXPECT_EQ(header.DecimalSep, ',');
    EXPECT_EQ(header.ThousandSep, '.');
    EXPECT_EQ(header.ShortDateFmt, "dd.MM.yyyy");
    EXPECT_EQ(header.ShortTimeFmt, "hh:mm");  // 24-hour clock with leading zeros
  }
}

// 0 stands for success, 1 for a run that was refused or failed and 2 for a command line that
// cannot be used. The first case has a form but is given no language file, which is a failure of
// the run and not of its arguments.
TEST(OrvconvTest, ExitStatuses) {
  TProject project;
  project.AddForm("forms/Form1.dfm", "Form1.dfm");

  TOutcome refused = RunOrvconv({"--source", project.Source(), "--lang", project.Lang()});
  EXPECT_EQ(refused.Status, 1);
  EXPECT_EQ(refused.Out, "");
  // A refusal reads as a whole sentence: the full stop and the newline close it.
  EXPECT_TRUE(refused.Err.ends_with(".\n")) << refused.Err;
  EXPECT_TRUE(ReadBytes(project / "src/Form1.dfm") == ReadBytes(DataPath("forms/Form1.dfm")));

  // Without --lang the command line is incomplete, so the status is 2 although the source
  // directory itself is good.
  EXPECT_EQ(RunOrvconv({"--source", project.Source()}).Status, 2);
  EXPECT_EQ(RunOrvconv({"--bogus"}).Status, 2);
  TOutcome version = RunOrvconv({"--version"});
  EXPECT_EQ(version.Status, 0);
  // rfind with position 0 can match only at the very start, so this asks whether the output begins
  // with the version line; more lines may follow it.
  EXPECT_EQ(version.Out.rfind(std::string("orvconv (ORV convertor) ") + ORV_VERSION + "\n", 0), 0u) << version.Out;
  EXPECT_EQ(RunOrvconv({"--help"}).Status, 0);
}

// A mistyped --source or --lang stops a run and a dry run alike, with
// nothing written.
TEST(OrvconvTest, RefusesDirectoriesItCannotSearch) {
  TProject project;
  project.AddForm("forms/Form1.dfm", "Form1.dfm");
  project.AddLang("lang/Example.lng", "Example.lng");
  WriteBytes(project / "notes.txt", std::string("x"));
  // Taken once, after notes.txt is in place, and compared once at the end: the four cases with two
  // runs each, eight runs in all, must together leave the tree as it is here.
  const TSnapshot before = Snapshot(project.Root());
  // In each case just one of the two directories is bad and the other is good, so the message
  // shows which option the program objected to.
  struct Case {
    const char* name;
    std::string source, lang, message;
  } cases[] = {
      {"missing source", project / "missing", project.Lang(),
       "The source directory " + (project / "missing") + " does not exist"},
      {"source is a file", project / "notes.txt", project.Lang(),
       "The source directory " + (project / "notes.txt") + " is not a directory"},
      {"missing language directory", project.Source(), project / "missing",
       "The language directory " + (project / "missing") + " does not exist"},
      {"language directory is a file", project.Source(), project / "notes.txt",
       "The language directory " + (project / "notes.txt") + " is not a directory"},
  };
  for (const Case& c : cases) {
    for (const bool dryRun : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (dryRun ? ", dry run" : ""));
      std::vector<std::string> args = {"--source", c.source, "--lang", c.lang};
      if (dryRun) args.push_back("--dry-run");
      const TOutcome outcome = RunOrvconv(args);
      EXPECT_EQ(outcome.Status, 1);
      // The refusal comes before anything is reported: no form file is listed even where the
      // source directory is good and only the language directory is wrong.
      EXPECT_EQ(outcome.Out, "");
      EXPECT_NE(outcome.Err.find(c.message), std::string::npos) << outcome.Err;
    }
  }
  EXPECT_EQ(Snapshot(project.Root()), before);
}

// A FIFO named like a form or a language file is refused at once by every
// command that would read it; waiting for a writer, the program would hang.
TEST(OrvconvTest, RefusesAFifoWithoutWaiting) {
  TProject project;
  project.AddForm("forms/Form1.dfm", "Form1.dfm");
  project.AddLang("lang/Example.lng", "Example.lng");
  const std::string form = project.Source() + "/Pipe.dfm";
  const std::string lang = project.Lang() + "/Pipe.lng";
  // The wording depends on what the command wants of the file. A run, which would replace the
  // language file, says that it cannot create it, while dump, which only reads, says that it
  // cannot open the same path.
  struct Case {
    const char* name;
    std::string fifo;
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {"form file, dry run",
       form,
       {"--source", project.Source(), "--lang", project.Lang(), "--dry-run"},
       "Cannot open file " + form + ": it is not a regular file"},
      {"form file, run",
       form,
       {"--source", project.Source(), "--lang", project.Lang()},
       "Cannot open file " + form + ": it is not a regular file"},
      {"language file, run",
       lang,
       {"--source", project.Source(), "--lang", project.Lang()},
       "Cannot create file " + lang + ": it is not a regular file"},
      {"dump", lang, {"dump", lang}, "Cannot open file " + lang + ": it is not a regular file"},
      {"form2text",
       form,
       {"form2text", form, project / "out.txt"},
       "Cannot open file " + form + ": it is not a regular file"},
      {"text2form",
       form,
       {"text2form", form, project / "out.dfm"},
       "Cannot open file " + form + ": it is not a regular file"},
  };
  // Opening a FIFO for reading blocks until something opens it for writing, and nothing here does.
  // The limit of ten seconds is there so that a command that waits fails its case and does not
  // hold up the whole test program.
  test::TStreams limited;
  limited.Seconds = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The FIFO is made for one case at a time and before the snapshot, so that the snapshot taken
    // after the command must still contain it.
    ASSERT_EQ(::mkfifo(c.fifo.c_str(), 0666), 0);
    const TSnapshot before = Snapshot(project.Root());
    const TOutcome outcome = RunOrvconv(c.args, "", limited);
    EXPECT_EQ(outcome.Status, 1);
    EXPECT_EQ(outcome.Err, "orvconv: " + c.message + ".\n");
    EXPECT_EQ(Snapshot(project.Root()), before);
    // Cases share the two paths, so a FIFO left here would make the next mkfifo fail. A form FIFO
    // left over would also stop the run of the language file case with the wrong message.
    fs::remove(c.fifo);
  }
}

// Two runs at once: a file that another run holds is waited for a moment;
// held longer, the run stops with a message that says so and writes
// nothing. Two real runs over one language directory each finish, or stop
// with nothing lost, and the one that stopped finishes when run again: the
// language files then hold the bindings of both, as two runs one after the
// other give them.
TEST(OrvconvTest, RunsAtOnceKeepOutOfEachOther) {
  // Sources and language directory may come from different projects; that is how two projects are
  // made to meet in one language directory below.
  const auto runArgs = [](const TProject& sources, const TProject& langs) {
    return std::vector<std::string>{"--source", sources.Source(), "--lang", langs.Lang()};
  };
  {
    TProject project;
    project.AddForm("forms/Form1.dfm", "Form1.dfm");
    project.AddLang("lang/Example.lng", "Example.lng");
    const std::string lang = project.Lang() + "/Example.lng";
    // Held by the test itself through the whole first run, so that run's waiting time must run out
    // and its outcome does not depend on timing.
    THeldFile held(lang);
    const TSnapshot before = Snapshot(project.Root());
    const TOutcome stopped = RunOrvconv(runArgs(project, project));
    EXPECT_EQ(stopped.Status, 1);
    EXPECT_EQ(stopped.Err, "orvconv: Cannot create file " + lang + ": another run of the convertor holds it.\n");
    EXPECT_EQ(Snapshot(project.Root()), before);

    // Lets go after 300 ms by putting an empty holder in place of the one with the file, while the
    // run below is starting or waiting. Should that run reach the file only later, it finds it
    // free and the test still passes.
    std::thread letGo([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      held = THeldFile();
    });
    const TOutcome waited = RunOrvconv(runArgs(project, project));
    // The thread changes held through a reference, so it must have ended before the block does.
    letGo.join();
    EXPECT_EQ(waited.Status, 0) << waited.Err;
  }

  // The projects A and B share one language directory, that of A.
  struct TPair {
    TProject A, B;
    // A alone has language files. B brings only forms, other ones than A, so that the bindings of
    // both can be told apart in the shared files.
    TPair() {
      A.AddForm("forms/Form1.dfm", "Form1.dfm");
      A.AddLang("lang/Example.lng", "Example.lng");
      A.AddLang("lang/Mixed.lng", "Mixed.lng");
      B.AddForm("forms/Form2.dfm", "Form2.dfm");
      B.AddForm("forms/Form3.dfm", "Form3.dfm");
    }
  };
  // The reference results, one for each order of the two runs. Both are kept because runs made at
  // once may get to the language files in either order, and either result is right.
  TPair aThenB, bThenA;
  for (TPair* pair : {&aThenB, &bThenA}) {
    const bool aFirst = pair == &aThenB;
    ASSERT_EQ(RunOrvconv(runArgs(aFirst ? pair->A : pair->B, pair->A)).Status, 0);
    ASSERT_EQ(RunOrvconv(runArgs(aFirst ? pair->B : pair->A, pair->A)).Status, 0);
  }
  // Which run gets ahead is up to the system, so the race is repeated, each round with a fresh
  // pair that no earlier round has converted.
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    TPair pair;
    TOutcome outcomeA;
    std::thread runA([&] { outcomeA = RunOrvconv(runArgs(pair.A, pair.A)); });
    // One run goes on in the thread and this one in the test's own. outcomeA is written by the
    // thread and may be read only after the join.
    TOutcome outcomeB = RunOrvconv(runArgs(pair.B, pair.A));
    runA.join();
    for (auto [outcome, sources] : {std::pair{&outcomeA, &pair.A}, std::pair{&outcomeB, &pair.B}}) {
      if (outcome->Status == 0) continue;
      EXPECT_EQ(outcome->Status, 1);
      EXPECT_THAT(outcome->Err, testing::HasSubstr("another run of the convertor holds it")) << outcome->Err;
      // Both runs have ended by now, so nothing holds the files any more and a run that was
      // stopped must get through at the second try.
      EXPECT_EQ(RunOrvconv(runArgs(*sources, pair.A)).Status, 0);
    }
    // The snapshot of A takes in its form and the shared language files. It can be compared with
    // that of another project because a snapshot names its entries relative to the root, as in
    // src/Form1.dfm.
    const TSnapshot both = Snapshot(pair.A.Root()), formsB = Snapshot(pair.B.Root());
    EXPECT_TRUE(both == Snapshot(aThenB.A.Root()) || both == Snapshot(bThenA.A.Root()));
    // The forms of B come out alike whichever run was first, so one reference is enough for them,
    // unlike for the language files.
    EXPECT_EQ(formsB, Snapshot(aThenB.B.Root()));
  }
}

// Opening a dangling link with leave to create makes the file it points to, so a check that tried
// whether it may write could leave a new file outside the project. The dry run must stop at the
// link and name both its ends.
TEST(OrvconvTest, DryRunCreatesNoDanglingLinksTarget) {
  TProject project;
  project.AddForm("forms/Form1.dfm", "Form1.dfm");
  project.AddLang("lang/Example.lng", "Example.lng");
  // The target lies in a directory of its own that starts out empty, so a file created through the
  // link would show in its listing; the snapshot of the project would not reveal it.
  const TTempDir elsewhere;
  fs::create_symlink(elsewhere / "Ghost.target", project.Lang() + "/Ghost.lng");
  const TSnapshot before = Snapshot(project.Root());
  const TOutcome dry = RunOrvconv({"--source", project.Source(), "--lang", project.Lang(), "--dry-run"});
  EXPECT_EQ(dry.Status, 1);
  EXPECT_EQ(dry.Err, "orvconv: Cannot open file " + project.Lang() + "/Ghost.lng: it is a link to " +
                         (elsewhere / "Ghost.target") + ", which does not exist.\n");
  EXPECT_EQ(elsewhere.Entries(), std::vector<std::string>{});
  EXPECT_EQ(Snapshot(project.Root()), before);
}

// Removes the entry Name of the directory open as Parent, and all it holds,
// directory by directory: a tree deeper than a path can name.
void RemoveTreeAt(int parent, const char* name) {
  // O_DIRECTORY makes the call fail for a file and O_NOFOLLOW for a symbolic link. Both then go to
  // the plain unlinkat below, so a link is removed itself and what it points to is never entered.
  const int fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    ::unlinkat(parent, name, 0);
    return;
  }
  // The stream takes over fd, which stays usable for the calls below until closedir closes it
  // along with the stream.
  DIR* dir = ::fdopendir(fd);
  // The names are copied out before anything is removed: the entry readdir returns may be
  // overwritten by the next call, and it is unspecified how a listing behaves while its directory
  // changes.
  std::vector<std::string> entries;
  while (const dirent* entry = dir ? ::readdir(dir) : nullptr) {
    if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..") entries.push_back(entry->d_name);
  }
  // Each step names just one entry relative to the open directory, so the length of the whole path
  // never counts. In exchange one descriptor stays open for each level of depth.
  for (const std::string& entry : entries) RemoveTreeAt(fd, entry.c_str());
  // The directory is empty by now, as AT_REMOVEDIR needs it to be, and is removed through its
  // parent.
  if (dir) ::closedir(dir);
  ::unlinkat(parent, name, AT_REMOVEDIR);
}

// A form deeper than the longest path the system takes whole (4,095 bytes)
// is found, read and replaced like any other: every step goes directory by
// directory. Nothing is left beside it.
TEST(OrvconvTest, ConvertsAFormAtAPathLongerThanTheSystemTakes) {
  TProject project;
  project.AddLang("lang/Example.lng", "Example.lng");
  const TBytes form = ReadBytes(DataPath("forms/Form2.dfm"));
  const TBytes expected = ReadBytes(DataPath("forms/Form2.expected.dfm"));
  const TBytes lang = ReadBytes(project.Lang() + "/Example.lng");
  // 24 directories of 200 letters each below the source directory.
  std::string deep = project.Source();
  // Only the innermost directory stays open. From here on the test reaches the form through this
  // descriptor, since the full path is too long for open.
  int dir = ::open(project.Source().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  for (int level = 0; level < 24 && dir >= 0; ++level) {
    const std::string name(200, static_cast<char>('a' + level));
    // A level that cannot be made or opened gives -1, which ends the loop and is caught by the
    // assertion after it. The names run from 200 times 'a' to 200 times 'x', each well within the
    // 255 bytes Linux file systems commonly allow for one name.
    const int inner =
        ::mkdirat(dir, name.c_str(), 0777) == 0 ? ::openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY) : -1;
    ::close(dir);
    dir = inner;
    deep += "/" + name;
  }
  ASSERT_GE(dir, 0);
  {
    const int fd = ::openat(dir, "Deep.dfm", O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, form.data(), form.size()), static_cast<ssize_t>(form.size()));
    ::close(fd);
  }
  deep += "/Deep.dfm";
  // Makes sure that the path is as long as the test needs: 24 levels of 201 bytes with their
  // slashes are 4,824, and "/Deep.dfm" adds 9 to make 4,833, before the source directory itself is
  // counted.
  ASSERT_GT(deep.size(), 4095u);

  // The form lies below the source directory and not in it, so without -r it would not be searched
  // for.
  const TOutcome outcome = RunOrvconv({"--source", project.Source(), "--lang", project.Lang(), "-r"});
  EXPECT_EQ(outcome.Status, 0) << outcome.Err;
  EXPECT_NE(outcome.Out.find("form file " + deep + ": "), std::string::npos) << outcome.Out;
  // One byte more than expected, so that a file with something left over at its end reads longer
  // than it should and fails the comparison; a buffer of the exact size would hide the rest.
  TBytes now(expected.size() + 1);
  // Opened again by name: the run replaces the file, and a descriptor kept from before would still
  // show the old bytes.
  const int fd = ::openat(dir, "Deep.dfm", O_RDONLY | O_CLOEXEC);
  // A failed read returns -1, which is raised to 0 here; the buffer is then empty and the
  // comparison fails instead of resize being asked for a huge size.
  now.resize(static_cast<size_t>(std::max<ssize_t>(::read(fd, now.data(), now.size()), 0)));
  ::close(fd);
  EXPECT_TRUE(now == expected);
  // The bindings of the deep form have reached the language file, so the form was read and not
  // merely rewritten.
  EXPECT_FALSE(ReadBytes(project.Lang() + "/Example.lng") == lang);
  std::vector<std::string> beside;
  // closedir closes the descriptor it was given, so the listing works on a duplicate and dir stays
  // open for its own close below.
  if (DIR* listing = ::fdopendir(::dup(dir))) {
    while (const dirent* entry = ::readdir(listing)) beside.push_back(entry->d_name);
    ::closedir(listing);
  }
  // readdir gives entries in no fixed order. Sorted, a temporary file left by the run would stand
  // out as a fourth name.
  std::sort(beside.begin(), beside.end());
  EXPECT_EQ(beside, (std::vector<std::string>{".", "..", "Deep.dfm"}));
  ::close(dir);
  // The tree is taken down here, step by step from its first level, because its lower levels
  // cannot be reached by one path.
  const int src = ::open(project.Source().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  RemoveTreeAt(src, std::string(200, 'a').c_str());
  ::close(src);
}

// Both runs are dry, so the second sees the same files as the first and the only difference
// between them is -r. The form in more/Sub must be missing from the first report and present in
// the second.
TEST(OrvconvTest, SeveralSourceFoldersAndRecursion) {
  TProject project;
  project.AddForm("forms/Form1.dfm", "Form1.dfm");
  project.AddLang("lang/Example.lng", "Example.lng");
  fs::create_directories(project / "more/Sub");
  fs::copy_file(DataPath("forms/Form2.dfm"), project / "more/Sub/Form2.dfm");
  // The slash binds tighter than the plus signs, so project / "more" is first made into a path and
  // then joined with the text around it.
  const std::string formLines = "form file " + project.Source() + "/Form1.dfm: 5 bindings\n" + "form file " +
                                project / "more" + "/Sub/Form2.dfm: ";
  const TOutcome flat =
      RunOrvconv({"--source", project.Source(), "--source", project / "more", "--lang", project.Lang(), "-n"});
  EXPECT_EQ(flat.Status, 0) << flat.Err;
  EXPECT_EQ(flat.Out.find("Sub/Form2.dfm"), std::string::npos) << flat.Out;
  const TOutcome deep = RunOrvconv(
      {"--source", project.Source(), "--source", project / "more", "-r", "--lang", project.Lang(), "--dry-run"});
  EXPECT_EQ(deep.Status, 0) << deep.Err;
  // The report must begin with these lines: the forms come in the order in which their --source
  // options were given, Form1 from the first and Form2 from the second.
  EXPECT_EQ(deep.Out.rfind(formLines, 0), 0u) << deep.Out;
}

// --json gives what the lines tell, as one JSON object a program can read:
// every file with its bindings, what happens to it and why, and the
// backups; the dump of a converted file shows the bindings arrived.
TEST(OrvconvTest, JsonOfARunADryRunAndADump) {
  TProject project;
  project.AddForm("forms/Form1.dfm", "Form1.dfm");
  // This form has no bindings, so it stands for the forms that are read but left as they are.
  project.AddForm("forms/Form12.dfm", "Form12.dfm");
  project.AddLang("lang/Example.lng", "Example.lng");
  project.AddLang("lang/German150.lng", "German150.lng");
  project.AddLang("lang/German200.lng", "German200.lng");
  const TBindingList bindings = test::ReadBindings(DataPath("forms/Form1.bindings.tsv"));
  const std::string backup = project / "backup";
  using TKind = test::TJsonValue::TKind;
  // Left by a run that was killed: the run removes it, the dry run does not.
  const std::string left = project.Lang() + "/.Example.lng.orv-a1B2c3";
  WriteBytes(left, std::string("part of a file"));

  // The dry run has to come first: it must leave both the project and the stray temporary file as
  // they are for the real run. Apart from the backups and the temporaries removed, both are held
  // to the same report.
  for (const bool dry : {true, false}) {
    SCOPED_TRACE(dry ? "dry run" : "run");
    std::vector<std::string> args = {"--source", project.Source(), "--lang", project.Lang(),
                                     "--json",   "--backup-dir",   backup};
    if (dry) args.push_back("-n");
    const TOutcome outcome = RunOrvconv(args);
    ASSERT_EQ(outcome.Status, 0) << outcome.Err;
    const test::TJsonValue report = test::ParseJson(outcome.Out);
    EXPECT_EQ(report["version"].Number, 1);
    EXPECT_TRUE(report["dryRun"].Kind == TKind::Bool && report["dryRun"].Bool == dry);
    EXPECT_TRUE(report["errors"].Kind == TKind::Array && report["errors"].Size() == 0);

    const test::TJsonValue& forms = report["formFiles"];
    // Asserted, not just expected, since the lines below index into the list.
    ASSERT_EQ(forms.Size(), 2u);
    EXPECT_EQ(forms[0]["file"].String, project.Source() + "/Form1.dfm");
    EXPECT_TRUE(forms[0]["rewrite"].Bool);
    TBindingList read;
    for (const test::TJsonValue& item : forms[0]["bindings"].Items)
      read.push_back({item["name"].String, static_cast<int32_t>(item["ident"].Number)});
    // Compared in order, so the report must give the bindings in the same sequence as the
    // fixture's list.
    EXPECT_EQ(read, bindings);
    EXPECT_EQ(forms[1]["file"].String, project.Source() + "/Form12.dfm");
    EXPECT_FALSE(forms[1]["rewrite"].Bool);
    EXPECT_EQ(forms[1]["bindings"].Size(), 0u);

    // In the order of the directory search: compared by name.
    std::map<std::string, const test::TJsonValue*> langs;
    // The map points into report and so may be used only as long as report lives, that is, within
    // this turn of the loop.
    for (const test::TJsonValue& lang : report["langFiles"].Items) langs[lang["file"].String] = &lang;
    ASSERT_EQ(langs.size(), 3u);
    const test::TJsonValue& example = *langs.at(project.Lang() + "/Example.lng");
    EXPECT_EQ(example["action"].String, "convert");
    // Just the file and the action: a file that is converted carries neither a reason nor a number
    // of bindings added.
    EXPECT_EQ(example.Size(), 2u);
    const test::TJsonValue& german200 = *langs.at(project.Lang() + "/German200.lng");
    EXPECT_EQ(german200["action"].String, "addBindings");
    // All five bindings of Form1 are new to this file, which already has the new layout and
    // therefore only gains them.
    EXPECT_EQ(german200["bindingsAdded"].Number, 5);
    const test::TJsonValue& german150 = *langs.at(project.Lang() + "/German150.lng");
    EXPECT_EQ(german150["action"].String, "leaveAlone");
    EXPECT_EQ(german150["reason"].String, project.Lang() + "/German150.lng is already in the 1.50 layout");

    const test::TJsonValue& backups = report["backups"];
    if (dry) {
      EXPECT_EQ(backups.Size(), 0u);
    } else {
      // Only files that are written get a copy. Form12.dfm and German150.lng are left alone and
      // must not appear, which leaves three of the five.
      std::map<std::string, std::string> copies;
      for (const test::TJsonValue& copy : backups.Items) {
        EXPECT_TRUE(copy["written"].Bool);
        copies[copy["file"].String] = copy["backup"].String;
      }
      EXPECT_EQ(copies, (std::map<std::string, std::string>{
                            {project.Source() + "/Form1.dfm", backup + "/Form1.dfm"},
                            {project.Lang() + "/Example.lng", backup + "/Example.lng"},
                            {project.Lang() + "/German200.lng", backup + "/German200.lng"},
                        }));
    }
    const test::TJsonValue& removed = report["temporariesRemoved"];
    // The list is there in the dry run too, but empty: the temporary file still lies in the
    // directory and is not claimed to have been removed.
    ASSERT_EQ(removed.Size(), dry ? 0u : 1u);
    if (!dry) {
      EXPECT_EQ(removed[0].String, left);
    }
    // The counts have to add up with the lists above: 1 form rewritten and 1 left make the 2 read,
    // and the 3 language files split into 1 converted, 1 given bindings and 1 left alone.
    const test::TJsonValue& summary = report["summary"];
    EXPECT_EQ(summary["formFiles"].Number, 2);
    EXPECT_EQ(summary["formFilesRewritten"].Number, 1);
    EXPECT_EQ(summary["formFilesLeftAsTheyWere"].Number, 1);
    EXPECT_EQ(summary["bindingsCollected"].Number, 5);
    EXPECT_EQ(summary["langFilesConverted"].Number, 1);
    EXPECT_EQ(summary["langFilesGivenBindings"].Number, 1);
    EXPECT_EQ(summary["langFilesLeftAlone"].Number, 1);
    EXPECT_EQ(summary["filesLeftAlone"].Number, 1);
  }

  // Dumps the file as the real run, the last turn of the loop, has left it, which ties what was
  // reported to what is in the file.
  const TOutcome dump = RunOrvconv({"dump", "--json", project.Lang() + "/Example.lng"});
  ASSERT_EQ(dump.Status, 0) << dump.Err;
  const test::TJsonValue file = test::ParseJson(dump.Out);
  EXPECT_EQ(file["version"].Number, 1);
  EXPECT_EQ(file["file"].String, project.Lang() + "/Example.lng");
  EXPECT_EQ(file["layout"].String, "2.00");
  TBindingList arrived;
  // The dump splits a binding's name at its group, so group and item name are joined with a dot
  // again to get the full name the form gave, such as Form1.Text.
  for (const test::TJsonValue& group : file["properties"].Items) {
    for (const test::TJsonValue& item : group["items"].Items)
      arrived.push_back(
          {group["group"].String + "." + item["name"].String, static_cast<int32_t>(item["ident"].Number)});
  }
  // The dump lists bindings by group and the form in its own order, so both sides are sorted by
  // name before they are compared.
  TBindingList sorted = bindings;
  std::sort(sorted.begin(), sorted.end(), [](const TBinding& a, const TBinding& b) { return a.Name < b.Name; });
  std::sort(arrived.begin(), arrived.end(), [](const TBinding& a, const TBinding& b) { return a.Name < b.Name; });
  EXPECT_EQ(arrived, sorted);
  ASSERT_EQ(file["identifiers"].Size(), 2u);
  EXPECT_EQ(file["identifiers"][0]["text"].String, "World");  // in number order: 5, then 10
}

// Names as the file system keeps them: a damaged form whose name holds an
// escape sequence is named with it escaped, and the JSON names of two forms
// whose names differ only in encoding, in a directory named in UTF-8, each
// read back as the bytes of its own file.
TEST(OrvconvTest, NamesAreShownSafelyAndJsonNamesIdentifyTheirFile) {
  TTempDir root;
  const std::string source = root / "Proj\xC3\xA9kt";
  const std::string lang = root / "lang";
  fs::create_directories(source);
  fs::create_directories(lang);
  WriteBytes(lang + "/Example.lng", ReadBytes(DataPath("lang/Example.lng")));
  // The same word twice: ê is the two bytes C3 AA in UTF-8 and the single byte EA in code page
  // 1252. The second name is not valid UTF-8, yet JSON text must be, so the report needs a way to
  // carry that byte without loss.
  const std::vector<std::string> names = {"Fen\xC3\xAAtre.dfm", "Fen\xEAtre.dfm"};
  for (const std::string& name : names) WriteBytes(source + "/" + name, ReadBytes(DataPath("forms/Form1.dfm")));

  const TOutcome json = RunOrvconv({"--source", source, "--lang", lang, "--json", "--dry-run"});
  ASSERT_EQ(json.Status, 0) << json.Err;
  std::vector<std::string> files;
  const test::TJsonValue report = test::ParseJson(json.Out);
  for (const test::TJsonValue& form : report["formFiles"].Items) files.push_back(form["file"].String);
  // std::string compares bytes as unsigned values, so C3 sorts before EA and the UTF-8 name comes
  // first, as in the expected list.
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{source + "/" + names[0], source + "/" + names[1]}));
  const std::string oddLang = lang + "/\xC9tat.lng";
  // The name of a language file gets the same test through dump, here with a lone C9 byte that is
  // not valid UTF-8 either.
  fs::rename(lang + "/Example.lng", oddLang);
  const TOutcome dump = RunOrvconv({"dump", "--json", oddLang});
  ASSERT_EQ(dump.Status, 0) << dump.Err;
  EXPECT_EQ(test::ParseJson(dump.Out)["file"].String, oddLang);

  // The content is no form on purpose: the run has to fail on this file so that its name gets into
  // the message on standard error.
  WriteBytes(source + "/Yy\033[8mHidden.dfm", std::string("not a form"));
  const TOutcome damaged = RunOrvconv({"--source", source, "--lang", lang});
  EXPECT_EQ(damaged.Status, 1);
  // The doubled backslash in the pattern is one in the output: the name must show the four visible
  // characters \033 in place of the one escape byte, which a terminal would obey.
  EXPECT_NE(damaged.Err.find(source + "/Yy\\033[8mHidden.dfm: Invalid stream format"), std::string::npos)
      << damaged.Err;
  EXPECT_EQ(damaged.Err.find('\033'), std::string::npos) << damaged.Err;
}

// A backup directory inside a source tree is no source of forms: a second
// run under -r leaves the copies of the first as they were.
TEST(OrvconvTest, ABackupDirectoryInsideTheSourceTreeIsNoSource) {
  TProject project;
  project.AddForm("forms/Form1.dfm", "Form1.dfm");
  project.AddLang("lang/Example.lng", "Example.lng");
  const std::string backup = project.Source() + "/backup";
  const std::vector<std::string> args = {"-r",           "--source", project.Source(), "--lang", project.Lang(),
                                         "--backup-dir", backup};
  // The first run creates the backup directory and the second is the real test: only then does a
  // form lie there for -r to find.
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    const TOutcome outcome = RunOrvconv(args);
    ASSERT_EQ(outcome.Status, 0) << outcome.Err;
    EXPECT_EQ(outcome.Out.find("form file " + backup), std::string::npos) << outcome.Out;
    // Had the second run taken the copy for a source, it would have rewritten it and the only
    // original would be gone.
    EXPECT_TRUE(ReadBytes(backup + "/Form1.dfm") == ReadBytes(DataPath("forms/Form1.dfm")));
    EXPECT_FALSE(fs::exists(backup + "/Form1.dfm.~1~"));
  }
}

// The program's output must equal that of the library function called directly, so the command
// adds nothing of its own. The layout line is checked besides, because the comparison alone would
// pass if both were wrong in the same way.
TEST(OrvconvTest, DumpOfEveryLayout) {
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
  EXPECT_EQ(missing.Err, "orvconv: Cannot open file " + (dir / "Missing.lng") + ": No such file or directory.\n");
  // A file of another kind is named as it was given.
  const std::string form = DataPath("forms/Form1.dfm");
  // A form is no language file, but dump finds that out only from the content: the table it reads
  // there claims 2815 entries and the file ends after 443.
  const TOutcome notLang = RunOrvconv({"dump", form});
  EXPECT_EQ(notLang.Status, 1);
  EXPECT_EQ(notLang.Err, "orvconv: The identifier table of " + form + " ends after 443 of its 2815 entries.\n");
  // Without a file the command line is incomplete, status 2, whereas a file that is missing or
  // unreadable as a language file gives 1.
  EXPECT_EQ(RunOrvconv({"dump"}).Status, 2);
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{});
}

TEST(OrvconvTest, FormToTextAndBackGivesTheOriginalBytes) {
  TTempDir dir;
  std::vector<std::string> fixtures;
  for (const auto& entry : fs::directory_iterator(DataPath("forms"))) {
    if (entry.path().extension() == ".dfm") fixtures.push_back(entry.path().string());
  }
  // Keeps the loop from passing over an empty or wrong directory. The .expected.dfm files count
  // too, as their extension is also .dfm.
  ASSERT_GE(fixtures.size(), 26u);
  for (const std::string& fixture : fixtures) {
    SCOPED_TRACE(fixture);
    const TBytes original = ReadBytes(fixture);
    const TOutcome text = RunOrvconv({"form2text", fixture});
    ASSERT_EQ(text.Status, 0) << text.Err;
    EXPECT_EQ(text.Out, FormFileToText(original));
    WriteBytes(dir / "Form.txt", text.Out);
    // With no second name text2form replaces its input, so Form.txt holds the text before this
    // call and the binary form after it; that is why it is read back below and nothing goes to
    // standard output.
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
  // This call would replace Bad.txt if it succeeded. The string that is never closed stops it, and
  // the text must survive the failed attempt.
  const TOutcome bad = RunOrvconv({"text2form", dir / "Bad.txt"});
  EXPECT_EQ(bad.Status, 1);
  EXPECT_NE(bad.Err, "");
  EXPECT_EQ(AsString(ReadBytes(dir / "Bad.txt")), "object F: TF\r\n  Caption = 'open\r\nend\r\n");
}

// "-" through the real standard streams, which carry binary bytes unchanged.
TEST(OrvconvTest, DashReadsStandardInputAndWritesStandardOutput) {
  TTempDir dir;
  const std::string form = DataPath("forms/Form4.dfm");
  const std::string formText = FormFileToText(ReadBytes(form));
  WriteBytes(dir / "Form4.txt", formText);
  const std::string lang = DataPath("lang/German150.lng");

  const TOutcome toText = RunOrvconv({"form2text", form, "-"});
  EXPECT_EQ(toText.Status, 0) << toText.Err;
  EXPECT_EQ(toText.Out, formText);
  const TOutcome toForm =
      RunOrvconv({"text2form", "-", dir / "Form4.dfm"}, "", {.Input = dir / "Form4.txt", .Output = ""});
  EXPECT_EQ(toForm.Status, 0) << toForm.Err;
  EXPECT_TRUE(ReadBytes(dir / "Form4.dfm") == ReadBytes(form));
  // Both ends are streams here, so the binary form itself comes out on standard output. Zero bytes
  // or line ends altered on the way would show in the comparison.
  const TOutcome through = RunOrvconv({"text2form", "-", "-"}, "", {.Input = dir / "Form4.txt", .Output = ""});
  EXPECT_EQ(through.Status, 0) << through.Err;
  EXPECT_TRUE(AsBytes(through.Out) == ReadBytes(form));
  const TOutcome dump = RunOrvconv({"dump", "-"}, "", {.Input = lang, .Output = ""});
  EXPECT_EQ(dump.Status, 0) << dump.Err;
  // A stream has no path, so the dump names it "standard input"; the bytes and the code page are
  // handed over directly.
  EXPECT_EQ(dump.Out, DumpLangFile("standard input", ReadBytes(lang), TDumpFormat::Text, AnsiCodePage()));
  // Nothing but what was named is written.
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"Form4.dfm", "Form4.txt"}));
}

// A full disk under standard output: said on standard error, status 1, or
// 3 after a run that wrote every file.
TEST(OrvconvTest, StandardOutputThatCannotBeWrittenFails) {
  TProject project;
  project.AddForm("forms/Form1.dfm", "Form1.dfm");
  project.AddLang("lang/Example.lng", "Example.lng");
  // The run stands last because it alone changes the project, and the dry run before it is meant
  // to see the project unconverted.
  const std::vector<std::vector<std::string>> commands = {
      {"--help"},
      {"--version"},
      {"form2text", DataPath("forms/Form4.dfm")},
      {"dump", DataPath("lang/German200.lng")},
      {"--source", project.Source(), "--lang", project.Lang(), "--dry-run"},
      {"--source", project.Source(), "--lang", project.Lang()},
  };
  for (const std::vector<std::string>& args : commands) {
    SCOPED_TRACE(args[0]);
    // On Linux each write to /dev/full fails as on a disk with no room left, so the failure needs
    // no disk to be filled.
    const TOutcome outcome = RunOrvconv(args, "", {.Input = "", .Output = "/dev/full"});
    // Only the run itself has written its files by then.
    const bool run = args.size() == 4;
    // The run is told apart by its number of arguments: it has 4, the dry run 5 and the other
    // commands 1 or 2. It alone gives 3, since its files are converted even though the report was
    // lost.
    EXPECT_EQ(outcome.Status, run ? 3 : 1);
    EXPECT_EQ(outcome.Err, std::string("orvconv: standard output: No space left on device") +
                               (run ? "; every file was written first: the run is complete\n" : "\n"));
  }
  EXPECT_TRUE(ReadBytes(project / "src/Form1.dfm") == ReadBytes(DataPath("forms/Form1.expected.dfm")));
}

// Each original must be found in the backup byte for byte and be named in the report, and the
// project's own file must have changed, since otherwise the copy would prove little.
TEST(OrvconvTest, BackupHoldsEveryOriginalByte) {
  TTextProject project;
  project.Add(project.Source() + "/Form5.dfm", AsString(ReadBytes(DataPath("forms/Form5.dfm"))));
  const std::string backup = project / "backup";
  const TOutcome run = RunOrvconv({"--source", project.Source(), "--lang", project.Lang(), "--backup", backup});
  EXPECT_EQ(run.Status, 0) << run.Err;
  for (const auto& [path, bytes] : project.Originals()) {
    SCOPED_TRACE(path);
    // The backup directory is flat: a copy keeps only the file name, whether it came from the
    // source or the language directory.
    const std::string copy = backup + "/" + fs::path(path).filename().string();
    EXPECT_EQ(AsString(ReadBytes(copy)), bytes);
    EXPECT_NE(run.Out.find("backup of " + path + ": " + copy + "\n"), std::string::npos) << run.Out;
    EXPECT_NE(AsString(ReadBytes(path)), bytes);
  }
  // Counts the entries of the backup directory, so a stray temporary or second copy beside the
  // five expected files would fail here.
  EXPECT_EQ(std::distance(fs::directory_iterator(backup), fs::directory_iterator()), 5);

  // A backup that cannot be written: status 1, nothing changed.
  TTextProject second;
  // A plain file stands where the backup path needs a directory, so "file/b" cannot be created,
  // whatever rights the user has.
  WriteBytes(second / "file", std::string("x"));
  const auto before = Snapshot(second.Root());
  const TOutcome refused =
      RunOrvconv({"--source", second.Source(), "--lang", second.Lang(), "--backup", second / "file/b"});
  EXPECT_EQ(refused.Status, 1);
  EXPECT_EQ(refused.Err, "orvconv: Cannot create file " + (second / "file/b") + ": Not a directory.\n");
  // The backups come before the first change, so a run that cannot make them leaves the project as
  // it was.
  EXPECT_EQ(Snapshot(second.Root()), before);
}

}  // namespace
}  // namespace orv
