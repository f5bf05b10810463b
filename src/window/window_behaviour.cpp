#include "window/window_behaviour.h"

#include <algorithm>
#include <exception>
#include <optional>

#include "base/text.h"
#include "os/files.h"
#include "os/interrupts.h"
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

std::vector<std::string> WarningsMemoLines(const TRunReport& report) {
  const size_t warnings = report.Warnings.WarningCount();
  const size_t hints = report.Warnings.HintCount();
  std::string found = warnings > 0 ? Plural(warnings, "warning", "warnings") : "";
  if (hints > 0) found += (found.empty() ? "" : " and ") + Plural(hints, "hint", "hints");
  std::vector<std::string> lines = {"The run found " + found + ":", ""};
  ForEachWarningLine(report, kWarningLinesPerKind, [&](const std::string& line) { lines.push_back(ShownText(line)); });
  return lines;
}

TWindowRect LineLabelPlace(const TWindowRect& fileLabel, int width, int height, int gap) {
  return {fileLabel.Right() + gap, fileLabel.Top, width, height};
}

TWindowRect KeepOnScreen(const TWindowRect& window, const TWindowRect& workArea) {
  TWindowRect kept = window;
  kept.Left = std::max(std::min(window.Left, workArea.Right() - window.Width), workArea.Left);
  kept.Top = std::max(std::min(window.Top, workArea.Bottom() - window.Height), workArea.Top);
  return kept;
}

int ScaleToDpi(int size, int dpi) {
  constexpr int kBaseDpi = 96;
  // Rounded half away from zero, as the system's MulDiv does.
  const long long scaled = static_cast<long long>(size) * dpi;
  return static_cast<int>(scaled >= 0 ? (scaled + kBaseDpi / 2) / kBaseDpi : (scaled - kBaseDpi / 2) / kBaseDpi);
}

TWindowRect ScaleToDpi(const TWindowRect& place, int dpi) {
  return {ScaleToDpi(place.Left, dpi), ScaleToDpi(place.Top, dpi), ScaleToDpi(place.Width, dpi),
          ScaleToDpi(place.Height, dpi)};
}

TWindowBehaviour::TWindowBehaviour(TWindowView& view, std::unique_ptr<TRunner> run)
    : FView(view), FRun(std::move(run)), FClock(std::chrono::steady_clock::now) {}

void TWindowBehaviour::FormCreate() {
  const std::string dir = GetCurrentDir();
  FView.SetBoxText(TDirectoryBox::Source, dir);
  FView.SetBoxText(TDirectoryBox::Lang, dir);
}

void TWindowBehaviour::btConvertClick() {
  if (FRunning) return;
  FRunning = true;
  FUpdated = false;
  FFileDue = FLineDue = false;
  FView.EnableInput(false);
  FView.ShowLabel(TProgressLabel::File, true);
  FView.ShowLabel(TProgressLabel::Line, true);
  std::optional<std::string> error;
  std::optional<TRunReport> report;
  try {
    const std::string sourceDir = FView.BoxText(TDirectoryBox::Source);
    const std::string langDir = FView.BoxText(TDirectoryBox::Lang);
    report = FRun->Run(sourceDir, langDir, this);
  } catch (const EInterrupted& e) {
    // Ctrl+C, or a signal to end the program, came during the run, which
    // stopped with every file safe: the window closes without a word, and
    // the program ends as the signal asks.
    FInterrupted = e.Signal();
  } catch (const std::exception& e) {
    error = ErrorMessageText(e.what());
  }
  // The last captions reach the screen; after a failure the labels keep
  // those they had when it came.
  UpdateLabels(true);
  if (!error && !FInterrupted) {
    FView.SetCaption(TProgressLabel::File, TWindowLayout::kCompleteCaption);
    FView.ShowLabel(TProgressLabel::Line, false);
  }
  ShowWarnings(report ? &*report : nullptr);
  FRunning = false;
  FView.EnableInput(true);
  if (error) FView.ShowError(kAppTitle, *error);
  if (FCloseAsked || FInterrupted) FView.CloseWindow();
}

void TWindowBehaviour::ShowWarnings(const TRunReport* report) {
  if (report && (report->Warnings.WarningCount() > 0 || report->Warnings.HintCount() > 0)) {
    FView.ShowMemo(WarningsMemoLines(*report), true);
    FMemoShowsWarnings = true;
  } else if (FMemoShowsWarnings) {
    FView.ShowMemo(std::vector<std::string>(std::begin(TWindowLayout::kMemoLines), std::end(TWindowLayout::kMemoLines)),
                   false);
    FMemoShowsWarnings = false;
  }
}

bool TWindowBehaviour::CloseQuery() {
  if (!FRunning) return true;
  FCloseAsked = true;
  return false;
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
  if (!FFileDue && !FLineDue) return;
  const auto time = FClock();
  if (!now && FUpdated && time - FLastUpdate < FUpdateInterval) return;
  if (FFileDue) FView.SetCaption(TProgressLabel::File, FFileCaption);
  if (FLineDue) FView.SetCaption(TProgressLabel::Line, std::to_string(FLine));
  FFileDue = FLineDue = false;
  FUpdated = true;
  FLastUpdate = time;
  FView.ProcessMessages();
}

}  // namespace orv
