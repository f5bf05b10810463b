// A project with faults of several kinds: one run of orvconv tells every
// one of them, as lines and as JSON, and writes nothing; a hopeless project
// is told in a hundred lines and a count. On a terminal, standard error
// shows how far the run is; not on a pipe, nor with -q.

// POSIX only (tests/programs/CMakeLists.txt): a read-only file is refused to
// an unprivileged user (setpriv), and the terminal is a pseudo-terminal that
// script(1) makes.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "json_reader.h"
#include "project.h"
#include "run_program.h"

namespace orv {
namespace {

namespace fs = std::filesystem;
using test::AsString;
using test::DataPath;
using test::ReadBytes;
using test::RunOrvconv;
using test::Snapshot;
using test::TOutcome;
using test::TProject;
using test::WriteBytes;

// How a run is made as a user other than root, who passes every
// permission check: the project is that user's, and the run is too.
std::string AsRunUser(const TProject& project) {
  project.OpenToEveryone();
  if (::geteuid() != 0) return "";
  for (const auto& entry : fs::recursive_directory_iterator(project.Root()))
    if (::lchown(entry.path().c_str(), 65534, 65534) != 0) ADD_FAILURE() << "chown " << entry.path();
  return "setpriv --reuid=65534 --regid=65534 --clear-groups";
}

// One fault of the planted project: its file within the project, where in
// it when it is a form saved as text, and its message with "{p}" for the
// project's directory.
struct TPlantedFault {
  std::string File;
  int Line = 0;
  int Column = 0;
  std::string Message;
};

// Two good form files and a good language file, and beside them: a binary
// form file whose stream is damaged, a form saved as text with a syntax
// error, a form saved as text with a bad LangProps item, a damaged
// language file and one the user may not write. In the order of the files.
class TFaultyProject : public TProject {
 public:
  TFaultyProject() {
    AddForm("forms/Form1.dfm", "Form1.dfm");
    AddForm("forms/Form2.dfm", "Form2.dfm");
    AddForm("forms-extra/BadValue.dfm", "Zb.dfm");
    WriteBytes(Source() + "/Zl.dfm", std::string("object Zl: TForm\r\n"
                                                 "  LangProps = <\r\n"
                                                 "    item\r\n"
                                                 "      Name = 'Button1.Caption'\r\n"
                                                 "      ID = abc\r\n"
                                                 "    end>\r\n"
                                                 "end\r\n"));
    WriteBytes(Source() + "/Zt.dfm", std::string("object Zt: TForm\r\n  Caption = 'open\r\nend\r\n"));
    AddLang("lang/Example.lng", "Example.lng");
    const std::string example = AsString(ReadBytes(DataPath("lang/Example.lng")));
    WriteBytes(Lang() + "/Zd.lng", example.substr(0, example.size() - 3));
    AddLang("lang/Order.lng", "Zr.lng");
  }

  static std::vector<TPlantedFault> Faults() {
    return {
        {"src/Zb.dfm", 0, 0, "{p}/src/Zb.dfm: Invalid stream format: unknown value type 99 at offset 24"},
        {"src/Zl.dfm", 5, 12, "{p}/src/Zl.dfm:5:12: 'abc' is not a valid integer value"},
        {"src/Zt.dfm", 2, 18, "{p}/src/Zt.dfm:2:18: Syntax error: unterminated string"},
        {"lang/Zd.lng", 0, 0,
         "The string pool of {p}/lang/Zd.lng ends without the zero byte of the text of entry 2 (identifier 5), "
         "which begins at offset 6"},
        {"lang/Zr.lng", 0, 0, "Cannot create file {p}/lang/Zr.lng: it is read-only"},
    };
  }
  std::string Expand(std::string text) const {
    for (size_t at = text.find("{p}"); at != std::string::npos; at = text.find("{p}", at)) text.replace(at, 3, Root());
    return text;
  }
};

TEST(EveryFaultTest, OneRunTellsEveryFaultAndWritesNothing) {
  for (const bool dry : {false, true}) {
    SCOPED_TRACE(dry ? "dry run" : "run");
    const TFaultyProject project;
    const std::string user = AsRunUser(project);
    ::chmod((project.Lang() + "/Zr.lng").c_str(), 0444);
    const auto before = Snapshot(project.Root());
    std::vector<std::string> args = {"--source", project.Source(), "--lang", project.Lang()};
    if (dry) args.push_back("-n");

    const TOutcome lines = RunOrvconv(args, user);
    EXPECT_EQ(lines.Status, 1);
    EXPECT_EQ(lines.Out, "");
    std::string expected;
    for (const TPlantedFault& fault : TFaultyProject::Faults())
      expected += "orvconv: " + project.Expand(fault.Message) + ".\n";
    expected += "orvconv: The check found 5 faults; nothing was written.\n";
    EXPECT_EQ(lines.Err, expected);

    args.push_back("--json");
    const TOutcome json = RunOrvconv(args, user);
    EXPECT_EQ(json.Status, 1);
    const test::TJsonValue failure = test::ParseJson(json.Out);
    EXPECT_EQ(failure["version"].Number, 1);
    const test::TJsonValue& errors = failure["errors"];
    const std::vector<TPlantedFault> planted = TFaultyProject::Faults();
    ASSERT_EQ(errors.Size(), planted.size());
    for (size_t i = 0; i < errors.Size(); ++i) {
      const TPlantedFault& fault = planted[i];
      SCOPED_TRACE(fault.File);
      EXPECT_EQ(errors[i]["file"].String, project / fault.File);
      EXPECT_EQ(errors[i].Has("line"), fault.Line > 0);
      if (fault.Line > 0) {
        EXPECT_EQ(errors[i]["line"].Number, fault.Line);
        EXPECT_EQ(errors[i]["column"].Number, fault.Column);
      }
      EXPECT_EQ(errors[i]["message"].String, project.Expand(fault.Message));
    }
    EXPECT_EQ(failure["summary"]["errors"].Number, 5);
    EXPECT_EQ(failure["summary"]["errorsNotListed"].Number, 0);

    ::chmod((project.Lang() + "/Zr.lng").c_str(), 0644);
    auto after = Snapshot(project.Root());
    EXPECT_EQ(after, before) << "a file was written";
  }
}

// Past a hundred faults the rest are counted, not listed.
TEST(EveryFaultTest, AHopelessProjectIsToldInAHundredLines) {
  const TProject project;
  project.AddLang("lang/Example.lng", "Example.lng");
  for (int i = 0; i < 105; ++i)
    WriteBytes(project.Source() + "/F" + std::to_string(1000 + i) + ".dfm", std::string("not a form"));
  const TOutcome outcome = RunOrvconv({"-n", "--source", project.Source(), "--lang", project.Lang()});
  EXPECT_EQ(outcome.Status, 1);
  std::vector<std::string> lines;
  for (size_t begin = 0, end; (end = outcome.Err.find('\n', begin)) != std::string::npos; begin = end + 1)
    lines.push_back(outcome.Err.substr(begin, end - begin));
  ASSERT_EQ(lines.size(), 102u) << outcome.Err;
  EXPECT_EQ(lines[0], "orvconv: " + project.Source() + "/F1000.dfm: Invalid stream format.");
  EXPECT_EQ(lines[99], "orvconv: " + project.Source() + "/F1099.dfm: Invalid stream format.");
  EXPECT_EQ(lines[100], "orvconv: and 5 more, not listed");
  EXPECT_EQ(lines[101], "orvconv: The check found 105 faults; nothing was written.");
}

// Standard error on a terminal shows how far the run is and is erased at
// the end; a pipe, or -q, shows none of it.
TEST(EveryFaultTest, ProgressOnATerminalAlone) {
  struct Case {
    const char* name;
    bool terminal;
    std::vector<std::string> extra;
    bool shown;
  } cases[] = {
      {"run on a terminal", true, {}, true},
      {"dry run on a terminal", true, {"-n"}, true},
      {"quiet on a terminal", true, {"-q"}, false},
      {"run into a pipe", false, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TProject project;
    project.AddForm("forms/Form1.dfm", "Form1.dfm");
    project.AddLang("lang/Example.lng", "Example.lng");
    std::vector<std::string> args = {"--source", project.Source(), "--lang", project.Lang()};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    std::optional<TOutcome> outcome = c.terminal ? test::RunOrvconvOnTerminal(args) : RunOrvconv(args);
    if (!outcome) GTEST_SKIP() << "script(1) is needed for a terminal";
    EXPECT_EQ(outcome->Status, 0) << outcome->Err;
    const std::string line = "file 1 of 2: " + project.Source() + "/Form1.dfm";
    EXPECT_EQ(outcome->Err.find(line) != std::string::npos, c.shown) << outcome->Err;
    if (c.shown) {
      // Erased at the end, before anything else.
      EXPECT_EQ(outcome->Err.rfind("\r\033[K"), outcome->Err.size() - 4) << outcome->Err;
    }
    EXPECT_EQ(outcome->Out.find(line), std::string::npos);
  }
}

}  // namespace
}  // namespace orv
