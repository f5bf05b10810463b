// Faults that strike a run after it has read the project, while it writes: a
// disk that fills up part way, a file or directory that turns read-only, a
// file that changes or vanishes after the run read it, a rename that fails,
// an interruption or a kill at any step.
// After each, every file of the project holds either its bytes from before
// the run or the complete bytes a clean run gives it, no temporary file is
// left, and the message says what happened.

// POSIX only (tests/run/CMakeLists.txt): the faults are made with fork,
// signals, setrlimit, chmod and an unprivileged user. The Windows build tests its
// file layer on its own.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "run/conversion_run.h"
#include "langfile/lang_file.h"
#include "base/errors.h"
#include "faulty_disk.h"
#include "os/files.h"
#include "os/interrupts.h"
#include "os/process.h"
#include "os/replace_set.h"
#include "project.h"

namespace orv {
namespace {

namespace fs = std::filesystem;
using test::DataPath;
using test::ReadBytes;
using test::Snapshot;
using test::TSnapshot;
using test::WriteBytes;

// The project of every case: three form files with bindings (their passes in
// the order A, B, C; the form converted last is the largest), one without,
// and two old language files.
class TSharedProject : public test::TProject {
 public:
  TSharedProject() {
    AddForm("forms/Form3.dfm", "A.dfm");
    AddForm("forms/Form2.dfm", "B.dfm");
    AddForm("forms/Form1.dfm", "C.dfm");
    AddForm("forms/Form12.dfm", "D.dfm");
    AddLang("lang/Example.lng", "Example.lng");
    AddLang("lang/Mixed.lng", "Mixed.lng");
    // A shared project folder: every user may write, so that the run can be
    // made as an unprivileged user who then owns nothing but may change it all.
    OpenToEveryone();
    if (::geteuid() != 0) return;
    for (const auto& entry : fs::recursive_directory_iterator(Root()))
      if (::chown(entry.path().c_str(), 65534, 65534) != 0) ADD_FAILURE() << "chown";
  }
};

// What a clean run makes of the project.
const TSnapshot& CleanResult() {
  static const TSnapshot result = [] {
    TSharedProject project;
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

// Acts once, when the run is about to write the file Relative of the project
// (the run writes the language files Example, Mixed, then the forms A, B, C).
class TActBefore {
 public:
  TActBefore(const TSharedProject& project, const std::string& relative, std::function<void()> action) {
    FDisk.Faults().BeforeReplace = [file = project / relative,
                                    action = std::move(action)](const std::string& name) mutable {
      if (name == file && action) std::exchange(action, nullptr)();
    };
  }

 private:
  test::TFaultyDisk FDisk;
};

// The message of the run's failure, of its first fault where the check
// found several; "" when it did not fail.
std::string RunAndCatch(TSharedProject& project, TConversionRun& run) {
  try {
    run.Run(project.Source(), project.Lang(), nullptr);
  } catch (const ERunFaults& e) {
    // A directory made read-only is a fault of each file in it: the first
    // is the file the change came before.
    return e.Faults().front().Message;
  } catch (const Exception& e) {
    return e.Message().empty() ? "<empty message>" : e.Message();
  }
  return "";
}

// A full disk stops the run before the first file is replaced, wherever it
// strikes: every new file is written beside its file before any is renamed.
TEST(FaultInjectionTest, DiskFullPartWay) {
  size_t largest = 0;
  std::string largestName;
  for (const auto& [name, bytes] : CleanResult()) {
    if (bytes.size() <= largest) continue;
    largest = bytes.size();
    largestName = name;
  }
  struct Case {
    const char* name;
    int64_t failAfter;  // bytes of each new file written before the disk is full
    std::string file;   // the file whose writing fails, the message names
  } cases[] = {
      {"at the first byte", 0, "src/A.dfm"},
      {"within the first file", 100, "src/A.dfm"},
      {"within the largest file only", static_cast<int64_t>(largest) - 1, largestName},
  };
  test::TFaultyDisk disk;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TSharedProject project;
    const TSnapshot before = Snapshot(project.Root());
    disk.Faults().FailWriteAfter = c.failAfter;
    TConversionRun run;
    const std::string message = RunAndCatch(project, run);
    disk.Faults().FailWriteAfter = -1;
    EXPECT_EQ(message, "Stream write error: " + project / c.file + ": No space left on device");
    EXPECT_EQ(Snapshot(project.Root()), before);
    EXPECT_TRUE(run.PropList().empty());
  }
}

// The same with the kernel's own limit: RLIMIT_FSIZE in a child process, so
// that writing fails with EFBIG. The child starts as a program does, with
// the default action of SIGXFSZ, which would end it part way through a write
// and leave the temporary file behind, and sets the signal aside as the
// programs' main does.
TEST(FaultInjectionTest, FileSizeLimitPartWay) {
  TSharedProject project;
  const TSnapshot before = Snapshot(project.Root());
  ::fflush(nullptr);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::signal(SIGXFSZ, SIG_DFL);  // as a program starts
    IgnoreFileSizeSignal();
    const rlimit limit{1200, 1200};  // the new bytes of C.dfm, the first staged that are longer, do not fit
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(10);
    TConversionRun run;
    const std::string message = RunAndCatch(project, run);
    if (message == "Stream write error: " + project / "src/C.dfm" + ": File too large") ::_exit(0);
    std::fprintf(stderr, "message: %s\n", message.c_str());
    ::_exit(11);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(Snapshot(project.Root()), before);
}

// Changes made to the project after the run read it, just before it writes
// a given file, by the user the run works as (uid 65534 when the tests run
// as root, since root passes every permission check). A file that no longer
// holds the bytes the run worked from is not overwritten; every file stays
// as it was. The fixtures a change puts in are read before: that user need
// not be able to read the checkout.
TEST(FaultInjectionTest, ChangesAfterTheRunReadTheProject) {
  const std::string changedSince = " has changed since it was read; nothing was written";
  const TBytes truncated = ReadBytes(DataPath("forms-extra/Truncated.dfm"));
  const TBytes form5 = ReadBytes(DataPath("forms/Form5.dfm"));
  const TBytes form2 = ReadBytes(DataPath("forms/Form2.dfm"));
  struct Case {
    const char* name;
    const char* file;  // the file whose writing the change comes before
    std::function<void(TSharedProject&)> act;
    std::string message;  // "{}" stands for the file's path; "" when the run succeeds
    std::vector<std::string> gone, changed;
    int newFiles;
  } cases[] = {
      {"form file made read-only",
       "src/B.dfm",
       [](TSharedProject& p) { ::chmod((p / "src/B.dfm").c_str(), 0444); },
       "Cannot create file {}: it is read-only",
       {},
       {},
       0},
      {"form directory made read-only",
       "src/A.dfm",
       [](TSharedProject& p) { ::chmod(p.Source().c_str(), 0555); },
       "Cannot create file {}: its directory: Permission denied",
       {},
       {},
       0},
      {"form file removed",
       "src/B.dfm",
       [](TSharedProject& p) { fs::remove(p / "src/B.dfm"); },
       "{}" + changedSince,
       {"src/B.dfm"},
       {},
       0},
      {"form file damaged",
       "src/B.dfm",
       [&](TSharedProject& p) { WriteBytes(p / "src/B.dfm", truncated); },
       "{}" + changedSince,
       {},
       {"src/B.dfm"},
       0},
      {"form file replaced by another form",
       "src/B.dfm",
       [&](TSharedProject& p) { WriteBytes(p / "src/B.dfm", form5); },
       "{}" + changedSince,
       {},
       {"src/B.dfm"},
       0},
      // Written again, a file counts as changed even with the same bytes:
      // what tells is the time of its last change, not a second reading.
      {"form file written again with the same bytes",
       "src/B.dfm",
       [&](TSharedProject& p) { WriteBytes(p / "src/B.dfm", form2); },
       "{}" + changedSince,
       {},
       {},
       0},
      {"language file made read-only",
       "lang/Mixed.lng",
       [](TSharedProject& p) { ::chmod((p / "lang/Mixed.lng").c_str(), 0444); },
       "Cannot create file {}: it is read-only",
       {},
       {},
       0},
      {"language directory made read-only",
       "lang/Example.lng",
       [](TSharedProject& p) { ::chmod(p.Lang().c_str(), 0555); },
       "Cannot create file {}: its directory: Permission denied",
       {},
       {},
       0},
      {"language file damaged",
       "lang/Mixed.lng",
       [](TSharedProject& p) { WriteBytes(p / "lang/Mixed.lng", std::string("\x05\x00\x01\x00\x00", 5)); },
       "{}" + changedSince,
       {},
       {"lang/Mixed.lng"},
       0},
      {"language file removed",
       "lang/Mixed.lng",
       [](TSharedProject& p) { fs::remove(p / "lang/Mixed.lng"); },
       "{}" + changedSince,
       {"lang/Mixed.lng"},
       {},
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TSharedProject project;
    const TSnapshot before = Snapshot(project.Root());
    std::string expected = c.message;
    if (const size_t at = expected.find("{}"); at != std::string::npos) expected.replace(at, 2, project / c.file);
    const int status = test::RunUnprivileged([&] {
      TActBefore act(project, c.file, [&] { c.act(project); });
      TConversionRun run;
      const std::string message = RunAndCatch(project, run);
      // The answer goes back to the parent as the exit status.
      if (message != expected) std::fprintf(stderr, "message: %s\n", message.c_str());
      return message == expected ? 0 : 1;
    });
    EXPECT_EQ(status, 0);
    ::chmod(project.Source().c_str(), 0777);
    ::chmod(project.Lang().c_str(), 0777);
    const TSnapshot after = Snapshot(project.Root());
    ExpectOldOrNew(before, after, c.gone, c.changed);
    EXPECT_EQ(CountNew(before, after), c.newFiles);
  }
}

// A directory that turns read-only after the run wrote a new file into it
// keeps the run from removing that temporary file: every file of the
// project stays as it was, and the message names what is left behind.
TEST(FaultInjectionTest, TemporaryFileThatCannotBeRemovedIsNamed) {
  TSharedProject project;
  const TSnapshot before = Snapshot(project.Root());
  std::string message;
  const int status = test::RunUnprivileged([&] {
    TActBefore act(project, "src/B.dfm", [&] { ::chmod(project.Source().c_str(), 0555); });
    TConversionRun run;
    message = RunAndCatch(project, run);
    const std::string start = "Cannot create file " + project / "src/B.dfm" +
                              ": its directory: Permission denied; the temporary file " + project / "src/.A.dfm.orv-";
    const std::string end = " could not be removed";
    const bool ok = message.rfind(start, 0) == 0 && message.size() == start.size() + 6 + end.size() &&
                    message.compare(message.size() - end.size(), end.size(), end) == 0;
    if (!ok) std::fprintf(stderr, "message: %s\n", message.c_str());
    return ok ? 0 : 1;
  });
  EXPECT_EQ(status, 0);
  ::chmod(project.Source().c_str(), 0777);
  TSnapshot after = Snapshot(project.Root());
  size_t left = 0;
  for (auto it = after.begin(); it != after.end();) {
    if (it->first.rfind("src/.A.dfm.orv-", 0) == 0) {
      EXPECT_EQ(it->second, CleanResult().at("src/A.dfm"));
      it = after.erase(it);
      ++left;
    } else {
      ++it;
    }
  }
  EXPECT_EQ(left, 1u);
  EXPECT_EQ(after, before);
}

// A rename that fails after others have been made: the language files were
// renamed first, so every binding already cut from a form is in every
// language file, and the run object keeps the bindings of the forms that
// were cut. The message says how far the run got.
TEST(FaultInjectionTest, RenameFailsPartWay) {
  TSharedProject project;
  const TSnapshot before = Snapshot(project.Root());
  TConversionRun run;
  test::TFaultyDisk disk;
  disk.Faults().FailRenameAfter = 3;  // Example.lng, Mixed.lng and A.dfm are replaced, B.dfm is not
  const std::string message = RunAndCatch(project, run);
  disk.Faults() = {};
  EXPECT_EQ(message, "Cannot create file " + project / "src/B.dfm" +
                         ": Input/output error (3 files were rewritten before it, the language files first)");
  const TSnapshot after = Snapshot(project.Root());
  ExpectOldOrNew(before, after);
  for (const char* name : {"lang/Example.lng", "lang/Mixed.lng", "src/A.dfm"})
    EXPECT_EQ(after.at(name), CleanResult().at(name)) << name;
  for (const char* name : {"src/B.dfm", "src/C.dfm"}) EXPECT_EQ(after.at(name), before.at(name)) << name;

  ASSERT_FALSE(run.PropList().empty());
  for (const TBinding& entry : run.PropList()) EXPECT_EQ(entry.Name.rfind("Form3.", 0), 0u) << entry.Name;
}

// Runs stopped part way: interrupted (Ctrl+C, SIGTERM, SIGHUP) or killed
// outright at every step, from the check to the last rename. An interrupted
// run stops with every file as it was, or, once its renames have begun,
// finishes them first; a killed run leaves every file whole, and the next
// run removes its temporary files and finishes the project with the bytes
// of a run that was never stopped.

// Compares two snapshots by the names of the files that differ, without
// printing whole files.
void ExpectSame(const TSnapshot& actual, const TSnapshot& expected) {
  std::vector<std::string> differ;
  for (const auto& [name, bytes] : actual) {
    const auto there = expected.find(name);
    if (there == expected.end() || there->second != bytes) differ.push_back(name);
  }
  for (const auto& [name, bytes] : expected) {
    if (!actual.count(name)) differ.push_back(name + " (missing)");
  }
  EXPECT_THAT(differ, ::testing::IsEmpty());
}

// The names of the temporary files in a snapshot.
std::vector<std::string> Temporaries(const TSnapshot& snapshot) {
  std::vector<std::string> names;
  for (const auto& [name, bytes] : snapshot) {
    if (name.find(".orv-") != std::string::npos) names.push_back(name);
  }
  return names;
}

// A language directory renamed while the run writes, after a first
// language file was staged in it, is still the directory the run writes
// in: the run finishes there, or, when a later file fails, removes every
// temporary file it made there. None is left anywhere, and the message
// names the file that failed.
TEST(FaultInjectionTest, LanguageDirectoryRenamedDuringTheRun) {
  struct Case {
    const char* name;
    int64_t failWriteAfter;  // from the rename on; -1: no failure
  } cases[] = {
      {"the run finishes in the renamed directory", -1},
      {"a later failure removes the temporary files there", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TSharedProject project;
    const TSnapshot before = Snapshot(project.Root());
    const std::string moved = project / "moved";
    test::TFaultyDisk disk;
    disk.Faults().BeforeReplace = [&, mixed = project / "lang/Mixed.lng"](const std::string& name) {
      if (name != mixed || fs::exists(moved)) return;
      fs::rename(project.Lang(), moved);
      disk.Faults().FailWriteAfter = c.failWriteAfter;
    };
    TConversionRun run;
    const std::string message = RunAndCatch(project, run);
    const bool fails = c.failWriteAfter >= 0;
    EXPECT_EQ(message, fails ? "Stream write error: " + project / "lang/Mixed.lng" + ": No space left on device" : "");
    // The project as the run leaves it, with the language directory under its new name.
    TSnapshot expected;
    for (const auto& [name, bytes] : fails ? before : CleanResult())
      expected[name == "lang" || name.rfind("lang/", 0) == 0 ? "moved" + name.substr(4) : name] = bytes;
    const TSnapshot after = Snapshot(project.Root());
    EXPECT_THAT(Temporaries(after), ::testing::IsEmpty());
    ExpectSame(after, expected);
  }
}

// Where a run is stopped.
struct TStopPoint {
  const char* name;
  // Either a form file whose pass is shown (the run is still checking) ...
  const char* formShown;
  // ... or a step of writing, with the index of the file at hand.
  TReplaceStep step;
  size_t index;
  bool renamesBegun;   // whether the run then finishes its renames first
  size_t temporaries;  // the temporary files there, not yet renamed
};

const TStopPoint kStopPoints[] = {
    {"while checking", "B", TReplaceStep::Stage, 0, false, 1},  // A is staged
    {"while staging", nullptr, TReplaceStep::Stage, 2, false, 2},
    {"before the flush", nullptr, TReplaceStep::Flush, 0, false, 5},
    {"as the renames begin", nullptr, TReplaceStep::Rename, 0, true, 5},
    {"among the language renames", nullptr, TReplaceStep::Rename, 1, true, 4},
    {"after the language renames", nullptr, TReplaceStep::Rename, 2, true, 3},
    {"among the form renames", nullptr, TReplaceStep::Rename, 3, true, 2},
    {"after the last rename", nullptr, TReplaceStep::Done, 5, true, 0},
};

// Calls Act once, when the run reaches Point.
class TStopAt : public TRunObserver {
 public:
  TStopAt(const TStopPoint& point, std::function<void()> act) : FPoint(point), FAct(std::move(act)) {
    if (FPoint.formShown) return;
    FDisk.Faults().AtStep = [this](TReplaceStep step, size_t index) {
      if (step == FPoint.step && index == FPoint.index) Act();
    };
  }
  void FileChanged(const std::string& caption) override {
    if (FPoint.formShown && caption == FPoint.formShown) Act();
  }
  void LineChanged(int32_t) override {}

 private:
  void Act() {
    if (FAct) std::exchange(FAct, nullptr)();
  }
  const TStopPoint& FPoint;
  std::function<void()> FAct;
  test::TFaultyDisk FDisk;
};

TEST(InterruptedRunTest, StopsWithEveryFileAsItWasOrFinishesItsRenames) {
  // Each request at every point; the message names it.
  const struct {
    int signal;
    const char* name;
  } requests[] = {{SIGINT, "Ctrl+C (SIGINT)"}, {SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}};
  for (const auto& request : requests) {
    for (const TStopPoint& point : kStopPoints) {
      SCOPED_TRACE(std::string(request.name) + " " + point.name);
      TSharedProject project;
      const TSnapshot before = Snapshot(project.Root());
      std::string message;
      {
        TStopAt stop(point, [&] { ::raise(request.signal); });
        TConversionRun run;
        try {
          run.Run(project.Source(), project.Lang(), &stop);
        } catch (const EInterrupted& e) {
          EXPECT_EQ(e.Signal(), request.signal);
          message = e.Message();
        }
      }
      if (point.renamesBegun) {
        EXPECT_EQ(message,
                  std::string("Stopped by ") + request.name + "; every file was written first: the run is complete");
        ExpectSame(Snapshot(project.Root()), CleanResult());
      } else {
        EXPECT_EQ(message, std::string("Stopped by ") + request.name + "; nothing was written");
        ExpectSame(Snapshot(project.Root()), before);
      }
    }
  }
  // A check, stopped, has nothing to undo.
  TSharedProject project;
  const TSnapshot before = Snapshot(project.Root());
  TConversionRun run;
  test::TFaultyDisk disk;
  disk.Faults().BeforeReplace = [](const std::string&) { ADD_FAILURE() << "the check wrote"; };
  const TInterruptScope outer;  // as the request would come during the check
  ::raise(SIGINT);
  EXPECT_THROW(run.Check(project.Source(), project.Lang()), EInterrupted);
  disk.Faults() = {};
  ExpectSame(Snapshot(project.Root()), before);
}

// Killed at any point, a run leaves every file whole: its old bytes or its
// new ones. The next run removes the temporary files it left, says so, and
// finishes the project: the same bytes as one run that was never stopped.
TEST(InterruptedRunTest, AKilledRunIsFinishedByTheNext) {
  for (const TStopPoint& point : kStopPoints) {
    SCOPED_TRACE(point.name);
    TSharedProject project;
    const TSnapshot before = Snapshot(project.Root());
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      TStopAt stop(point, [] { ::raise(SIGKILL); });
      TConversionRun run;
      try {
        run.Run(project.Source(), project.Lang(), &stop);
      } catch (...) {
      }
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the run was not killed";

    const TSnapshot killed = Snapshot(project.Root());
    const std::vector<std::string> left = Temporaries(killed);
    EXPECT_EQ(left.size(), point.temporaries);
    for (const auto& [name, bytes] : killed) {
      if (name.find(".orv-") != std::string::npos) continue;
      EXPECT_TRUE(bytes == before.at(name) || bytes == CleanResult().at(name)) << name << " is not whole";
    }

    TConversionRun next;
    const TRunReport report = next.Run(project.Source(), project.Lang(), nullptr);
    std::vector<std::string> removed;
    for (const std::string& path : report.TemporariesRemoved) removed.push_back(path.substr(project.Root().size() + 1));
    std::sort(removed.begin(), removed.end());
    EXPECT_EQ(removed, left);
    ExpectSame(Snapshot(project.Root()), CleanResult());
  }
}

}  // namespace
}  // namespace orv
