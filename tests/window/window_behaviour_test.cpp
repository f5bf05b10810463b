// The window's behaviour, driven through a view that writes down what the
// window would show.

#include "window/window_behaviour.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/errors.h"
#include "os/files.h"
#include "os/interrupts.h"

namespace orv {
namespace {

using namespace std::chrono_literals;
using TTime = std::chrono::steady_clock::time_point;

// Writes down every call of the behaviour, one line each ("File=Form1",
// "Line shown", "input off", "paint", ...); its boxes hold texts of their own.
class TFakeView : public TWindowView {
 public:
  std::string BoxText(TDirectoryBox box) override {
    if (!Refusal.empty()) throw Exception(Refusal);
    return Boxes[Index(box)];
  }
  void SetBoxText(TDirectoryBox box, const std::string& text) override { Boxes[Index(box)] = text; }
  void SetCaption(TProgressLabel label, const std::string& caption) override {
    Calls.push_back(Name(label) + "=" + caption);
  }
  void ShowLabel(TProgressLabel label, bool visible) override {
    Calls.push_back(Name(label) + (visible ? " shown" : " hidden"));
  }
  void EnableInput(bool enabled) override { Calls.push_back(enabled ? "input on" : "input off"); }
  void ShowMemo(const std::vector<std::string>& lines, bool scrolls) override {
    Calls.push_back(scrolls ? "memo scrolls" : "memo");
    Memo = lines;
  }
  void ShowError(const std::string& caption, const std::string& text) override {
    Calls.push_back("error " + caption + ": " + text);
  }
  void ProcessMessages() override {
    Calls.push_back("paint");
    if (WhilePainting) WhilePainting();
  }
  void CloseWindow() override { Calls.push_back("close"); }

  std::string Boxes[2];
  std::vector<std::string> Calls;
  std::vector<std::string> Memo;        // what ShowMemo put there last
  std::string Refusal;                  // what BoxText raises, when not empty
  std::function<void()> WhilePainting;  // what the user does while the window paints

 private:
  static size_t Index(TDirectoryBox box) { return box == TDirectoryBox::Source ? 0 : 1; }
  static std::string Name(TProgressLabel label) {
    switch (label) {
      case TProgressLabel::File:
        return "File";
      case TProgressLabel::Line:
        return "Line";
      case TProgressLabel::Progress:
        break;
    }
    return "Progress";
  }
};

// One report of a run, Delay after the one before it.
struct TReport {
  std::chrono::milliseconds Delay;
  const char* File;  // a file caption, or null for a line
  int32_t Line;
};

// Stands in for the run: makes its reports on the fake clock's time and
// then ends or fails.
class TStandInRun : public TRunner {
 public:
  explicit TStandInRun(TTime& now) : FNow(now) {}
  TRunReport Check(const std::vector<std::string>&, const std::string&) override { return {}; }
  TRunReport Run(const std::vector<std::string>& sourceDirs, const std::string& langDir,
                 TRunObserver* observer) override {
    Dirs.push_back(sourceDirs.at(0) + "|" + langDir);
    size_t file = 0;
    for (const TReport& report : Reports) {
      FNow += report.Delay;
      if (report.File) {
        if (Files) observer->FileBegun(file++, *Files, report.File);
        observer->FileChanged(report.File);
      } else {
        observer->LineChanged(report.Line);
      }
    }
    if (Interrupt != 0) throw EInterrupted(Interrupt, "nothing was written");
    if (!Faults.empty() || FaultsMore > 0) throw ERunFaults(Faults, FaultsMore);
    if (!Failure.empty()) throw Exception(Failure);
    return Answer;
  }

  // How many files the run says it reads, before each file caption, if it
  // says how far it is.
  std::optional<size_t> Files;
  std::vector<TReport> Reports;
  TRunReport Answer;  // what a run that goes through gives
  std::string Failure;
  std::vector<TRunFault> Faults;  // the faults of a check that found several
  size_t FaultsMore = 0;
  int Interrupt = 0;  // the signal that stops the run, 0 for none
  std::vector<std::string> Dirs;

 private:
  TTime& FNow;
};

// A window over the stand-in run, on a fake clock.
struct TWindow {
  TWindow() {
    auto run = std::make_unique<TStandInRun>(Now);
    Run = run.get();
    Behaviour = std::make_unique<TWindowBehaviour>(View, std::move(run));
    Behaviour->SetClock([this] { return Now; });
    Behaviour->FormCreate();
  }
  TTime Now{1h};
  TFakeView View;
  TStandInRun* Run;
  std::unique_ptr<TWindowBehaviour> Behaviour;
};

TEST(WindowBehaviourTest, OpensWithTheCurrentDirectoryInBothBoxes) {
  TWindow window;
  EXPECT_EQ(window.View.Boxes[0], GetCurrentDir());
  EXPECT_EQ(window.View.Boxes[1], GetCurrentDir());
  EXPECT_TRUE(window.View.Calls.empty());
}

TEST(WindowBehaviourTest, PressRunsOverTheBoxesAndShowsTheEnd) {
  TWindow window;
  window.View.Boxes[0] = "C:\\project\\src";
  window.View.Boxes[1] = "C:\\";
  window.Run->Reports = {{0ms, "Form1", 0}, {50ms, nullptr, 10}, {50ms, "Processing Main", 0}};
  window.Behaviour->btConvertClick();
  EXPECT_EQ(window.Run->Dirs, std::vector<std::string>{"C:\\project\\src|C:\\"});
  EXPECT_EQ(window.View.Calls,
            (std::vector<std::string>{"input off", "File shown", "Line shown", "File=Form1", "paint", "Line=10",
                                      "paint", "File=Processing Main", "paint", "File=Converting complete",
                                      "Line hidden", "memo scrolls", "input on"}));

  // The next press shows both labels again and leaves their captions.
  window.View.Calls.clear();
  window.Run->Reports.clear();
  window.Behaviour->btConvertClick();
  EXPECT_EQ(window.View.Calls,
            (std::vector<std::string>{"input off", "File shown", "Line shown", "File=Converting complete",
                                      "Line hidden", "memo scrolls", "input on"}));
  EXPECT_EQ(window.Run->Dirs.size(), 2u);
}

// The screen is brought up to date at most once per interval, with the
// latest captions, and once more at the end of the run.
TEST(WindowBehaviourTest, ScreenKeepsUpWithTheLatestReports) {
  struct Case {
    const char* name;
    std::vector<TReport> reports;
    std::vector<std::string> shown;  // what reached the screen, "paint" for each update
  } cases[] = {
      {"lines closer than the interval wait for it",
       {{0ms, "Form1", 0}, {20ms, nullptr, 1}, {20ms, nullptr, 2}, {20ms, nullptr, 3}},
       {"File=Form1", "paint", "Line=2", "paint", "Line=3", "paint"}},
      {"a file caption between updates comes with the next one",
       {{0ms, "Form1", 0}, {1ms, nullptr, 7}, {1ms, "Form2", 0}, {1ms, nullptr, 1}, {40ms, nullptr, 2}},
       {"File=Form1", "paint", "File=Form2", "Line=2", "paint"}},
      {"the last file's caption at the end",
       {{0ms, "Form1", 0}, {1ms, nullptr, 9}, {1ms, "Processing Main", 0}},
       {"File=Form1", "paint", "File=Processing Main", "Line=9", "paint"}},
      {"reports far apart each at once",
       {{0ms, "Form1", 0}, {33ms, nullptr, 1}, {100ms, nullptr, 2}},
       {"File=Form1", "paint", "Line=1", "paint", "Line=2", "paint"}},
  };
  for (const Case& c : cases) {
    TWindow window;
    window.Run->Reports = c.reports;
    window.Behaviour->btConvertClick();
    std::vector<std::string> shown;
    for (const std::string& call : window.View.Calls) {
      if (call.starts_with("File=") || call.starts_with("Line=") || call == "paint") shown.push_back(call);
    }
    shown.pop_back();  // "File=Converting complete"
    EXPECT_EQ(shown, c.shown) << c.name;
  }
}

TEST(WindowBehaviourTest, FailureShowsTheMessageAndLeavesTheLabels) {
  struct Case {
    const char* name;
    std::string failure;
    std::string refusal;  // what reading a box raises
    std::string shown;
    size_t runs;
  } cases[] = {
      {"stop appended", "Cannot create file C:\\lang\\Old.lng", "",
       "error ORV convertor: Cannot create file C:\\lang\\Old.lng.", 1},
      {"stop present", "Invalid stream format.", "", "error ORV convertor: Invalid stream format.", 1},
      {"box the code page cannot hold", "", "The source directory box holds a character",
       "error ORV convertor: The source directory box holds a character.", 0},
  };
  for (const Case& c : cases) {
    TWindow window;
    window.Run->Reports = {{0ms, "Form1", 0}, {1ms, nullptr, 12}, {1ms, "Processing Main", 0}};
    window.Run->Failure = c.failure;
    window.View.Refusal = c.refusal;
    window.Behaviour->btConvertClick();
    EXPECT_EQ(window.Run->Dirs.size(), c.runs) << c.name;
    ASSERT_GE(window.View.Calls.size(), 2u);
    // The input comes back before the error box, and the labels stay visible.
    const std::vector<std::string> end(window.View.Calls.end() - 2, window.View.Calls.end());
    EXPECT_EQ(end, (std::vector<std::string>{"input on", c.shown})) << c.name;
    for (const std::string& call : window.View.Calls) {
      EXPECT_NE(call, "File=Converting complete") << c.name;
      EXPECT_NE(call, "Line hidden") << c.name;
    }
    if (c.runs > 0) {
      const std::vector<std::string> last(window.View.Calls.end() - 6, window.View.Calls.end() - 2);
      EXPECT_EQ(last, (std::vector<std::string>{"File=Processing Main", "Line=12", "paint", "memo scrolls"})) << c.name;
    }
  }
}

// A run that a signal stopped (Ctrl+C in the terminal, SIGTERM) closes the
// window without an error box, and the program learns the signal to end by.
TEST(WindowBehaviourTest, ARunStoppedByASignalClosesTheWindow) {
  TWindow window;
  window.Run->Reports = {{0ms, "Form1", 0}};
  window.Run->Interrupt = 15;
  EXPECT_FALSE(window.Behaviour->Interrupted());
  window.Behaviour->btConvertClick();
  EXPECT_EQ(window.Behaviour->Interrupted(), 15);
  EXPECT_EQ(window.View.Calls.back(), "close");
  for (const std::string& call : window.View.Calls) {
    EXPECT_EQ(call.rfind("error", 0), std::string::npos) << call;
    EXPECT_NE(call, "File=Converting complete");
  }
}

// While the window paints during a run, a press and a close do nothing but
// note the close, which comes once the run has ended (after its error box).
TEST(WindowBehaviourTest, PressAndCloseDuringARunWait) {
  for (const std::string failure : {"", "Invalid stream format"}) {
    TWindow window;
    window.Run->Reports = {{0ms, "Form1", 0}};
    window.Run->Failure = failure;
    std::vector<bool> mayClose;
    window.View.WhilePainting = [&] {
      if (!window.Behaviour->Running()) return;
      window.Behaviour->btConvertClick();
      mayClose.push_back(window.Behaviour->CloseQuery());
    };
    EXPECT_TRUE(window.Behaviour->CloseQuery());
    window.Behaviour->btConvertClick();
    EXPECT_EQ(window.Run->Dirs.size(), 1u) << failure;
    EXPECT_EQ(mayClose, std::vector<bool>{false}) << failure;
    EXPECT_EQ(window.View.Calls.back(), "close") << failure;
    EXPECT_EQ(std::count(window.View.Calls.begin(), window.View.Calls.end(), "input off"), 1) << failure;
    EXPECT_FALSE(window.Behaviour->Running());
  }
}

// A report with a binding to a component not in its form, and a hint.
TRunReport ReportWithWarnings() {
  TRunReport report;
  report.FormFiles = {
      {"C:\\src\\Main.dfm", 1, true, std::make_shared<const TFormBindings>(TBindingList{{"Main.lbGone.Caption", 7}})}};
  report.Warnings.Places = {{}};
  report.Warnings.MissingComponents = {{TBindingRef{0, 0}, -1}};
  report.Warnings.Counts[static_cast<size_t>(TWarningKind::ComponentNotInForm)] = 1;
  return report;
}

// After a run the memo shows its report in place of the instructions: the
// summary, each file's line, the warnings; it says so when nothing changed.
TEST(WindowBehaviourTest, MemoShowsTheReportOfARun) {
  TRunReport changed = ReportWithWarnings();
  changed.LangFiles = {{"C:\\lang\\En.lng", false, ""}};
  TRunReport unchanged;
  unchanged.FormFiles = {{"C:\\src\\Plain.dfm", 0, false}};
  unchanged.LangFiles = {{"C:\\lang\\En.lng", true, "already converted"}};
  TRunReport hints = ReportWithWarnings();
  hints.Warnings.Counts = {};
  hints.Warnings.MissingComponents.clear();
  hints.Warnings.AncestorsNotInRun = {{0, {0}, "no unit Main.pas beside C:\\src\\Main.dfm names the ancestor"}};
  hints.Warnings.Counts[static_cast<size_t>(TWarningKind::AncestorNotInRun)] = 1;
  struct Case {
    const char* name;
    TRunReport report;
    std::vector<std::string> memo;
  } cases[] = {
      {"files changed, with a warning",
       changed,
       {SummaryLine(changed, false), "", "form file C:\\src\\Main.dfm: 1 binding",
        "language file C:\\lang\\En.lng: converted", "", "The run found 1 warning:", "",
        "Component not in the form: 1 warning",
        "  C:\\src\\Main.dfm: Main.lbGone.Caption: identifier 7: the form has no component lbGone"}},
      {"nothing changed",
       unchanged,
       {"Nothing to do: every file is converted already", SummaryLine(unchanged, false), "",
        "form file C:\\src\\Plain.dfm: 0 bindings, no LangProps property: left as it is",
        "language file C:\\lang\\En.lng: left alone (already converted)"}},
      {"no file at all",
       TRunReport(),
       {"Nothing to do: the directories hold no form file and no language file", SummaryLine(TRunReport(), false)}},
      {"hints alone",
       hints,
       {SummaryLine(hints, false), "", "form file C:\\src\\Main.dfm: 1 binding", "", "The run found 1 hint:", "",
        "Ancestor not in the run: 1 hint",
        "  C:\\src\\Main.dfm: the form is inherited and holds no component for 1 binding (Main.lbGone.Caption); "
        "its ancestor's form is not in the run (no unit Main.pas beside C:\\src\\Main.dfm names the ancestor), so "
        "whether the components are there cannot be told"}},
  };
  TWindow window;
  for (const Case& c : cases) {
    // Each run's report takes the place of the last one's.
    window.View.Calls.clear();
    window.Run->Answer = c.report;
    window.Behaviour->btConvertClick();
    EXPECT_EQ(window.View.Calls,
              (std::vector<std::string>{"input off", "File shown", "Line shown", "File=Converting complete",
                                        "Line hidden", "memo scrolls", "input on"}))
        << c.name;
    EXPECT_EQ(window.View.Memo, c.memo) << c.name;
  }
}

// A failure says what failed in the error box, the first faults of a
// check that found several among them, and lists every fault in the memo.
TEST(WindowBehaviourTest, FailureListsItsFaultsInTheBoxAndTheMemo) {
  const TRunFault formFault{"C:\\src\\Main.dfm", 3, 1, "C:\\src\\Main.dfm:3:1: Syntax error: a property name expected"};
  const TRunFault formFault2{"C:\\src\\Main.dfm", 9, 2, "C:\\src\\Main.dfm:9:2: 'x' is not a valid integer value"};
  const TRunFault langFault{"C:\\lang\\En\033[8m.lng", 0, 0,
                            "C:\\lang\\En\033[8m.lng: Not a language file or old version (1.1)"};
  std::vector<TRunFault> twelve;
  std::vector<std::string> twelveInMemo;
  for (int i = 1; i <= 12; ++i) {
    const std::string name = "C:\\src\\F" + std::to_string(i) + ".dfm";
    twelve.push_back({name, 0, 0, name + ": Invalid stream format"});
    twelveInMemo.push_back("  " + name + ": Invalid stream format");
  }
  std::string firstTen;
  for (int i = 1; i <= 10; ++i) firstTen += "\nC:\\src\\F" + std::to_string(i) + ".dfm: Invalid stream format";
  std::vector<std::string> longMemo = {"The check found 17 faults; nothing was written:", ""};
  longMemo.insert(longMemo.end(), twelveInMemo.begin(), twelveInMemo.end());
  longMemo.push_back("  and 5 more");

  struct Case {
    const char* name;
    std::vector<TRunFault> faults;
    size_t more;
    std::string failure;  // a failure of another kind
    std::string box;
    std::vector<std::string> memo;
  } cases[] = {
      {"one fault of the check",
       {formFault},
       0,
       "",
       "C:\\src\\Main.dfm:3:1: Syntax error: a property name expected.",
       {"The run failed:", "", "C:\\src\\Main.dfm:3:1: Syntax error: a property name expected."}},
      {"several faults in two files, names shown safely",
       {formFault, formFault2, langFault},
       0,
       "",
       "2 files cannot be converted; nothing was written.\n"
       "\nC:\\src\\Main.dfm:3:1: Syntax error: a property name expected"
       "\nC:\\src\\Main.dfm:9:2: 'x' is not a valid integer value"
       "\nC:\\lang\\En\\033[8m.lng: Not a language file or old version (1.1)",
       {"2 files cannot be converted; nothing was written:", "",
        "  C:\\src\\Main.dfm:3:1: Syntax error: a property name expected",
        "  C:\\src\\Main.dfm:9:2: 'x' is not a valid integer value",
        "  C:\\lang\\En\\033[8m.lng: Not a language file or old version (1.1)"}},
      {"more than the box holds and the check lists", twelve, 5, "",
       "The check found 17 faults; nothing was written.\n" + firstTen + "\nand 7 more, listed in the window", longMemo},
      {"a failure of another kind",
       {},
       0,
       "Cannot create file C:\\lang\\Old.lng",
       "Cannot create file C:\\lang\\Old.lng.",
       {"The run failed:", "", "Cannot create file C:\\lang\\Old.lng."}},
  };
  for (const Case& c : cases) {
    TWindow window;
    window.Run->Faults = c.faults;
    window.Run->FaultsMore = c.more;
    window.Run->Failure = c.failure;
    window.Behaviour->btConvertClick();
    EXPECT_EQ(window.View.Calls.back(), "error ORV convertor: " + c.box) << c.name;
    EXPECT_EQ(window.View.Memo, c.memo) << c.name;
    EXPECT_EQ(std::count(window.View.Calls.begin(), window.View.Calls.end(), "memo scrolls"), 1) << c.name;
    EXPECT_EQ(std::count(window.View.Calls.begin(), window.View.Calls.end(), "File=Converting complete"), 0) << c.name;
  }
}

// How far the run is reaches the screen with the other labels, at their
// pace, once the run has begun a file; a complete run hides it with the
// line counter, a failed one leaves it.
TEST(WindowBehaviourTest, ProgressCountsTheFilesWithTheLabels) {
  TWindow window;
  window.Run->Files = 3;
  window.Run->Reports = {{0ms, "Form1", 0}, {1ms, nullptr, 5}, {1ms, "Form2", 0}, {40ms, "Processing En", 0}};
  window.Behaviour->btConvertClick();
  EXPECT_EQ(window.View.Calls,
            (std::vector<std::string>{"input off", "File shown", "Line shown", "File=Form1", "Progress=file 1 of 3",
                                      "Progress shown", "paint", "File=Processing En", "Line=5", "Progress=file 3 of 3",
                                      "paint", "File=Converting complete", "Line hidden", "Progress hidden",
                                      "memo scrolls", "input on"}));

  // The next run counts afresh; after its failure the label stays.
  window.View.Calls.clear();
  window.Run->Files = 4;
  window.Run->Reports = {{0ms, "Form1", 0}};
  window.Run->Failure = "Invalid stream format";
  window.Behaviour->btConvertClick();
  EXPECT_EQ(std::vector<std::string>(window.View.Calls.begin(), window.View.Calls.begin() + 7),
            (std::vector<std::string>{"input off", "File shown", "Line shown", "File=Form1", "Progress=file 1 of 4",
                                      "Progress shown", "paint"}));
  for (const std::string& call : window.View.Calls) EXPECT_NE(call, "Progress hidden");

  // Once shown, a later run shows it again without another call to show it.
  window.View.Calls.clear();
  window.Run->Failure.clear();
  window.Behaviour->btConvertClick();
  EXPECT_EQ(std::count(window.View.Calls.begin(), window.View.Calls.end(), "Progress shown"), 0);
  EXPECT_EQ(std::count(window.View.Calls.begin(), window.View.Calls.end(), "Progress=file 1 of 4"), 1);
  EXPECT_EQ(std::count(window.View.Calls.begin(), window.View.Calls.end(), "Progress hidden"), 1);

  // A run that finds no file shows no progress.
  TWindow empty;
  empty.Run->Files = 0;
  empty.Behaviour->btConvertClick();
  for (const std::string& call : empty.View.Calls) EXPECT_FALSE(call.starts_with("Progress")) << call;
}

// The program's arguments: the directories the window opens on, the help,
// the version, and what is refused.
TEST(WindowBehaviourTest, ArgumentsFillTheBoxesOrAskForHelp) {
  using TAsk = TWindowArgs::TAsk;
  struct Case {
    const char* name;
    std::vector<std::string> args;
    bool slashHelp;
    TAsk ask;
    std::vector<std::string> dirs;
    std::string error;
  } cases[] = {
      {"none", {}, false, TAsk::Window, {}, ""},
      {"source and language directory", {"/p/src", "/p/lang"}, false, TAsk::Window, {"/p/src", "/p/lang"}, ""},
      {"the source directory in both boxes", {"/p"}, false, TAsk::Window, {"/p", "/p"}, ""},
      {"a directory after --", {"--", "-src", "--help"}, false, TAsk::Window, {"-src", "--help"}, ""},
      {"a lone dash is a directory", {"-"}, false, TAsk::Window, {"-", "-"}, ""},
      {"--help", {"--help"}, false, TAsk::Help, {}, ""},
      {"--help wins over directories", {"/p", "--help"}, false, TAsk::Help, {}, ""},
      {"/? on Windows", {"/?"}, true, TAsk::Help, {}, ""},
      {"/? elsewhere is a path", {"/?"}, false, TAsk::Window, {"/?", "/?"}, ""},
      {"--version", {"--version"}, false, TAsk::Version, {}, ""},
      {"an unknown option", {"-x", "/p"}, false, TAsk::UsageError, {}, "unknown option '-x'"},
      {"an empty directory", {""}, false, TAsk::UsageError, {}, "a directory named by an empty argument"},
      {"three directories",
       {"/a", "/b", "/c\033"},
       false,
       TAsk::UsageError,
       {},
       "one argument too many: '/c\\033' (a source and a language directory at most)"},
  };
  for (const Case& c : cases) {
    const TWindowArgs read = ReadWindowArgs(c.args, c.slashHelp);
    EXPECT_EQ(read.Ask, c.ask) << c.name;
    EXPECT_EQ(read.Dirs, c.dirs) << c.name;
    EXPECT_EQ(read.Error, c.error) << c.name;
  }
  EXPECT_TRUE(WindowHelpText(false).starts_with("Usage: orv_conv [SOURCE_DIR [LANG_DIR]]\n"));
  EXPECT_NE(WindowHelpText(true).find("\n  /?, --help "), std::string::npos);
  EXPECT_EQ(WindowHelpText(false).find("/?"), std::string::npos);
  EXPECT_EQ(WindowUsageErrorText("unknown option '-x'"),
            "orv_conv: unknown option '-x'\nTry 'orv_conv --help' for more information.\n");

  // The window opens on them: the boxes take them in place of the current
  // directory; none leaves the boxes be.
  TWindow window;
  window.Behaviour->OpenOn({});
  EXPECT_EQ(window.View.Boxes[0], GetCurrentDir());
  window.Behaviour->OpenOn({"/p/src", "/p/lang"});
  EXPECT_EQ(window.View.Boxes[0], "/p/src");
  EXPECT_EQ(window.View.Boxes[1], "/p/lang");
}

TEST(WindowLayoutTest, MemoHoldsItsFifteenLines) {
  const std::string text = MemoText("\r\n");
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), TWindowLayout::kMemoLineCount - 1);
  EXPECT_TRUE(text.starts_with("Convertor instructions:\r\n\r\n1. Backup your project"));
  EXPECT_TRUE(text.ends_with("version 2.0 of Orvell\r\n\r\nThat's all."));
  EXPECT_EQ(MemoText("\n").find('\r'), std::string::npos);
}

TEST(WindowLayoutTest, LineCounterStandsRightOfTheFileLabel) {
  EXPECT_EQ(LineLabelPlace({84, 315, 42, 13}, 3, 13), (TWindowRect{132, 315, 3, 13}));
  EXPECT_EQ(LineLabelPlace({84, 315, 100, 13}, 18, 13), (TWindowRect{190, 315, 18, 13}));
}

// At the right end of the line, under the boxes' right edge, unless the
// line counter reaches that far.
TEST(WindowLayoutTest, ProgressStandsAtTheEndOfTheLine) {
  EXPECT_EQ(ProgressLabelPlace({132, 315, 18, 13}, 70, 13), (TWindowRect{221, 315, 70, 13}));
  EXPECT_EQ(ProgressLabelPlace({200, 315, 30, 13}, 70, 13), (TWindowRect{236, 315, 70, 13}));
  EXPECT_EQ(ProgressLabelPlace({198, 473, 27, 20}, 105, 20, 437, 9), (TWindowRect{332, 473, 105, 20}));
}

TEST(WindowLayoutTest, WindowIsKeptOnTheScreen) {
  struct Case {
    const char* name;
    TWindowRect workArea;
    TWindowRect kept;
  } cases[] = {
      {"fits: the layout's place", {0, 0, 1024, 768}, {259, 82, 314, 337}},
      {"narrow screen: moved left", {0, 0, 480, 800}, {166, 82, 314, 337}},
      {"short screen: moved up", {0, 0, 800, 360}, {259, 23, 314, 337}},
      {"work area right of a task bar", {300, 0, 1000, 700}, {300, 82, 314, 337}},
      {"screen smaller than the window: top left on it", {0, 0, 300, 200}, {0, 0, 314, 337}},
  };
  for (const Case& c : cases) EXPECT_EQ(KeepOnScreen(TWindowLayout::kMainForm, c.workArea), c.kept) << c.name;
}

TEST(WindowLayoutTest, PlacesScaleWithTheDpi) {
  EXPECT_EQ(ScaleToDpi(TWindowLayout::kMemo1.Place, 96), TWindowLayout::kMemo1.Place);
  EXPECT_EQ(ScaleToDpi(TWindowLayout::kMemo1.Place, 144), (TWindowRect{0, 0, 471, 302}));
  EXPECT_EQ(ScaleToDpi(TWindowLayout::kMainForm, 120), (TWindowRect{324, 103, 393, 421}));
  EXPECT_EQ(ScaleToDpi(-11, 144), -17);
}

}  // namespace
}  // namespace orv
