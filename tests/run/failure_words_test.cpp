// What the os layer reports as facts, told in the run's words: a file that
// another run holds, a file changed after the run read it, a stop.

#include "run/failure_words.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <exception>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/errors.h"
#include "faulty_disk.h"
#include "os/files.h"
#include "os/interrupts.h"
#include "os/replace_set.h"
#include "test_support.h"

namespace orv {
namespace {

using test::AsBytes;
using test::ReadBytes;
using test::TFaultyDisk;
using test::TTempDir;
using test::WriteBytes;

// Does Act, and raises what it raises in the run's words.
void InRunWords(const std::function<void()>& act) {
  try {
    act();
  } catch (...) {
    RaiseInRunWords();
  }
}

// Each error the os layer raises as a fact, in the run's words, of its own
// class; a stop whose taker said what it left, and every other error, as
// it was.
TEST(FailureWordsTest, TellsTheFactsInTheRunsWords) {
  const struct {
    const char* Name;
    std::function<void()> Raise;
    std::string Message;
  } cases[] = {
      {"changed file", [] { throw EFileChanged("src/A.dfm"); },
       "src/A.dfm has changed since it was read; nothing was written"},
      {"stop", [] { throw EInterrupted(2); }, "Stopped by " + InterruptName(2) + "; nothing was written"},
      {"stop after the renames", [] { throw EInterrupted(2, std::string(kRunComplete)); },
       "Stopped by " + InterruptName(2) + "; every file was written first: the run is complete"},
      {"another error", [] { throw EFCreateError("L/En.lng", "it is read-only"); },
       "Cannot create file L/En.lng: it is read-only"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    std::exception_ptr raised;
    try {
      InRunWords(c.Raise);
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), c.Message);
      raised = std::current_exception();
    }
    ASSERT_TRUE(raised);
    // Told twice, the words stay the same.
    try {
      InRunWords([&] { std::rethrow_exception(raised); });
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), c.Message);
    }
  }
  EXPECT_THROW(InRunWords([] { throw EFileChanged("src/A.dfm"); }), EFileChanged);
  EXPECT_THROW(InRunWords([] { throw EInterrupted(2); }), EInterrupted);
  EXPECT_THROW(InRunWords([] { throw EFCreateError("L/En.lng", "it is read-only"); }), EFCreateError);
}

// A file that another program changes or removes after it was read is not
// replaced, and neither is any other file of the set.
// Holds FileName and reads it, as a run does.
THeldFile HoldAndRead(const std::string& fileName) {
  THeldFile held = HoldFile(fileName);
  held.Read();
  return held;
}

TEST(ReplaceSetTest, RefusesAFileThatChangedSinceItWasRead) {
  TFaultyDisk disk;
  struct Case {
    const char* name;
    std::function<void(const std::string&)> change;  // applied to b.dfm
  } cases[] = {
      {"moved away", [](const std::string& f) { std::filesystem::rename(f, f + ".moved"); }},
#ifndef _WIN32
      // Windows lets no other program write a held file, nor replace it; one
      // that removes it there only marks it, and Wine hides even the mark.
      {"removed", [](const std::string& f) { std::filesystem::remove(f); }},
      {"rewritten", [](const std::string& f) { WriteBytes(f, "other bytes"); }},
      {"rewritten, same size", [](const std::string& f) { WriteBytes(f, "old c"); }},
      {"grown by a byte", [](const std::string& f) { WriteBytes(f, "old b."); }},
      {"emptied", [](const std::string& f) { WriteBytes(f, ""); }},
      // An editor that saves to a new file and renames it over the old one.
      {"replaced by a copy of itself",
       [](const std::string& f) {
         WriteBytes(f + ".new", "old b");
         std::filesystem::rename(f + ".new", f);
       }},
#endif
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TTempDir dir;
    WriteBytes(dir / "a.lng", "old a");
    WriteBytes(dir / "b.dfm", "old b");
    disk.Faults().BeforeReplace = [&](const std::string& fileName) {
      if (fileName == dir / "b.dfm") c.change(fileName);
    };
    TReplaceSet set;
    set.Add(HoldAndRead(dir / "a.lng"), AsBytes("new a"));
    try {
      InRunWords([&] { set.Add(HoldAndRead(dir / "b.dfm"), AsBytes("new b")); });
      ADD_FAILURE() << "no error";
    } catch (const EFileChanged& e) {
      EXPECT_EQ(e.Message(), dir / "b.dfm" + " has changed since it was read; nothing was written");
    }
    disk.Faults() = {};
    set.Commit();
    EXPECT_EQ(ReadBytes(dir / "a.lng"), AsBytes("old a"));
    EXPECT_EQ(set.Done(), 0u);
  }
  // Unchanged, the file is replaced.
  TTempDir dir;
  WriteBytes(dir / "b.dfm", "old b");
  TReplaceSet set;
  set.Add(HoldAndRead(dir / "b.dfm"), AsBytes("new b"));
  set.Commit();
  EXPECT_EQ(ReadBytes(dir / "b.dfm"), AsBytes("new b"));
}

// Just before the renames every held file is checked once more: a change
// made after its new bytes were staged stops the set before any rename.
TEST(ReplaceSetTest, ChecksEveryFileOnceMoreBeforeTheRenames) {
  TFaultyDisk disk;
  TTempDir dir;
  WriteBytes(dir / "a.lng", "old a");
  WriteBytes(dir / "b.dfm", "old b");
  TReplaceSet set;
  set.Add(HoldAndRead(dir / "a.lng"), AsBytes("new a"));
  set.Add(HoldAndRead(dir / "b.dfm"), AsBytes("new b"));
  disk.Faults().AtStep = [&](TReplaceStep step, size_t) {
    if (step == TReplaceStep::Flush) std::filesystem::rename(dir / "b.dfm", dir / "b.dfm.moved");
  };
  try {
    InRunWords([&] { set.Commit(); });
    ADD_FAILURE() << "no error";
  } catch (const EFileChanged& e) {
    EXPECT_EQ(e.Message(), dir / "b.dfm" + " has changed since it was read; nothing was written");
  }
  EXPECT_EQ(set.Done(), 0u);
  EXPECT_EQ(ReadBytes(dir / "a.lng"), AsBytes("old a"));
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"a.lng", "b.dfm.moved"})) << "a temporary file was left behind";
}

// What another run meets when it would hold FileName now: "" when it holds
// it, else the message of its failure.
std::string HoldInAnotherRun(const std::string& fileName) {
  return test::MessageInAnotherProcess([&] { HoldFile(fileName); });
}

// A held file is another run's to replace: a second run waits a moment and
// then gives up with a message that says so. Once the first has replaced
// it, the file can be held again, and it is then the new file that is held.
TEST(HeldFileTest, KeepsASecondRunOut) {
  TFaultyDisk disk;
  disk.Faults().HoldWait = std::chrono::milliseconds(50);
  TTempDir dir;
  const std::string file = dir / "En.lng";
  WriteBytes(file, "old");
  {
    THeldFile first = HoldFile(file);
    first.Read();
    const std::string refused = HoldInAnotherRun(file);
    EXPECT_THAT(refused, ::testing::StartsWith("Cannot open file " + file + ": another run of the convertor"));
    EXPECT_THAT(refused, ::testing::HasSubstr("holds it"));
    TReplaceSet set;
    set.Add(std::move(first), AsBytes("new"));
    set.Commit();
  }
  EXPECT_EQ(HoldInAnotherRun(file), "");
  THeldFile again = HoldFile(file);
  EXPECT_EQ(again.Read(), AsBytes("new"));
}

}  // namespace
}  // namespace orv
