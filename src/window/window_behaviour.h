#pragma once

// The window "Lang Converter" without its toolkit: its texts, the places of
// its parts, and what it does when it opens, when "Convert" is pressed and
// when it is asked to close. Each window (Qt on Linux, native on Windows)
// is a skin: it draws the parts where TWindowLayout puts them, implements
// TWindowView and forwards its events to TWindowBehaviour.
//
// Texts that the behaviour and its view exchange are the run's own: bytes
// in the 8-bit code page that file names are given in (the ANSI code page
// on Windows, the locale's on other systems).

#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "run/run_faults.h"
#include "run/run_observer.h"
#include "run/runner.h"

namespace orv {

// The application title: it names the program and captions the error box.
inline constexpr const char* kAppTitle = "ORV convertor";

// A place, in pixels at 96 pixels per inch: left, top, width, height.
struct TWindowRect {
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;

  int Right() const { return Left + Width; }
  int Bottom() const { return Top + Height; }
  bool operator==(const TWindowRect&) const = default;
};

// One part of the window: its name, its place in the client area and its
// caption. A label's width and height are those of its caption in the
// window's font; Place gives them as the font draws them at 96 pixels per
// inch, and skins size labels to their captions.
struct TWindowPart {
  const char* Name;
  TWindowRect Place;
  const char* Caption;
  // The letter of the caption that moves the focus with Alt (a label's to
  // the box below it); 0 for none.
  char Mnemonic = 0;
};

// The layout of the window, in the order the parts are created, which is
// also their stacking order among siblings of the same kind.
struct TWindowLayout {
  static constexpr const char* kCaption = "Lang Converter";
  // The window's place on the screen (the client area's size: the window has a
  // fixed single border and cannot be resized).
  static constexpr TWindowRect kMainForm{259, 82, 314, 337};
  // The window's font: "MS Sans Serif", 8 points, 11 pixels high, regular; the
  // memo's is the same face and size in bold.
  static constexpr const char* kFontFace = "MS Sans Serif";
  static constexpr int kFontHeight = 11;

  static constexpr TWindowPart kLabel1{"Label1", {2, 210, 79, 13}, "Source Directory", 'S'};
  static constexpr TWindowPart kLabel2{"Label2", {2, 258, 93, 13}, "Language Directory", 'L'};
  // The line counter stands on lbFile's line, kLineGap right of it (see
  // LineLabelPlace); hidden at start.
  static constexpr TWindowPart kLbLine{"lbLine", {0, 315, 3, 13}, " "};
  // The file being processed, then the final status; hidden at start.
  static constexpr TWindowPart kLbFile{"lbFile", {84, 315, 42, 13}, "              "};
  // How far the run is ("file 37 of 412"), on lbFile's line, its right edge
  // under that of the boxes (see ProgressLabelPlace); hidden until a run
  // begins its first file.
  static constexpr TWindowPart kLbProgress{"lbProgress", {0, 315, 3, 13}, " "};
  // A text box with a browse button of kBrowseWidth at its right end.
  static constexpr TWindowPart kDeSourceDir{"deSourceDir", {2, 226, 289, 21}, ""};
  static constexpr TWindowPart kDeLangDir{"deLangDir", {2, 274, 289, 21}, ""};
  static constexpr TWindowPart kBtConvert{"btConvert", {2, 305, 75, 25}, "Convert"};
  // Read-only, across the top of the client area, on the button-face colour,
  // flat, in the bold font; it holds kMemoLines.
  static constexpr TWindowPart kMemo1{"Memo1", {0, 0, 314, 201}, ""};

  static constexpr int kBrowseWidth = 21;
  static constexpr int kLineGap = 6;
  // Where the progress label's right edge stands: under that of the boxes.
  static constexpr int kProgressRight = 291;

  // The instructions, line by line, as the pack's users have always read them.
  static constexpr int kMemoLineCount = 15;
  static constexpr const char* kMemoLines[kMemoLineCount] = {
      "Convertor instructions:",
      "",
      "1. Backup your project and the langauge files to be on ",
      "the safe side.",
      "2. Indicate your project source directory in the ",
      "\"Source directory\" edit control  (the convertor need it ",
      "because some  information in version 1.1 of the pack ",
      "was stored in the .dfm files).",
      "3. Then indicate the directory where the language ",
      "files is stored (\"Language directory\" edit control).",
      "4. Press the 'Convert' button.",
      "5. Your project and language files will be upsized to ",
      "version 2.0 of Orvell",
      "",
      "That's all.",
  };

  // The final status of a run that went through.
  static constexpr const char* kCompleteCaption = "Converting complete";
};

// The program and its version ("ORV convertor 2.0.0"), which each window
// shows out of the way: the Qt window as the instructions' tooltip, the
// Windows window in its system menu's About entry.
std::string AboutText();
// AboutText and the copyright notice below it (about.h): the Windows
// window's About box and the Qt window's tooltip.
std::string AboutBoxText();

// The memo's lines joined by Separator ("\n", or "\r\n" for a Windows edit box).
std::string MemoText(const char* separator);

// What the memo shows after a run that found warnings or hints: a line that
// counts them, then the lines of the command line's report of them (at
// most kWarningLinesPerKind under each heading), in UTF-8.
std::vector<std::string> WarningsMemoLines(const TRunReport& report);
inline constexpr size_t kWarningLinesPerKind = 100;

// What the memo shows after a run that went through, in UTF-8: the
// summary line of the command line ("Converting complete: ..."), preceded
// by "Nothing to do: every file is converted already" when the run changed
// no file; the command line's line of each file (at most kFileLinesPerKind
// of each kind); then the warnings and hints (WarningsMemoLines), when
// there are any. A blank line between the parts.
std::vector<std::string> ReportMemoLines(const TRunReport& report);
inline constexpr size_t kFileLinesPerKind = 1000;
inline constexpr const char* kNothingToDo = "Nothing to do: every file is converted already";

// What stops a run from the user's side: the faults its check found (the
// first kFaultsListed of them, and how many more), or one fault, which a
// failure of any other kind is.
struct TRunFailure {
  std::vector<TRunFault> Faults;
  size_t More = 0;

  size_t Count() const { return Faults.size() + More; }
};
// The failure that Error, an exception that ended a run, tells of.
TRunFailure FailureOf(const std::exception& error);

// The first line of what a failure shows: for one fault its message, under
// the text rule of the error box (error_text.h); for several, "3 files
// cannot be converted; nothing was written" (the files told apart by
// name), or "The check found 3 faults; nothing was written" where the list
// does not name every file. In the run's text.
std::string FailureHeadline(const TRunFailure& failure);
// The text of the error box after a failure: the headline, and under it
// the first kFaultsInBox faults when there are several, then how many
// more the window lists. In the run's text.
std::string FailureBoxText(const TRunFailure& failure);
inline constexpr size_t kFaultsInBox = 10;
// What the memo shows after a failure, in UTF-8: "The run failed:" and the
// fault, or the headline and every fault listed, each on its line, and
// "and N more" for those beyond the list.
std::vector<std::string> FailureMemoLines(const TRunFailure& failure);

// A text of the run (a file name, a message, a report line: bytes in the
// code page of file names, control characters escaped) in UTF-8, for the
// memo: on Windows from the ANSI code page; elsewhere as it is where it is
// UTF-8 already, else from the locale's code page.
std::string MemoTextOf(const std::string& text);

// The progress label's caption: "file 37 of 412".
std::string ProgressCaption(size_t file, size_t files);

// What the program's arguments ask: orv_conv [SOURCE_DIR [LANG_DIR]], or
// --help or --version (and /? where Windows users type it).
struct TWindowArgs {
  enum class TAsk { Window, Help, Version, UsageError };
  TAsk Ask = TAsk::Window;
  // The directories the window opens on: none (the current directory in
  // both boxes), or the source directory and the language directory, the
  // source directory in both where only it is given.
  std::vector<std::string> Dirs;
  std::string Error;  // why the arguments are refused, for UsageError
};
// Reads Args (without the program's name). SlashHelp: whether "/?" asks for
// the help, as on Windows. "--" ends the options, so that a directory may
// begin with "-".
TWindowArgs ReadWindowArgs(const std::vector<std::string>& args, bool slashHelp);
// The text of --help; SlashHelp as for ReadWindowArgs.
std::string WindowHelpText(bool slashHelp);
// What a refused argument prints: "orv_conv: Error" and how to get the help.
std::string WindowUsageErrorText(const std::string& error);

// Where the line counter stands: on the line of lbFile, whose place (as
// sized to its caption) is FileLabel, Gap right of it (kLineGap scaled to
// the screen's pixels).
TWindowRect LineLabelPlace(const TWindowRect& fileLabel, int width, int height, int gap = TWindowLayout::kLineGap);

// Where the progress label stands: on the line of lbLine (whose place is
// LineLabel), its right edge at Right (kProgressRight scaled), or Gap right
// of lbLine where that would cover it.
TWindowRect ProgressLabelPlace(const TWindowRect& lineLabel, int width, int height,
                               int right = TWindowLayout::kProgressRight, int gap = TWindowLayout::kLineGap);

// Window moved, as little as can be, so that it lies on WorkArea (the
// screen without its task bar); one larger than the work area keeps its
// top left corner on it.
TWindowRect KeepOnScreen(const TWindowRect& window, const TWindowRect& workArea);

// Size scaled from 96 pixels per inch to Dpi, rounded to the nearest pixel.
int ScaleToDpi(int size, int dpi);
TWindowRect ScaleToDpi(const TWindowRect& place, int dpi);

// The two directory boxes and the three progress labels: the file, the
// line counter and how far the run is.
enum class TDirectoryBox { Source, Lang };
enum class TProgressLabel { File, Line, Progress };

// What a skin does for the behaviour.
class TWindowView {
 public:
  virtual ~TWindowView() = default;
  // The text of a box; raises Exception, with a message that says so, when
  // the text cannot be given in the code page of file names.
  virtual std::string BoxText(TDirectoryBox box) = 0;
  virtual void SetBoxText(TDirectoryBox box, const std::string& text) = 0;
  // A label's caption, the label sized to it.
  virtual void SetCaption(TProgressLabel label, const std::string& caption) = 0;
  virtual void ShowLabel(TProgressLabel label, bool visible) = 0;
  // Turns the boxes, their browse buttons and "Convert" on or off.
  virtual void EnableInput(bool enabled) = 0;
  // Puts Lines, in UTF-8, into the memo, which stays read-only; with
  // Scrolls it gets scroll bars where its text does not fit.
  virtual void ShowMemo(const std::vector<std::string>& lines, bool scrolls) = 0;
  // The error box: modal, captioned Caption, with an OK button and the stop icon.
  virtual void ShowError(const std::string& caption, const std::string& text) = 0;
  // Paints what changed and serves the window's waiting messages; called
  // during a run, with input turned off.
  virtual void ProcessMessages() = 0;
  // Closes the window, as a close that was put off until the run ended.
  virtual void CloseWindow() = 0;
};

// What the window does. A press of "Convert" performs one whole run on the
// thread of the window. The labels show what the run reports, but the
// screen is brought up to date at most once per update interval (every
// line of a form would otherwise be painted), always with the latest
// captions, and once more when the run ends; between updates the window
// paints and serves its messages with its input turned off, so that no
// second run can start and no box can change. A close asked for during a
// run waits for the run to end. The memo holds the instructions until the
// first run ends; from then on it holds the report of the last run
// (ReportMemoLines, FailureMemoLines), which the user can scroll, select
// and copy, until the next run ends.
class TWindowBehaviour : private TRunObserver {
 public:
  using TClock = std::function<std::chrono::steady_clock::time_point()>;
  // About thirty times a second.
  static constexpr std::chrono::milliseconds kUpdateInterval{33};

  // Run performs the presses and keeps the collected bindings for as long
  // as the window lives.
  TWindowBehaviour(TWindowView& view, std::unique_ptr<TRunner> run);

  // The window opens: both boxes get the current directory.
  void FormCreate();
  // The window opens on the directories the program was given
  // (TWindowArgs::Dirs, in the text of the boxes): the source directory,
  // then the language directory; none leaves the boxes as they are.
  void OpenOn(const std::vector<std::string>& dirs);
  // A press of "Convert": one whole run, its failure in the error box.
  // Nothing happens while a run is under way.
  void btConvertClick();
  // Whether the window may close now; during a run it answers no and closes
  // the window once the run has ended.
  bool CloseQuery();
  bool Running() const { return FRunning; }
  // The signal that stopped a run and closed the window, for the program
  // to end by once its window is gone (os/interrupts.h).
  std::optional<int> Interrupted() const { return FInterrupted; }

  // For tests: the clock and the interval of screen updates (zero shows
  // every report at once).
  void SetClock(TClock clock) { FClock = std::move(clock); }
  void SetUpdateInterval(std::chrono::steady_clock::duration interval) { FUpdateInterval = interval; }

 private:
  void FileBegun(size_t index, size_t count, const std::string& fileName) override;
  void FileChanged(const std::string& caption) override;
  void LineChanged(int32_t line) override;
  // Brings the labels up to date when the interval has passed since the
  // last update, or at once with Now.
  void UpdateLabels(bool now);

  TWindowView& FView;
  std::unique_ptr<TRunner> FRun;
  TClock FClock;
  std::chrono::steady_clock::duration FUpdateInterval = kUpdateInterval;
  bool FRunning = false;
  bool FCloseAsked = false;
  std::optional<int> FInterrupted;
  // What the run reported last, and whether the screen shows it yet.
  std::string FFileCaption;
  int32_t FLine = 0;
  bool FFileDue = false;
  bool FLineDue = false;
  // How far the run is: the files it has come to, of those it reads (0
  // until it begins the first).
  size_t FFilesDone = 0;
  size_t FFiles = 0;
  bool FProgressDue = false;
  bool FProgressShown = false;
  bool FUpdated = false;  // whether this run has updated the screen yet
  std::chrono::steady_clock::time_point FLastUpdate;
};

}  // namespace orv
