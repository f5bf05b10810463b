// The warnings of a run, end to end: orvconv over a project with a few
// faults of each kind planted in it reports exactly those, as lines and as
// JSON, in the dry run and in the run; --strict makes them faults.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "json_reader.h"
#include "project.h"
#include "run_program.h"

namespace orv {
namespace {

using test::RunOrvconv;
using test::Snapshot;
using test::TOutcome;
using test::TPlantedProject;
using test::TSnapshot;

std::vector<std::string> Args(const TPlantedProject& project, std::vector<std::string> more) {
  std::vector<std::string> args = {"--source", project.Source(), "-r", "--lang", project.Lang()};
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

// The lines of Out from the first heading of a warning kind up to the
// summary, which is the last line.
std::vector<std::string> WarningBlock(const std::string& out) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < out.size()) {
    const size_t end = out.find('\n', at);
    lines.push_back(out.substr(at, end - at));
    at = end + 1;
  }
  size_t first = 0;
  while (first < lines.size() && (lines[first].starts_with("form file ") || lines[first].starts_with("language file ")))
    ++first;
  return std::vector<std::string>(lines.begin() + static_cast<ptrdiff_t>(first), lines.end() - 1);
}

TEST(WarningsProjectTest, DryRunAndRunPrintThePlantedFaults) {
  TPlantedProject project;
  const TSnapshot before = Snapshot(project.Root());
  const std::string counts = ", 9 warnings, 5 hints\n";

  const TOutcome dry = RunOrvconv(Args(project, {"--dry-run"}));
  ASSERT_EQ(dry.Status, 0) << dry.Err;
  EXPECT_EQ(dry.Err, "");
  EXPECT_EQ(WarningBlock(dry.Out), project.WarningLines()) << dry.Out;
  EXPECT_TRUE(dry.Out.ends_with(counts)) << dry.Out;
  EXPECT_EQ(Snapshot(project.Root()), before);

  // -q: errors alone, and warnings are none.
  const TOutcome quiet = RunOrvconv(Args(project, {"--dry-run", "-q"}));
  EXPECT_EQ(quiet.Status, 0);
  EXPECT_EQ(quiet.Out, "");
  EXPECT_EQ(quiet.Err, "");

  // The run writes, and says the same.
  const TOutcome run = RunOrvconv(Args(project, {}));
  ASSERT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(WarningBlock(run.Out), project.WarningLines()) << run.Out;
  EXPECT_TRUE(run.Out.ends_with(counts)) << run.Out;
  EXPECT_NE(Snapshot(project.Root()), before);
}

TEST(WarningsProjectTest, JsonListsEachWarningAndHint) {
  TPlantedProject project;
  for (const bool dry : {true, false}) {
    SCOPED_TRACE(dry ? "dry run" : "run");
    const TOutcome outcome = RunOrvconv(Args(project, {"--json", dry ? "-n" : "--recursive"}));
    ASSERT_EQ(outcome.Status, 0) << outcome.Err;
    const test::TJsonValue report = test::ParseJson(outcome.Out);
    for (const bool hints : {false, true}) {
      const std::vector<TPlantedProject::TPlanted> planted = hints ? project.Hints() : project.Warnings();
      const test::TJsonValue& list = report[hints ? "hints" : "warnings"];
      ASSERT_EQ(list.Size(), planted.size());
      for (size_t i = 0; i < planted.size(); ++i) {
        const TPlantedProject::TPlanted& p = planted[i];
        const test::TJsonValue& w = list[i];
        SCOPED_TRACE(p.Kind + " " + p.File);
        EXPECT_EQ(w["kind"].String, p.Kind);
        EXPECT_EQ(w["file"].String, project / p.File);
        EXPECT_EQ(w.Has("line"), p.Line > 0);
        if (p.Line > 0) {
          EXPECT_EQ(w["line"].Number, p.Line);
          EXPECT_EQ(w["column"].Number, p.Column);
        }
        EXPECT_EQ(w.Has("binding") ? w["binding"].String : "", p.Binding);
        EXPECT_EQ(w.Has("ident") ? static_cast<int32_t>(w["ident"].Number) : -1, p.Ident);
        EXPECT_EQ(w.Has("langFile") ? w["langFile"].String : "", p.LangFile.empty() ? "" : project / p.LangFile);
        EXPECT_FALSE(w["message"].String.empty());
      }
    }
    EXPECT_EQ(report["summary"]["warnings"].Number, 9);
    EXPECT_EQ(report["summary"]["hints"].Number, 5);
    if (!dry) break;
  }
}

// --strict: the warnings are faults; the report is that of a dry run, the
// exit status 1, and not a byte changes. Hints alone are no faults.
TEST(WarningsProjectTest, StrictFailsAndWritesNothing) {
  TPlantedProject project;
  const TSnapshot before = Snapshot(project.Root());
  for (const bool dry : {false, true}) {
    SCOPED_TRACE(dry ? "dry run" : "run");
    const TOutcome strict = RunOrvconv(
        Args(project, dry ? std::vector<std::string>{"--strict", "-n"} : std::vector<std::string>{"--strict"}));
    EXPECT_EQ(strict.Status, 1);
    EXPECT_EQ(strict.Err, "orvconv: 9 warnings found, which --strict makes faults: nothing was written.\n");
    EXPECT_EQ(WarningBlock(strict.Out), project.WarningLines()) << strict.Out;
    EXPECT_TRUE(strict.Out.ends_with(
        "1 language file to give bindings, 0 language files to leave alone, 9 warnings, 5 hints\n"))
        << strict.Out;
    EXPECT_EQ(Snapshot(project.Root()), before);
  }
  const TOutcome json = RunOrvconv(Args(project, {"--strict", "--json"}));
  EXPECT_EQ(json.Status, 1);
  EXPECT_TRUE(test::ParseJson(json.Out)["dryRun"].Bool);
  EXPECT_EQ(Snapshot(project.Root()), before);

  // Without the form files that hold the faults only hints are left, and a
  // strict run goes through.
  TPlantedProject repaired;
  std::filesystem::remove_all(repaired.Source() + "/old");
  std::filesystem::remove(repaired.Source() + "/About.dfm");
  std::filesystem::remove(repaired.Source() + "/Options.dfm");
  std::filesystem::remove(repaired.Source() + "/Main.dfm");
  const TOutcome passes = RunOrvconv(Args(repaired, {"--strict"}));
  EXPECT_EQ(passes.Status, 0) << passes.Err;
  EXPECT_TRUE(passes.Out.ends_with(", 5 hints\n")) << passes.Out;
}

}  // namespace
}  // namespace orv
