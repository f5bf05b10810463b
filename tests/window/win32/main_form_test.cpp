// The native Windows window, made in this process over a stand-in run and
// driven by messages as the system sends them: WM_SETTEXT into the boxes,
// BM_CLICK on the buttons. Needs a desktop (under Wine, an X display).

#include "window/win32/main_form.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/errors.h"
#include "os/files.h"
#include "run/run_faults.h"
#include "run/warnings.h"

namespace orv {
namespace {

using L = TWindowLayout;

std::wstring Text(HWND window) {
  wchar_t text[4096] = {};
  GetWindowTextW(window, text, 4096);
  return text;
}

std::string Narrow(const std::wstring& text) {
  std::string narrow;
  for (const wchar_t c : text) narrow += c < 0x80 ? static_cast<char>(c) : '?';
  return narrow;
}

TWindowRect PlaceOf(HWND part) {
  RECT r{};
  GetWindowRect(part, &r);
  MapWindowPoints(HWND_DESKTOP, GetParent(part), reinterpret_cast<POINT*>(&r), 2);
  return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

// Serves the messages waiting, as the message loop would.
void Pump() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

// Stands in for the run: reports a form file, a line and a language file,
// noting the boxes it was given, and ends or fails. During the run it can
// ask the window to close and press "Convert" again.
class TStandInRun : public TRunner {
 public:
  TRunReport Check(const std::vector<std::string>&, const std::string&) override { return {}; }
  TRunReport Run(const std::vector<std::string>& sourceDirs, const std::string& langDir,
                 TRunObserver* observer) override {
    Dirs.push_back(sourceDirs.at(0) + "|" + langDir);
    if (Form) {
      PostMessageW(Form->Handle(), WM_CLOSE, 0, 0);
      SendMessageW(Form->Part("btConvert"), BM_CLICK, 0, 0);
      InputDuringRun = IsWindowEnabled(Form->Part("deSourceDir")) || IsWindowEnabled(Form->Part("btConvert"));
    }
    if (SaysHowFar) observer->FileBegun(0, 3, "C:\\src\\Form1.dfm");
    observer->FileChanged("Form1");
    observer->LineChanged(10);
    if (SaysHowFar) observer->FileBegun(1, 3, "C:\\src\\Form2.dfm");
    observer->FileChanged("Form2");
    if (SaysHowFar) observer->FileBegun(2, 3, "C:\\lang\\Main.lng");
    observer->FileChanged("Processing Main");
    if (Form) AliveDuringRun = IsWindow(Form->Handle());
    if (Watched) {
      HWND progress = Watched->Part("lbProgress");
      ProgressDuringRun = Narrow(Text(progress)) + (IsWindowVisible(progress) ? "" : " (hidden)");
      ProgressPlace = PlaceOf(progress);
    }
    if (!Faults.empty()) throw ERunFaults(Faults, 0);
    if (!Failure.empty()) throw Exception(Failure);
    return Answer;
  }

  std::vector<std::string> Dirs;
  std::string Failure;
  TRunReport Answer;                  // what a run that goes through gives
  std::vector<TRunFault> Faults;      // the faults of a check that found several
  TWin32MainForm* Form = nullptr;     // the window to close and press during the run
  TWin32MainForm* Watched = nullptr;  // the window whose progress label is noted during the run
  bool SaysHowFar = false;            // whether the run tells how far it is: two form files, one language file
  bool InputDuringRun = true;
  bool AliveDuringRun = false;
  std::string ProgressDuringRun;  // lbProgress, with " (hidden)" when it is
  TWindowRect ProgressPlace;
};

// A window over a stand-in run, shown.
struct TWindow {
  TWindow() {
    auto run = std::make_unique<TStandInRun>();
    Run = run.get();
    Form = std::make_unique<TWin32MainForm>(std::move(run));
    ShowWindow(Form->Handle(), SW_SHOWNORMAL);
    UpdateWindow(Form->Handle());
    Pump();
  }
  HWND Part(const char* name) const { return Form->Part(name); }
  void SetBox(const char* name, const wchar_t* text) const {
    SendMessageW(Part(name), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
  }
  void PressConvert() const { SendMessageW(Part("btConvert"), BM_CLICK, 0, 0); }

  TStandInRun* Run;
  std::unique_ptr<TWin32MainForm> Form;
};

// Catches the error box of Owner that a press shows, from another thread
// while the press waits for it: its caption, its text and whether it has an
// OK button; then closes it with OK.
class TErrorBoxCatcher {
 public:
  explicit TErrorBoxCatcher(HWND owner)
      : FThread([this, owner] {
          for (int i = 0; i < 1000; ++i) {
            for (HWND box = FindWindowExW(nullptr, nullptr, L"#32770", nullptr); box;
                 box = FindWindowExW(nullptr, box, L"#32770", nullptr)) {
              if (GetWindow(box, GW_OWNER) != owner || !IsWindowVisible(box)) continue;
              Shown = Narrow(Text(box)) + ": " + Narrow(Text(GetDlgItem(box, 0xFFFF)));
              HasOk = GetDlgItem(box, IDOK) != nullptr;
              PostMessageW(box, WM_COMMAND, IDOK, 0);
              return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
          }
        }) {}
  ~TErrorBoxCatcher() { Wait(); }
  void Wait() {
    if (FThread.joinable()) FThread.join();
  }

  std::string Shown;
  bool HasOk = false;

 private:
  std::thread FThread;
};

// The window as it is laid out for Dpi pixels per inch: its parts where the
// layout scaled to Dpi puts them, the labels sized to their captions, every
// line of the memo in sight.
void ExpectLaidOutFor(const TWindow& window, int dpi) {
  SCOPED_TRACE("at " + std::to_string(dpi) + " pixels per inch");
  EXPECT_EQ(window.Form->Dpi(), dpi);
  EXPECT_EQ(Narrow(Text(window.Form->Handle())), L::kCaption);
  RECT client{};
  GetClientRect(window.Form->Handle(), &client);
  EXPECT_EQ(client.right, ScaleToDpi(L::kMainForm.Width, dpi));
  EXPECT_EQ(client.bottom, ScaleToDpi(L::kMainForm.Height, dpi));
  EXPECT_EQ(GetWindowLongW(window.Form->Handle(), GWL_STYLE) & WS_THICKFRAME, 0) << "fixed size";

  struct Case {
    const TWindowPart& part;
    const char* caption;  // as the control holds it, with the mnemonic marked
    bool visible;
    bool sizedToCaption;  // a label: the layout gives its place, its caption its size
  } cases[] = {
      {L::kLabel1, "&Source Directory", true, true},
      {L::kLabel2, "&Language Directory", true, true},
      {L::kLbLine, " ", false, true},
      {L::kLbFile, "              ", false, true},
      {L::kLbProgress, " ", false, true},
      {L::kBtConvert, "Convert", true, false},
      {L::kMemo1, nullptr, true, false},
  };
  for (const Case& c : cases) {
    HWND part = window.Part(c.part.Name);
    ASSERT_NE(part, nullptr) << c.part.Name;
    if (c.caption) {
      EXPECT_EQ(Narrow(Text(part)), c.caption) << c.part.Name;
    }
    EXPECT_EQ(IsWindowVisible(part) != FALSE, c.visible) << c.part.Name;
    const TWindowRect place = PlaceOf(part), expected = ScaleToDpi(c.part.Place, dpi);
    // lbLine's place follows lbFile's caption (below), lbProgress's its own.
    if (&c.part != &L::kLbLine && &c.part != &L::kLbProgress) {
      EXPECT_EQ(place.Left, expected.Left) << c.part.Name;
    }
    EXPECT_EQ(place.Top, expected.Top) << c.part.Name;
    if (!c.sizedToCaption) {
      EXPECT_EQ(place, expected) << c.part.Name;
    }
  }
  // lbLine stands beside lbFile, on its line, inside the window.
  const TWindowRect file = PlaceOf(window.Part("lbFile")), line = PlaceOf(window.Part("lbLine"));
  EXPECT_EQ(line.Top, file.Top);
  EXPECT_GT(line.Left, file.Right());
  EXPECT_LE(line.Right(), client.right);

  // A box and its browse button together take the box's place.
  for (const TWindowPart& box : {L::kDeSourceDir, L::kDeLangDir}) {
    const TWindowRect edit = PlaceOf(window.Part(box.Name));
    const TWindowRect browse = PlaceOf(window.Part((std::string(box.Name) + ".Browse").c_str()));
    EXPECT_EQ((TWindowRect{edit.Left, edit.Top, browse.Right() - edit.Left, edit.Height}), ScaleToDpi(box.Place, dpi))
        << box.Name;
    EXPECT_EQ(browse.Top, edit.Top) << box.Name;
    EXPECT_EQ(Narrow(Text(window.Part(box.Name))), GetCurrentDir()) << box.Name;
  }

  // The memo: read-only, every line whole and in sight, none wrapped.
  HWND memo = window.Part("Memo1");
  EXPECT_EQ(Narrow(Text(memo)), MemoText("\r\n"));
  EXPECT_NE(GetWindowLongW(memo, GWL_STYLE) & ES_READONLY, 0);
  EXPECT_EQ(SendMessageW(memo, EM_GETLINECOUNT, 0, 0), L::kMemoLineCount);
  EXPECT_EQ(SendMessageW(memo, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
  // Each line, the last included, lies whole inside the edit box's text area.
  RECT textArea{};
  SendMessageW(memo, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&textArea));
  auto lineTop = [memo](int index) {
    return static_cast<int>(HIWORD(SendMessageW(memo, EM_POSFROMCHAR, SendMessageW(memo, EM_LINEINDEX, index, 0), 0)));
  };
  const int lineHeight = lineTop(1) - lineTop(0);
  EXPECT_GT(lineHeight, 0);
  EXPECT_LE(lineTop(L::kMemoLineCount - 1) + lineHeight, textArea.bottom);

  // The window's font, at its height for Dpi.
  LOGFONTW font{};
  GetObjectW(reinterpret_cast<HFONT>(SendMessageW(window.Part("Label1"), WM_GETFONT, 0, 0)), sizeof font, &font);
  EXPECT_EQ(font.lfHeight, -ScaleToDpi(L::kFontHeight, dpi));
}

TEST(Win32WindowTest, LayoutScaledToTheScreen) {
  TWindow window;
  ExpectLaidOutFor(window, window.Form->Dpi());
}

// Moved to a monitor of other pixels per inch, the window lays itself out
// anew for them where the system puts it. Wine never changes the pixels per
// inch of a running window, so WM_DPICHANGED is sent here as Windows sends
// it: the new pixels per inch and the suggested place of the window.
TEST(Win32WindowTest, LaysItselfOutAnewWhenThePixelsPerInchChange) {
  TWindow window;
  HWND form = window.Form->Handle();
  for (const int dpi : {144, 120, 96, 192}) {
    RECT frame{};
    GetWindowRect(form, &frame);
    // The frame moved a little; the window gives it the size its layout needs.
    const RECT suggested{frame.left + 8, frame.top + 8, frame.right + 8, frame.bottom + 8};
    SendMessageW(form, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
    Pump();
    GetWindowRect(form, &frame);
    EXPECT_EQ(frame.left, suggested.left) << dpi;
    EXPECT_EQ(frame.top, suggested.top) << dpi;
    ExpectLaidOutFor(window, dpi);
  }
}

// The program's own icon, and its version in the system menu's last entry,
// whose command shows it in a box.
TEST(Win32WindowTest, IconAndVersionInTheSystemMenu) {
  TWindow window;
  HWND form = window.Form->Handle();
  const auto icon = reinterpret_cast<HICON>(GetClassLongPtrW(form, GCLP_HICON));
  ASSERT_NE(icon, nullptr);
  EXPECT_NE(icon, LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_APPLICATION))) << "the program's own icon";

  HMENU menu = GetSystemMenu(form, FALSE);
  const int last = GetMenuItemCount(menu) - 1;
  wchar_t entry[256] = {};
  GetMenuStringW(menu, static_cast<UINT>(last), entry, 256, MF_BYPOSITION);
  EXPECT_EQ(Narrow(entry), std::string("About ORV convertor ") + ORV_VERSION);
  TErrorBoxCatcher catcher(form);
  SendMessageW(form, WM_SYSCOMMAND, GetMenuItemID(menu, last), 0);
  catcher.Wait();
  EXPECT_EQ(catcher.Shown.rfind(std::string("ORV convertor: ORV convertor ") + ORV_VERSION +
                                    "\nCopyright (C) 2026 The ORV convertor developers\n",
                                0),
            0u)
      << catcher.Shown;
}

TEST(Win32WindowTest, KeysMoveThroughTheBoxesTheButtonAndTheMemo) {
  TWindow window;
  std::vector<HWND> order;
  HWND part = window.Part("deSourceDir");
  for (int i = 0; i < 5; ++i) {
    order.push_back(part);
    part = GetNextDlgTabItem(window.Form->Handle(), part, FALSE);
  }
  EXPECT_EQ(order, (std::vector<HWND>{window.Part("deSourceDir"), window.Part("deLangDir"), window.Part("btConvert"),
                                      window.Part("Memo1"), window.Part("deSourceDir")}));
  // Alt and a label's letter move to its box, in either case.
  for (const auto& [key, box] : {std::pair{L'l', "deLangDir"}, std::pair{L'S', "deSourceDir"}}) {
    const MSG message{window.Part("btConvert"), WM_SYSCHAR, key, 0x20000000, 0, {}};
    EXPECT_TRUE(window.Form->HandleKey(message)) << box;
    EXPECT_EQ(GetFocus(), window.Part(box)) << box;
  }
  const MSG plain{window.Part("deSourceDir"), WM_CHAR, L'l', 0, 0, {}};
  EXPECT_FALSE(window.Form->HandleKey(plain));
  // Enter presses the default button, "Convert".
  EXPECT_EQ(LOWORD(SendMessageW(window.Form->Handle(), DM_GETDEFID, 0, 0)), GetDlgCtrlID(window.Part("btConvert")));
}

TEST(Win32WindowTest, PressRunsOverTheBoxesAndShowsTheEnd) {
  TWindow window;
  window.SetBox("deSourceDir", L"C:\\project\\src");
  window.SetBox("deLangDir", L"C:\\project\\lang");
  window.PressConvert();
  EXPECT_EQ(window.Run->Dirs, std::vector<std::string>{"C:\\project\\src|C:\\project\\lang"});
  EXPECT_EQ(Narrow(Text(window.Part("lbFile"))), "Converting complete");
  EXPECT_TRUE(IsWindowVisible(window.Part("lbFile")));
  EXPECT_FALSE(IsWindowVisible(window.Part("lbLine")));
  EXPECT_TRUE(IsWindowEnabled(window.Part("deSourceDir")));
  EXPECT_TRUE(IsWindowEnabled(window.Part("btConvert")));
}

// After a run the memo shows its report, warnings last, with scroll bars,
// as many lines as do not fit; the user can select and copy it. The next
// run's report takes its place.
TEST(Win32WindowTest, MemoShowsTheReportOfARun) {
  TWindow window;
  TBindingList bindings;
  for (int i = 0; i < 30; ++i) bindings.push_back({"Main.lbGone" + std::to_string(i) + ".Caption", i});
  TRunReport& report = window.Run->Answer;
  report.FormFiles = {{"C:\\src\\Main.dfm", bindings.size(), true, std::make_shared<const TFormBindings>(bindings)}};
  report.LangFiles = {{"C:\\lang\\En.lng", false, ""}};
  report.Warnings.Places = {{}};
  for (uint32_t i = 0; i < bindings.size(); ++i) report.Warnings.MissingComponents.push_back({TBindingRef{0, i}, -1});
  report.Warnings.Counts[static_cast<size_t>(TWarningKind::ComponentNotInForm)] = bindings.size();
  window.PressConvert();

  HWND memo = window.Part("Memo1");
  std::string expected;
  for (const std::string& line : ReportMemoLines(report)) expected += (expected.empty() ? "" : "\r\n") + line;
  EXPECT_EQ(Narrow(Text(memo)), expected);
  EXPECT_TRUE(Narrow(Text(memo))
                  .starts_with(SummaryLine(report, false) +
                               "\r\n\r\nform file C:\\src\\Main.dfm: 30 bindings\r\n"
                               "language file C:\\lang\\En.lng: converted\r\n\r\n"
                               "The run found 30 warnings:\r\n\r\nComponent not in the form: 30 warnings\r\n"
                               "  C:\\src\\Main.dfm: Main.lbGone0.Caption: identifier 0: the form has "
                               "no component lbGone0\r\n"));
  EXPECT_EQ(SendMessageW(memo, EM_GETLINECOUNT, 0, 0), 38);
  EXPECT_NE(GetWindowLongW(memo, GWL_STYLE) & WS_VSCROLL, 0);
  EXPECT_NE(GetWindowLongW(memo, GWL_STYLE) & ES_READONLY, 0);
  EXPECT_EQ(Narrow(Text(window.Part("lbFile"))), "Converting complete");

  // Selected and copied as the edit box does it: the whole report.
  SendMessageW(memo, EM_SETSEL, 0, -1);
  SendMessageW(memo, WM_COPY, 0, 0);
  std::wstring copied;
  if (OpenClipboard(window.Form->Handle())) {
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
      copied = static_cast<const wchar_t*>(GlobalLock(data));
      GlobalUnlock(data);
    }
    CloseClipboard();
  }
  EXPECT_EQ(Narrow(copied), expected);

  // A run that changed nothing says so.
  TRunReport unchanged;
  unchanged.FormFiles = {{"C:\\src\\Main.dfm", 0, false}};
  window.Run->Answer = unchanged;
  window.PressConvert();
  EXPECT_EQ(Narrow(Text(memo)), "Nothing to do: every file is converted already\r\n" + SummaryLine(unchanged, false) +
                                    "\r\n\r\nform file C:\\src\\Main.dfm: 0 bindings, no LangProps property: left "
                                    "as it is");
}

// How far the run is stands at the right end of the labels' line during
// the run; a complete run hides it.
TEST(Win32WindowTest, ProgressStandsBesideTheLabels) {
  TWindow window;
  window.Run->SaysHowFar = true;
  window.Run->Watched = window.Form.get();
  window.Form->Behaviour().SetUpdateInterval({});
  window.PressConvert();
  EXPECT_EQ(window.Run->ProgressDuringRun, "file 3 of 3");
  const int dpi = window.Form->Dpi();
  EXPECT_EQ(window.Run->ProgressPlace.Right(), ScaleToDpi(L::kProgressRight, dpi));
  EXPECT_EQ(window.Run->ProgressPlace.Top, ScaleToDpi(L::kLbFile.Place.Top, dpi));
  EXPECT_FALSE(IsWindowVisible(window.Part("lbProgress")));
}

TEST(Win32WindowTest, FailureShowsTheErrorBox) {
  struct Case {
    const char* name;
    const wchar_t* source;
    std::vector<TRunFault> faults;
    std::string failure;
    std::string shown;  // the start of the box's caption and text
    size_t runs;
  } cases[] = {
      {"the run's message, a stop appended",
       L"C:\\project\\src",
       {},
       "Cannot create file C:\\lang\\Old.lng",
       "ORV convertor: Cannot create file C:\\lang\\Old.lng.",
       1},
      // A letter that a best fit would turn into "a" names another directory.
      {"a name the code page cannot hold",
       L"C:\\proj\u0101ct",
       {},
       "",
       "ORV convertor: The source directory's name has a character that the system's ANSI code page",
       0},
      // Several faults: how many files failed, and the faults.
      {"the faults of the check",
       L"C:\\project\\src",
       {{"C:\\src\\Main.dfm", 0, 0, "C:\\src\\Main.dfm: Invalid stream format"},
        {"C:\\lang\\En.lng", 0, 0, "C:\\lang\\En.lng: Not a language file or old version (1.1)"}},
       "",
       "ORV convertor: 2 files cannot be converted; nothing was written.\n\nC:\\src\\Main.dfm: Invalid stream "
       "format\nC:\\lang\\En.lng: Not a language file or old version (1.1)",
       1},
  };
  for (const Case& c : cases) {
    TWindow window;
    window.Run->Faults = c.faults;
    window.Run->Failure = c.failure;
    window.SetBox("deSourceDir", c.source);
    TErrorBoxCatcher catcher(window.Form->Handle());
    window.PressConvert();
    catcher.Wait();
    EXPECT_EQ(catcher.Shown.rfind(c.shown, 0), 0u) << c.name << ": " << catcher.Shown;
    EXPECT_TRUE(catcher.HasOk) << c.name;
    EXPECT_EQ(window.Run->Dirs.size(), c.runs) << c.name;
    EXPECT_NE(Narrow(Text(window.Part("lbFile"))), "Converting complete") << c.name;
    EXPECT_TRUE(IsWindowVisible(window.Part("lbLine"))) << c.name;
    EXPECT_TRUE(IsWindowEnabled(window.Part("btConvert"))) << c.name;
    // The memo keeps what failed, to read once the box is closed.
    EXPECT_EQ(Narrow(Text(window.Part("Memo1")))
                  .rfind(c.faults.size() > 1 ? "2 files cannot be converted; nothing "
                                               "was written:\r\n\r\n  C:\\src\\Main.dfm"
                                             : "The run failed:\r\n\r\n",
                         0),
              0u)
        << c.name;
  }
}

// A close asked for during a run, and a second press, wait for the run: the
// window closes once the run has ended.
TEST(Win32WindowTest, CloseDuringARunWaitsForItsEnd) {
  TWindow window;
  window.Run->Form = window.Form.get();
  window.PressConvert();
  EXPECT_EQ(window.Run->Dirs.size(), 1u);
  EXPECT_FALSE(window.Run->InputDuringRun);
  EXPECT_TRUE(window.Run->AliveDuringRun);
  EXPECT_EQ(Narrow(Text(window.Part("lbFile"))), "Converting complete");
  Pump();
  EXPECT_EQ(window.Form->Handle(), nullptr);
}

}  // namespace
}  // namespace orv
