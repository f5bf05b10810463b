// Faults that strike a run after its check has passed, while it writes: a
// disk that fills up part way, a file or directory that turns read-only, a
// file that changes or vanishes between the check and its pass. After each,
// every file of the project holds either its bytes from before the run or
// the complete bytes a clean run gives it, no temporary file is left, and
// the message says what happened.

// POSIX only: the faults are made with fork, setrlimit, chmod and an
// unprivileged user. The Windows build tests its file layer on its own.
#ifndef _WIN32

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/conversion_run.h"
#include "langfile/lang_file.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "test_support.h"

namespace orv {
namespace {

namespace fs = std::filesystem;
using test::AsString;
using test::DataPath;
using test::ReadBytes;
using test::TTempDir;
using test::WriteBytes;

// Every regular file under Root (by path relative to it) with its bytes.
using TSnapshot = std::map<std::string, std::string>;
TSnapshot Snapshot(const std::string& root) {
  TSnapshot files;
  for (const auto& entry : fs::recursive_directory_iterator(root))
    if (entry.is_regular_file()) files[fs::relative(entry.path(), root).string()] = AsString(ReadBytes(entry.path()));
  return files;
}

// The project of every case: three form files with bindings (their passes in
// the order A, B, C; the form converted last is the largest), one without,
// and two old language files.
class TProject {
 public:
  TProject() {
    fs::create_directory(Source());
    fs::create_directory(Lang());
    Copy("forms/Form3.dfm", Source() + "/A.dfm");
    Copy("forms/Form2.dfm", Source() + "/B.dfm");
    Copy("forms/Form1.dfm", Source() + "/C.dfm");
    Copy("forms/Form12.dfm", Source() + "/D.dfm");
    Copy("lang/Example.lng", Lang() + "/Example.lng");
    Copy("lang/Mixed.lng", Lang() + "/Mixed.lng");
    // A shared project folder: every user may write, so that the run can be
    // made as an unprivileged user who then owns nothing but may change it all.
    for (const auto& entry : fs::recursive_directory_iterator(Root())) {
      ::chmod(entry.path().c_str(), entry.is_directory() ? 0777 : 0666);
      if (::geteuid() == 0 && ::chown(entry.path().c_str(), 65534, 65534) != 0) ADD_FAILURE() << "chown";
    }
  }
  std::string Source() const { return FDir / "src"; }
  std::string Lang() const { return FDir / "lang"; }
  const std::string& Root() const { return FDir.Path(); }
  std::string operator/(const std::string& relative) const { return FDir / relative; }

 private:
  static void Copy(const std::string& fixture, const std::string& to) { fs::copy_file(DataPath(fixture), to); }
  TTempDir FDir;
};

// What a clean run makes of the project.
const TSnapshot& CleanResult() {
  static const TSnapshot result = [] {
    TProject project;
    TConversionRun run;
    run.Run(project.Source(), project.Lang(), nullptr);
    return Snapshot(project.Root());
  }();
  return result;
}

// Checks that every file is as before or as a clean run leaves it, and that
// nothing else is in the project. Files named in Gone may be missing (the
// case removed them); files named in Changed are not compared.
void ExpectOldOrNew(const TSnapshot& before, const TSnapshot& after, const std::vector<std::string>& gone = {},
                    const std::vector<std::string>& changed = {}) {
  const TSnapshot& clean = CleanResult();
  auto listed = [](const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
  };
  for (const auto& [name, bytes] : after) {
    ASSERT_TRUE(before.count(name)) << "a file the run left behind: " << name;
    if (listed(changed, name)) continue;
    EXPECT_TRUE(bytes == before.at(name) || bytes == clean.at(name))
        << name << " holds neither its old nor its new bytes";
  }
  for (const auto& [name, bytes] : before)
    EXPECT_TRUE(after.count(name) || listed(gone, name)) << name << " is missing";
}

// How many of the files hold their new bytes (and differ from the old).
int CountNew(const TSnapshot& before, const TSnapshot& after) {
  int n = 0;
  for (const auto& [name, bytes] : after)
    if (bytes != before.at(name) && bytes == CleanResult().at(name)) ++n;
  return n;
}

// An observer that acts once, when the run shows a given caption (a form
// pass shows the form's name, a language pass "Processing " and the name),
// before the pass reads its file.
class TActAt : public TRunObserver {
 public:
  TActAt(std::string caption, std::function<void()> action)
      : FCaption(std::move(caption)), FAction(std::move(action)) {}
  void FileChanged(const std::string& caption) override {
    if (caption == FCaption && FAction) std::exchange(FAction, nullptr)();
  }
  void LineChanged(int32_t) override {}

 private:
  std::string FCaption;
  std::function<void()> FAction;
};

// The message of the run's failure; "" when it did not fail.
std::string RunAndCatch(TProject& project, TRunObserver* observer, TConversionRun& run) {
  try {
    run.Run(project.Source(), project.Lang(), observer);
  } catch (const Exception& e) {
    return e.Message().empty() ? "<empty message>" : e.Message();
  }
  return "";
}

bool StartsWith(const std::string& text, const std::string& start) { return text.rfind(start, 0) == 0; }

TEST(FaultInjectionTest, DiskFullPartWay) {
  const TSnapshot& clean = CleanResult();
  const size_t formsNew = std::max({clean.at("src/A.dfm").size(), clean.at("src/B.dfm").size()});
  const size_t allForms = std::max(formsNew, clean.at("src/C.dfm").size());
  // Example.lng, converted first, fits under that limit; Mixed.lng does not.
  ASSERT_LE(clean.at("lang/Example.lng").size(), allForms);
  ASSERT_GT(clean.at("lang/Mixed.lng").size(), allForms);
  struct Case {
    const char* name;
    int64_t failAfter;  // bytes of each replacement written before the disk is full
    int newFiles;       // how many files hold their new bytes afterwards
  } cases[] = {
      {"at the first byte", 0, 0},
      {"within the first form file", 100, 0},
      {"at the third form file", static_cast<int64_t>(formsNew), 2},
      {"at the second language file", static_cast<int64_t>(allForms), 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TProject project;
    const TSnapshot before = Snapshot(project.Root());
    FileFaults().FailWriteAfter = c.failAfter;
    TConversionRun run;
    const std::string message = RunAndCatch(project, nullptr, run);
    FileFaults().FailWriteAfter = -1;
    EXPECT_EQ(message, "Stream write error");
    const TSnapshot after = Snapshot(project.Root());
    ExpectOldOrNew(before, after);
    EXPECT_EQ(CountNew(before, after), c.newFiles);
  }
}

// The same with the kernel's own limit: RLIMIT_FSIZE in a child process, so
// that writing fails with EFBIG. The process starts with the default action
// of SIGXFSZ, which would end it part way through a write and leave the
// temporary file behind.
TEST(FaultInjectionTest, FileSizeLimitPartWay) {
  TProject project;
  const TSnapshot before = Snapshot(project.Root());
  ::fflush(nullptr);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::signal(SIGXFSZ, SIG_DFL);      // as a program starts: the run itself must keep the signal from ending it
    const rlimit limit{1200, 1200};  // A and B fit, C does not
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(10);
    TConversionRun run;
    const std::string message = RunAndCatch(project, nullptr, run);
    ::_exit(message == "Stream write error" ? 0 : 11);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  const TSnapshot after = Snapshot(project.Root());
  ExpectOldOrNew(before, after);
  EXPECT_EQ(CountNew(before, after), 2);
}

// Changes made to the project after the check, just before a pass reads its
// file, by the user the run works as (uid 65534 when the tests run as root,
// since root passes every permission check).
TEST(FaultInjectionTest, ChangesBetweenCheckAndPass) {
  struct Case {
    const char* name;
    const char* caption;  // when to act
    std::function<void(TProject&)> act;
    std::string message;  // the start of the message; "" when the run succeeds
    const char* file;     // the file the message names, if any
    std::vector<std::string> gone, changed;
    int newFiles;
  } cases[] = {
      {"form file made read-only",
       "B",
       [](TProject& p) { ::chmod((p / "src/B.dfm").c_str(), 0444); },
       "Cannot create file ",
       "src/B.dfm",
       {},
       {},
       1},
      {"form directory made read-only",
       "C",
       [](TProject& p) { ::chmod(p.Source().c_str(), 0555); },
       "Cannot create file ",
       "src/C.dfm",
       {},
       {},
       2},
      {"form file removed",
       "B",
       [](TProject& p) { fs::remove(p / "src/B.dfm"); },
       "Cannot open file ",
       "src/B.dfm",
       {"src/B.dfm"},
       {},
       1},
      {"form file damaged",
       "B",
       [](TProject& p) {
         fs::copy_file(DataPath("forms-extra/Truncated.dfm"), p / "src/B.dfm", fs::copy_options::overwrite_existing);
       },
       "Invalid stream format",
       nullptr,
       {},
       {"src/B.dfm"},
       1},
      {"language file made read-only",
       "Processing Mixed",
       [](TProject& p) { ::chmod((p / "lang/Mixed.lng").c_str(), 0444); },
       "Cannot create file ",
       "lang/Mixed.lng",
       {},
       {},
       4},
      {"language directory made read-only",
       "Processing Example",
       [](TProject& p) { ::chmod(p.Lang().c_str(), 0555); },
       "Cannot create file ",
       "lang/Example.lng",
       {},
       {},
       3},
      {"language file damaged",
       "Processing Mixed",
       [](TProject& p) { WriteBytes(p / "lang/Mixed.lng", std::string("\x05\x00\x01\x00\x00", 5)); },
       "",
       nullptr,
       {},
       {"lang/Mixed.lng"},
       4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TProject project;
    const TSnapshot before = Snapshot(project.Root());
    std::string message = "<not run>";
    const int status = test::RunUnprivileged([&] {
      TActAt observer(c.caption, [&] { c.act(project); });
      TConversionRun run;
      message = RunAndCatch(project, &observer, run);
      // The message goes back to the parent as the exit status: 0 for the
      // expected start and file name, 1 otherwise.
      const bool ok = StartsWith(message, c.message) && !message.empty() &&
                      (!c.file || message.find(project / c.file) != std::string::npos);
      if (!ok) std::fprintf(stderr, "message: %s\n", message.c_str());
      return ok ? 0 : 1;
    });
    EXPECT_EQ(status, 0);
    ::chmod(project.Source().c_str(), 0777);
    ::chmod(project.Lang().c_str(), 0777);
    const TSnapshot after = Snapshot(project.Root());
    ExpectOldOrNew(before, after, c.gone, c.changed);
    EXPECT_EQ(CountNew(before, after), c.newFiles);
  }
}

// A form file replaced by another good form after the check: its pass reads
// what is there then, and the bindings it holds reach the language files.
TEST(FaultInjectionTest, FormFileReplacedBetweenCheckAndPass) {
  TProject project;
  TActAt observer("B", [&] {
    fs::copy_file(DataPath("forms/Form5.dfm"), project / "src/B.dfm", fs::copy_options::overwrite_existing);
  });
  TConversionRun run;
  EXPECT_EQ(RunAndCatch(project, &observer, run), "");
  EXPECT_EQ(AsString(ReadBytes(project / "src/B.dfm")), AsString(ReadBytes(DataPath("forms/Form5.expected.dfm"))));
  bool hasForm5 = false;
  for (const TPropEntry& entry : run.PropList()) hasForm5 = hasForm5 || StartsWith(entry.Name, "Form5.");
  EXPECT_TRUE(hasForm5);
}

// A language file removed after the check is made anew by its pass, as the
// loaders make a missing file; it then holds the bindings of the run.
TEST(FaultInjectionTest, LanguageFileRemovedBetweenCheckAndPass) {
  TProject project;
  TActAt observer("Processing Mixed", [&] { fs::remove(project / "lang/Mixed.lng"); });
  TConversionRun run;
  EXPECT_EQ(RunAndCatch(project, &observer, run), "");
  TzLangFile made(project / "lang/Mixed.lng");
  EXPECT_TRUE(made.Idents().empty());
  EXPECT_GT(made.Props().PropCount(), 0u);
}

// After a language pass that failed, the window's run object still holds the
// bindings cut from the forms: a second press, once the fault is gone, hands
// them to the language files.
TEST(FaultInjectionTest, SecondPressAfterAFailedLanguagePassKeepsTheBindings) {
  TProject project;
  const TSnapshot before = Snapshot(project.Root());
  TConversionRun run;
  TActAt observer("Processing Example", [&] { FileFaults().FailWriteAfter = 0; });
  EXPECT_EQ(RunAndCatch(project, &observer, run), "Stream write error");
  FileFaults().FailWriteAfter = -1;
  EXPECT_EQ(CountNew(before, Snapshot(project.Root())), 3);
  EXPECT_EQ(RunAndCatch(project, nullptr, run), "");
  EXPECT_EQ(Snapshot(project.Root()), CleanResult());
}

}  // namespace
}  // namespace orv

#endif  // !_WIN32
