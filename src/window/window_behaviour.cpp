/*
 * Turns a run of the converter into what the window shows, reaching the screen through TWindowView
 * alone. btConvertClick reads the boxes and passes itself to the runner as observer; the runner
 * reports back through FileBegun, FileChanged and LineChanged, which store what is due and leave
 * the moment of showing it to UpdateLabels. The run ends in a report or a failure, which free
 * functions turn into memo and error box text. FRunning ties the press to CloseQuery, since
 * messages are served in mid-run. The argument and placement functions depend on their parameters
 * alone and touch no window.
 */
#include "window/window_behaviour.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <set>

#include "base/text.h"
#include "os/files.h"
#include "os/interrupts.h"
#include "os/paths.h"
#include "winlocale/code_page.h"
#include "run/about.h"
#include "run/error_text.h"
#include "run/warnings.h"

namespace orv {

std::string AboutText() { return std::string(kAppTitle) + " " + ORV_VERSION; }

std::string AboutBoxText() { return AboutText() + "\n" + kCopyrightNotice; }

std::string MemoText(const char* separator) {
  std::string text;
  for (int i = 0; i < TWindowLayout::kMemoLineCount; ++i) {
    if (i > 0) text += separator;
    text += TWindowLayout::kMemoLines[i];
  }
  return text;
}

// Needs at least one warning or hint, which ReportMemoLines checks first; with neither, the
// opening line would have nothing to count. With 2 warnings and 1 hint it reads "The run found 2
// warnings and 1 hint:".
std::vector<std::string> WarningsMemoLines(const TRunReport& report) {
  const size_t warnings = report.Warnings.WarningCount();
  const size_t hints = report.Warnings.HintCount();
  std::string found = warnings > 0 ? Plural(warnings, "warning", "warnings") : "";
  if (hints > 0) found += (found.empty() ? "" : " and ") + Plural(hints, "hint", "hints");
  std::vector<std::string> lines = {"The run found " + found + ":", ""};
  ForEachWarningLine(report, kWarningLinesPerKind, [&](const std::string& line) { lines.push_back(ShownText(line)); });
  return lines;
}

std::string MemoTextOf(const std::string& text) {
  if (kFileNamesAreBytes && IsUtf8(text)) return text;
  return CodePageToUtf8(text, AnsiCodePage());
}

std::vector<std::string> ReportMemoLines(const TRunReport& report) {
  std::vector<std::string> lines;
  const bool changes = report.LangFilesConverted() > 0 || report.LangFilesGivenBindings() > 0 ||
                       std::any_of(report.FormFiles.begin(), report.FormFiles.end(),
                                   [](const TFormFileReport& form) { return form.Changes; });
  if (!changes) {
    lines.push_back(report.FormFiles.empty() && report.LangFiles.empty()
                        ? "Nothing to do: the directories hold no form file and no language file"
                        : kNothingToDo);
  }
  lines.push_back(SummaryLine(report, false));
  // The blank line is added by the first file line that arrives, so a report without file lines
  // gets no stray gap after its summary.
  bool first = true;
  ForEachFileLine(report, false, kFileLinesPerKind, [&](const std::string& line) {
    if (first) lines.emplace_back();
    first = false;
    lines.push_back(MemoTextOf(line));
  });
  if (report.Warnings.WarningCount() > 0 || report.Warnings.HintCount() > 0) {
    lines.emplace_back();
    for (std::string& line : WarningsMemoLines(report)) lines.push_back(std::move(line));
  }
  return lines;
}

// A fault list that counts nothing falls through to the second return, where what() becomes the
// one fault. FailureHeadline relies on this when it takes the front of the list.
TRunFailure FailureOf(const std::exception& error) {
  if (const auto* faults = dynamic_cast<const ERunFaults*>(&error); faults && faults->Count() > 0)
    return {faults->Faults(), faults->More()};
  return {{TRunFault{{}, 0, 0, error.what()}}, 0};
}

std::string FailureHeadline(const TRunFailure& failure) {
  if (failure.Count() == 1) return ErrorMessageText(failure.Faults.front().Message);
  // The set counts a file once however many faults it has: faults in a.dfm, a.dfm and b.dfm give
  // "2 files cannot be converted". One fault without a file name, or any fault beyond the list,
  // makes that count unreliable, and the number of faults is given instead.
  std::set<std::string> files;
  bool everyFileNamed = failure.More == 0;
  for (const TRunFault& fault : failure.Faults) {
    if (fault.FileName.empty()) everyFileNamed = false;
    files.insert(fault.FileName);
  }
  if (!everyFileNamed) return FaultsFoundText(failure.Count());
  return Plural(files.size(), "file cannot", "files cannot") + " be converted; nothing was written";
}

std::string FailureBoxText(const TRunFailure& failure) {
  std::string text = FailureHeadline(failure);
  if (failure.Count() == 1) return text;
  text += ".\n";
  const size_t shown = std::min(failure.Faults.size(), kFaultsInBox);
  for (size_t i = 0; i < shown; ++i) text += "\n" + ShownText(failure.Faults[i].Message);
  // More takes in both the listed faults left out here and those that were never listed. With 12
  // faults in all, the box shows ten and then "and 2 more".
  if (const size_t more = failure.Count() - shown; more > 0)
    text += "\nand " + std::to_string(more) + " more, listed in the window";
  return text;
}

std::vector<std::string> FailureMemoLines(const TRunFailure& failure) {
  if (failure.Count() == 1) return {"The run failed:", "", MemoTextOf(FailureHeadline(failure))};
  std::vector<std::string> lines = {MemoTextOf(FailureHeadline(failure)) + ":", ""};
  for (const TRunFault& fault : failure.Faults) lines.push_back("  " + MemoTextOf(ShownText(fault.Message)));
  if (failure.More > 0) lines.push_back("  and " + std::to_string(failure.More) + " more");
  return lines;
}

std::string ProgressCaption(size_t file, size_t files) {
  return "file " + std::to_string(file) + " of " + std::to_string(files);
}

// Arguments are read left to right and the first help request or error settles the answer, so
// "--help --bad" gives the help and "--bad --help" the error. Help, version and error results
// carry no directories.
TWindowArgs ReadWindowArgs(const std::vector<std::string>& args, bool slashHelp) {
  TWindowArgs read;
  bool options = true;
  bool version = false;
  auto refuse = [&read](std::string error) {
    read.Ask = TWindowArgs::TAsk::UsageError;
    read.Error = std::move(error);
    read.Dirs.clear();
    return read;
  };
  for (const std::string& arg : args) {
    if (options && arg == "--") {
      options = false;
    } else if (options && (arg == "--help" || (slashHelp && arg == "/?"))) {
      read.Ask = TWindowArgs::TAsk::Help;
      read.Dirs.clear();
      return read;
    } else if (options && arg == "--version") {
      // Only noted here, so that later arguments are still checked: "--version --bad" is refused,
      // and "--version --help" shows the help.
      version = true;
    } else if (options && arg.size() > 1 && arg[0] == '-') {
      // A lone "-" is too short to count as an option and is taken as a directory.
      return refuse("unknown option '" + ShownText(arg) + "'");
    } else if (arg.empty()) {
      // Refused after "--" as well, since this test does not look at whether options have ended.
      return refuse("a directory named by an empty argument");
    } else if (read.Dirs.size() == 2) {
      return refuse("one argument too many: '" + ShownText(arg) + "' (a source and a language directory at most)");
    } else {
      read.Dirs.push_back(arg);
    }
  }
  if (version) {
    read.Ask = TWindowArgs::TAsk::Version;
    read.Dirs.clear();
  } else if (read.Dirs.size() == 1) {
    read.Dirs.push_back(read.Dirs.front());
  }
  return read;
}

std::string WindowHelpText(bool slashHelp) {
  return std::string(
             "Usage: orv_conv [SOURCE_DIR [LANG_DIR]]\n"
             "Opens the window \"Lang Converter\", which upgrades a project from version 1.1\n"
             "to version 2.0 of the Orvell multi-language pack; orvconv does the same work\n"
             "from the command line. The window opens with SOURCE_DIR in its source\n"
             "directory box and LANG_DIR in its language directory box; with SOURCE_DIR\n"
             "alone in both, and with the current directory in both without either.\n"
             "\n"
             "Options:\n") +
         (slashHelp ? "  /?, --help     show this text\n" : "      --help     show this text\n") +
         "      --version  show the version, the copyright and the licence\n"
         "      --         ends the options: what follows is a directory, even\n"
         "                 when it begins with \"-\"\n";
}

std::string WindowUsageErrorText(const std::string& error) {
  return "orv_conv: " + error + "\nTry 'orv_conv --help' for more information.\n";
}

TWindowRect LineLabelPlace(const TWindowRect& fileLabel, int width, int height, int gap) {
  return {fileLabel.Right() + gap, fileLabel.Top, width, height};
}

TWindowRect ProgressLabelPlace(const TWindowRect& lineLabel, int width, int height, int right, int gap) {
  // With right 291, width 80 and gap 6, a line label ending at 150 puts the left edge at max(211,
  // 156) = 211. One ending at 230 gives max(211, 236) = 236, and the label then runs past the
  // right edge.
  return {std::max(right - width, lineLabel.Right() + gap), lineLabel.Top, width, height};
}

TWindowRect KeepOnScreen(const TWindowRect& window, const TWindowRect& workArea) {
  TWindowRect kept = window;
  // The minimum pulls the window back from the far edge and the maximum, applied last, lets the
  // near edge win. On a work area from 0 to 1920, a window 320 wide at 1800 moves to 1600; one
  // 2000 wide would get -80 and is put at 0.
  kept.Left = std::max(std::min(window.Left, workArea.Right() - window.Width), workArea.Left);
  kept.Top = std::max(std::min(window.Top, workArea.Bottom() - window.Height), workArea.Top);
  return kept;
}

int ScaleToDpi(int size, int dpi) {
  constexpr int kBaseDpi = 96;
  // Rounded half away from zero, as the system's MulDiv does.
  const long long scaled = static_cast<long long>(size) * dpi;
  // Division truncates towards zero, so half the base is added or subtracted by sign: 21 at 144 is
  // (3024 + 48) / 96 = 32, and -21 gives -32.
  return static_cast<int>(scaled >= 0 ? (scaled + kBaseDpi / 2) / kBaseDpi : (scaled - kBaseDpi / 2) / kBaseDpi);
}

// Each value is rounded on its own, so a scaled right edge can be a pixel off: left 21 and width
// 21 at 144 end at 64, while 42 scales to 63.
TWindowRect ScaleToDpi(const TWindowRect& place, int dpi) {
  return {ScaleToDpi(place.Left, dpi), ScaleToDpi(place.Top, dpi), ScaleToDpi(place.Width, dpi),
          ScaleToDpi(place.Height, dpi)};
}

// Only keeps the reference and calls nothing on the view, so a window can hold this object as a
// member while it is itself still under construction. The view must outlive it.
TWindowBehaviour::TWindowBehaviour(TWindowView& view, std::unique_ptr<TRunner> run)
    : FView(view), FRun(std::move(run)), FClock(std::chrono::steady_clock::now) {}

void TWindowBehaviour::FormCreate() {
  const std::string dir = GetCurrentDir();
  FView.SetBoxText(TDirectoryBox::Source, dir);
  FView.SetBoxText(TDirectoryBox::Lang, dir);
}

// Must follow FormCreate, which would overwrite both boxes with the current directory.
void TWindowBehaviour::OpenOn(const std::vector<std::string>& dirs) {
  if (dirs.size() > 0) FView.SetBoxText(TDirectoryBox::Source, dirs[0]);
  if (dirs.size() > 1) FView.SetBoxText(TDirectoryBox::Lang, dirs[1]);
}

void TWindowBehaviour::btConvertClick() {
  // A press can arrive in mid-run, because UpdateLabels serves the window's messages.
  if (FRunning) return;
  FRunning = true;
  FUpdated = false;
  FFileDue = FLineDue = FProgressDue = false;
  FFiles = FFilesDone = 0;
  FView.EnableInput(false);
  FView.ShowLabel(TProgressLabel::File, true);
  FView.ShowLabel(TProgressLabel::Line, true);
  // At most one of the two is set; after an interrupt neither is, and the memo keeps its text.
  std::optional<TRunFailure> failure;
  std::optional<TRunReport> report;
  try {
    // Read inside the try because BoxText may raise; the user then sees that as a failed run.
    const std::string sourceDir = FView.BoxText(TDirectoryBox::Source);
    const std::string langDir = FView.BoxText(TDirectoryBox::Lang);
    report = FRun->Run(sourceDir, langDir, this);
  } catch (const EInterrupted& e) {
    // Ctrl+C, or a signal to end the program, came during the run, which
    // stopped with every file safe: the window closes without a word, and
    // the program ends as the signal asks.
    FInterrupted = e.Signal();
  } catch (const std::exception& e) {
    failure = FailureOf(e);
  }
  // The last captions reach the screen; after a failure the labels keep
  // those they had when it came.
  UpdateLabels(true);
  if (report) {
    FView.SetCaption(TProgressLabel::File, TWindowLayout::kCompleteCaption);
    FView.ShowLabel(TProgressLabel::Line, false);
    if (FProgressShown) FView.ShowLabel(TProgressLabel::Progress, false);
    FProgressShown = false;
    FView.ShowMemo(ReportMemoLines(*report), true);
  } else if (failure) {
    FView.ShowMemo(FailureMemoLines(*failure), true);
  }
  // Cleared before CloseWindow, as CloseQuery would otherwise put the close off again. Input comes
  // back before the modal error box, and a close asked for during the run waits until that box is
  // answered.
  FRunning = false;
  FView.EnableInput(true);
  if (failure) FView.ShowError(kAppTitle, FailureBoxText(*failure));
  if (FCloseAsked || FInterrupted) FView.CloseWindow();
}

bool TWindowBehaviour::CloseQuery() {
  if (!FRunning) return true;
  FCloseAsked = true;
  return false;
}

// The count reaches the screen with the file's caption, which follows.
void TWindowBehaviour::FileBegun(size_t index, size_t count, const std::string& /*fileName*/) {
  // Index counts from 0 and the caption from 1: index 36 of 412 shows as "file 37 of 412".
  FFilesDone = index + 1;
  FFiles = count;
  FProgressDue = true;
}

void TWindowBehaviour::FileChanged(const std::string& caption) {
  FFileCaption = ShownText(caption);
  FFileDue = true;
  UpdateLabels(false);
}

void TWindowBehaviour::LineChanged(int32_t line) {
  FLine = line;
  FLineDue = true;
  UpdateLabels(false);
}

void TWindowBehaviour::UpdateLabels(bool now) {
  if (!FFileDue && !FLineDue && !FProgressDue) return;
  const auto time = FClock();
  // The first update of a run passes at once, as FUpdated is still false. After one at 0 ms,
  // reports at 10 and 20 ms only stay due, and one at 35 ms shows the latest values. No timer
  // shows a held caption; it waits for the next report or for the final call with now set.
  if (!now && FUpdated && time - FLastUpdate < FUpdateInterval) return;
  if (FFileDue) FView.SetCaption(TProgressLabel::File, FFileCaption);
  if (FLineDue) FView.SetCaption(TProgressLabel::Line, std::to_string(FLine));
  if (FProgressDue) {
    FView.SetCaption(TProgressLabel::Progress, ProgressCaption(FFilesDone, FFiles));
    if (!FProgressShown) FView.ShowLabel(TProgressLabel::Progress, true);
    FProgressShown = true;
  }
  // Flags and time are settled before messages are served, so anything that calls back in from
  // there finds nothing due.
  FFileDue = FLineDue = FProgressDue = false;
  FUpdated = true;
  FLastUpdate = time;
  FView.ProcessMessages();
}

}  // namespace orv
