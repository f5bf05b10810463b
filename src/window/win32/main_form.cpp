/*
 * Builds the main window out of plain Win32 controls and serves as the view that FBehaviour
 * drives. Messages go from RunMessageLoop through HandleKey and the dialog keys to WindowProc and
 * HandleMessage, which pass the press of "Convert" and the question whether to close on to the
 * behaviour; it answers through view calls such as SetCaption and EnableInput. Places come from
 * TWindowLayout and are scaled by FDpi, so FDpi and the fonts must be set before a control is made
 * or moved. FHandle is set while the window exists and null once it is destroyed. Box texts, label
 * captions and errors cross the view in the ANSI code page, while the controls hold UTF-16.
 */
#include "window/win32/main_form.h"

#include <commctrl.h>
#include <objbase.h>
#include <shobjidl.h>

#include <algorithm>
#include <initializer_list>
#include <utility>

#include "winlocale/code_page.h"
#include "base/errors.h"

namespace orv {

namespace {

using L = TWindowLayout;

constexpr const wchar_t* kClassName = L"OrvConvMainForm";
// The window: a caption, a system menu and a fixed single border.
constexpr DWORD kWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
constexpr UINT_PTR kConvertId = 1;  // the id of btConvert, answered to DM_GETDEFID
// The command of the system menu's About entry: below 0xF000, its low four
// bits clear, as the system's own commands leave room for.
constexpr UINT_PTR kAboutCommand = 0x0010;
// The program's icon: resource 1 (version.rc.in).
constexpr WORD kIconId = 1;
// What the memo's text is drawn in where the window's face does not fit it.
constexpr const wchar_t* kScalableFace = L"Tahoma";

// Asks for the length first, then converts into a string of just that size. The byte count is
// passed, so no terminator is counted or written. Empty text returns early because the system call
// treats a size of 0 as an error.
std::wstring Utf8ToWide(const std::string& utf8) {
  if (utf8.empty()) return {};
  const int size = static_cast<int>(utf8.size());
  const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
  std::wstring wide(static_cast<size_t>(std::max(length, 0)), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), length);
  return wide;
}

// The reverse of Utf8ToWide, with the same two passes. The length has to be asked for, since one
// UTF-16 unit can take up to three bytes: "é" is one unit and two bytes.
std::string WideToUtf8(const std::wstring& wide) {
  if (wide.empty()) return {};
  const int size = static_cast<int>(wide.size());
  const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<size_t>(std::max(length, 0)), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), length, nullptr, nullptr);
  return utf8;
}

// Text in the ANSI code page, as the run gives it, for the controls.
std::wstring FromAnsi(const std::string& text) { return Utf8ToWide(CodePageToUtf8(text, AnsiCodePage())); }

// The buffer has room for the terminator, which GetWindowTextW writes but does not count. For
// "C:\src" it holds 7 characters, 6 are reported as copied, and the resize cuts the text to those
// 6. The reported length may also exceed the real one, and the resize corrects that too.
std::wstring WindowText(HWND window) {
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

// A caption with the letter that Alt moves the focus by marked.
std::wstring MnemonicCaption(const TWindowPart& part) {
  std::wstring caption = Utf8ToWide(part.Caption);
  if (part.Mnemonic == 0) return caption;
  // The search heeds case and takes the first match: the letter "a" turns "Language" into
  // "L&anguage". A letter that the caption lacks leaves it unmarked.
  const size_t at = caption.find(static_cast<wchar_t>(part.Mnemonic));
  if (at != std::wstring::npos) caption.insert(at, 1, L'&');
  return caption;
}

// The window's rectangle in the client coordinates of Parent, the ones that MoveTo takes for a
// child. The RECT is mapped as two points, its top left and bottom right corners.
TWindowRect WindowRectOf(HWND window, HWND parent) {
  RECT r{};
  GetWindowRect(window, &r);
  MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&r), 2);
  return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

void MoveTo(HWND window, const TWindowRect& place) {
  SetWindowPos(window, nullptr, place.Left, place.Top, place.Width, place.Height, SWP_NOZORDER | SWP_NOACTIVATE);
}

// Registers the class at the first call and keeps the atom for the whole process, so a second form
// reuses it. A failure is kept as well: each later call then returns 0.
ATOM RegisterFormClass(WNDPROC proc) {
  static const ATOM atom = [proc] {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = proc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    windowClass.hIcon = LoadIconW(windowClass.hInstance, MAKEINTRESOURCEW(kIconId));
    // A program built without the icon resource still gets the system's default one.
    if (!windowClass.hIcon) windowClass.hIcon = LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_APPLICATION));
    windowClass.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    windowClass.lpszClassName = kClassName;
    return RegisterClassExW(&windowClass);
  }();
  return atom;
}

// The screen's pixels per inch, as a window aware of them sees it.
int ScreenDpi() {
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : 96;
}

// A directory box's text box and its browse button, which take the box's
// place together, the button kBrowseWidth wide at its right end.
std::pair<TWindowPart, TWindowPart> DirectoryBoxParts(const TWindowPart& box) {
  // Works in unscaled layout units; CreatePart and Rescale do the scaling. With a box 200 wide at
  // left 10 and a button 20 wide, the text box keeps 180 and the button starts at 190.
  TWindowPart text = box;
  text.Place.Width -= L::kBrowseWidth;
  const TWindowPart button{box.Name, {text.Place.Right(), box.Place.Top, L::kBrowseWidth, box.Place.Height}, "..."};
  return {text, button};
}

// The height is negated because CreateFontW takes a negative one as the height of the characters
// and a positive one as that of the whole cell, which includes the internal leading.
HFONT MakeFont(const wchar_t* face, int height, bool bold) {
  return CreateFontW(-height, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                     OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, face);
}

// The height of a line of text in Font, as an edit box steps its lines.
int LineHeight(HFONT font) {
  HDC screen = GetDC(nullptr);
  HGDIOBJ old = SelectObject(screen, font);
  TEXTMETRICW metrics{};
  GetTextMetricsW(screen, &metrics);
  // The borrowed screen context must get its own font back before it is released, which also
  // leaves Font free to be deleted.
  SelectObject(screen, old);
  ReleaseDC(nullptr, screen);
  return metrics.tmHeight;
}

}  // namespace

// The order matters: the class before the window, FDpi before the fonts, the fonts before the
// parts that are given them. FormCreate comes last, when the controls it can reach through the
// view exist.
TWin32MainForm::TWin32MainForm(std::unique_ptr<TRunner> run) : FBehaviour(*this, std::move(run)) {
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  if (!RegisterFormClass(WindowProc)) throw Exception("Cannot register the window class");
  FDpi = ScreenDpi();
  CreateFonts();

  // The window's own place, with the client area of the layout's size,
  // kept on the work area of the screen.
  RECT frame{0, 0, ScaleToDpi(L::kMainForm.Width, FDpi), ScaleToDpi(L::kMainForm.Height, FDpi)};
  // Grows the client rectangle outwards, so left and top fall below zero and the size must be
  // taken as a difference. With a border of 3 and a caption of 26, {0, 0, 400, 300} becomes {-3,
  // -29, 403, 303}, a window of 406 by 332.
  AdjustWindowRectEx(&frame, kWindowStyle, FALSE, 0);
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  const TWindowRect place = KeepOnScreen({ScaleToDpi(L::kMainForm.Left, FDpi), ScaleToDpi(L::kMainForm.Top, FDpi),
                                          frame.right - frame.left, frame.bottom - frame.top},
                                         {work.left, work.top, work.right - work.left, work.bottom - work.top});
  // The last argument hands the form to WindowProc, which sets FHandle at WM_NCCREATE, before this
  // call returns. WS_EX_CONTROLPARENT lets the Tab key move among the child controls.
  FHandle = CreateWindowExW(WS_EX_CONTROLPARENT, kClassName, Utf8ToWide(L::kCaption).c_str(), kWindowStyle, place.Left,
                            place.Top, place.Width, place.Height, nullptr, nullptr, GetModuleHandleW(nullptr), this);
  if (!FHandle) throw Exception("Cannot create the window");
  CreateParts();
  AddAboutEntry();
  FBehaviour.FormCreate();
}

TWin32MainForm::~TWin32MainForm() {
  // FHandle is already null when the user has closed the window. Otherwise the window goes before
  // the fonts, as its controls draw with them and do not own them.
  if (FHandle) DestroyWindow(FHandle);
  DeleteObject(FFont);
  DeleteObject(FMemoFont);
}

void TWin32MainForm::CreateFonts() {
  FFont = MakeFont(Utf8ToWide(L::kFontFace).c_str(), ScaleToDpi(L::kFontHeight, FDpi), false);
}

void TWin32MainForm::FitMemoFont() {
  // Every line of the memo fits inside its border, as the edit box lays
  // them out. A bitmap face has no size for every screen, and its
  // substitute's lines may grow too tall: a scalable face takes its place
  // there, smaller when it must.
  const int height = ScaleToDpi(L::kFontHeight, FDpi);
  // Sets the font in the memo before measuring, since the edit box works out its text rectangle
  // from the font it has. The call therefore also leaves the tried font in place.
  auto fits = [this](HFONT font) {
    SendMessageW(Memo1, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    RECT room{};
    SendMessageW(Memo1, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&room));
    return LineHeight(font) * L::kMemoLineCount <= room.bottom - room.top;
  };
  FMemoFont = MakeFont(Utf8ToWide(L::kFontFace).c_str(), height, true);
  // The first step only changes the face, at the same size; the later ones go down a pixel each.
  // From a height of 13 the sizes 13 to 7 are tried, as 13 / 2 is 6. The fit must be tested before
  // the size: that call puts the last font made into the memo even when the loop then gives up.
  for (int size = height; !fits(FMemoFont) && size > height / 2; --size) {
    DeleteObject(FMemoFont);
    FMemoFont = MakeFont(kScalableFace, size, true);
  }
}

// Makes a child window from an unscaled layout part. It stays hidden unless Style has WS_VISIBLE.
// The main window owns it and destroys it with itself, so the handle needs no cleanup.
HWND TWin32MainForm::CreatePart(const wchar_t* className, const TWindowPart& part, DWORD style, DWORD exStyle) {
  const TWindowRect place = ScaleToDpi(part.Place, FDpi);
  HWND window =
      CreateWindowExW(exStyle, className, MnemonicCaption(part).c_str(), WS_CHILD | style, place.Left, place.Top,
                      place.Width, place.Height, FHandle, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (!window) throw Exception(std::string("Cannot create the window's part ") + part.Name);
  SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(FFont), FALSE);
  return window;
}

void TWin32MainForm::CreateDirectoryBox(const TWindowPart& part, HWND& edit, HWND& browse) {
  const auto [text, button] = DirectoryBoxParts(part);
  edit = CreatePart(L"EDIT", text, WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE);
  // Out of the tab order, which goes from box to box; F4 in the box reaches it.
  browse = CreatePart(L"BUTTON", button, WS_VISIBLE | BS_PUSHBUTTON);
}

void TWin32MainForm::CreateParts() {
  // In the layout's order, which is also the stacking order; the tab order
  // follows it: the two boxes, the button, the memo.
  Label1 = CreatePart(L"STATIC", L::kLabel1, WS_VISIBLE | SS_LEFTNOWORDWRAP);
  Label2 = CreatePart(L"STATIC", L::kLabel2, WS_VISIBLE | SS_LEFTNOWORDWRAP);
  // The three progress labels start hidden, until ShowLabel shows them. SS_NOPREFIX draws an "&"
  // in their text as it is, not as the mark of a mnemonic.
  lbLine = CreatePart(L"STATIC", L::kLbLine, SS_LEFTNOWORDWRAP | SS_NOPREFIX);
  lbFile = CreatePart(L"STATIC", L::kLbFile, SS_LEFTNOWORDWRAP | SS_NOPREFIX);
  lbProgress = CreatePart(L"STATIC", L::kLbProgress, SS_LEFTNOWORDWRAP | SS_NOPREFIX);
  for (HWND label : {Label1, Label2, lbLine, lbFile, lbProgress}) SizeLabel(label);
  PlaceLineLabel();
  CreateDirectoryBox(L::kDeSourceDir, deSourceDir, deSourceDirBrowse);
  CreateDirectoryBox(L::kDeLangDir, deLangDir, deLangDirBrowse);
  btConvert = CreatePart(L"BUTTON", L::kBtConvert, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON);
  // CreatePart gives its windows no id. This one needs the id that DM_GETDEFID names, or Enter
  // would not find the button.
  SetWindowLongPtrW(btConvert, GWLP_ID, static_cast<LONG_PTR>(kConvertId));
  Memo1 =
      CreatePart(L"EDIT", L::kMemo1,
                 WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | ES_AUTOHSCROLL);
  FitMemoFont();
  SetWindowTextW(Memo1, Utf8ToWide(MemoText("\r\n")).c_str());
  SetFocus(deSourceDir);
}

// Moves the whole window to another dpi: new fonts, each part placed again from the layout, the
// labels sized to their present captions, then the frame. Starting from the layout and not from
// the present places keeps rounding errors from adding up over several changes.
void TWin32MainForm::Rescale(int dpi, const RECT& suggested) {
  FDpi = dpi;
  // CreateFonts and FitMemoFont overwrite the two members without deleting what they held. The old
  // handles are kept here and deleted once every control has its new font.
  const HFONT oldFont = FFont;
  const HFONT oldMemoFont = FMemoFont;
  CreateFonts();
  const auto [sourceText, sourceBrowse] = DirectoryBoxParts(L::kDeSourceDir);
  const auto [langText, langBrowse] = DirectoryBoxParts(L::kDeLangDir);
  const std::pair<HWND, const TWindowPart&> parts[] = {
      {Label1, L::kLabel1},
      {Label2, L::kLabel2},
      {lbLine, L::kLbLine},
      {lbFile, L::kLbFile},
      {lbProgress, L::kLbProgress},
      {deSourceDir, sourceText},
      {deSourceDirBrowse, sourceBrowse},
      {deLangDir, langText},
      {deLangDirBrowse, langBrowse},
      {btConvert, L::kBtConvert},
      {Memo1, L::kMemo1},
  };
  for (const auto& [window, part] : parts) {
    MoveTo(window, ScaleToDpi(part.Place, FDpi));
    // The memo gets the plain font here for a moment; FitMemoFont below gives it its bold one.
    SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(FFont), TRUE);
  }
  for (HWND label : {Label1, Label2, lbLine, lbFile, lbProgress}) SizeLabel(label);
  PlaceLineLabel();
  FitMemoFont();
  DeleteObject(oldFont);
  DeleteObject(oldMemoFont);

  // The system's place keeps the window where the user moved it; the
  // client area keeps the layout's size, whatever the frame's at this dpi.
  SetWindowPos(FHandle, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
               suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
  RECT client{};
  GetClientRect(FHandle, &client);
  RECT frame{};
  GetWindowRect(FHandle, &frame);
  // The client rectangle starts at 0, so its right and bottom are its size. If the layout asks for
  // 600 and the client area is 596 wide, the frame grows by 4; a negative difference shrinks it.
  const int wider = ScaleToDpi(L::kMainForm.Width, FDpi) - client.right;
  const int taller = ScaleToDpi(L::kMainForm.Height, FDpi) - client.bottom;
  if (wider != 0 || taller != 0) {
    SetWindowPos(FHandle, nullptr, 0, 0, frame.right - frame.left + wider, frame.bottom - frame.top + taller,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  InvalidateRect(FHandle, nullptr, TRUE);
}

void TWin32MainForm::AddAboutEntry() {
  HMENU menu = GetSystemMenu(FHandle, FALSE);
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(menu, MF_STRING, kAboutCommand, Utf8ToWide("About " + AboutText()).c_str());
}

// Finds a control by its layout name, and gives null for an unknown one. The browse buttons have
// names of their own here, because DirectoryBoxParts gives them the name of their box.
HWND TWin32MainForm::Part(const std::string& name) const {
  const std::pair<const char*, HWND> parts[] = {
      {L::kLabel1.Name, Label1},
      {L::kLabel2.Name, Label2},
      {L::kLbLine.Name, lbLine},
      {L::kLbFile.Name, lbFile},
      {L::kLbProgress.Name, lbProgress},
      {L::kDeSourceDir.Name, deSourceDir},
      {"deSourceDir.Browse", deSourceDirBrowse},
      {L::kDeLangDir.Name, deLangDir},
      {"deLangDir.Browse", deLangDirBrowse},
      {L::kBtConvert.Name, btConvert},
      {L::kMemo1.Name, Memo1},
  };
  for (const auto& [partName, window] : parts) {
    if (name == partName) return window;
  }
  return nullptr;
}

// Fits a label to its present caption in FFont and leaves its place alone. PlaceLineLabel must
// follow when a progress label changes, since the places of these labels depend on each other's
// widths.
void TWin32MainForm::SizeLabel(HWND label) {
  const std::wstring caption = WindowText(label);
  HDC dc = GetDC(label);
  HGDIOBJ old = SelectObject(dc, FFont);
  SIZE size{};
  TEXTMETRICW metrics{};
  GetTextExtentPoint32W(dc, caption.c_str(), static_cast<int>(caption.size()), &size);
  GetTextMetricsW(dc, &metrics);
  SelectObject(dc, old);
  ReleaseDC(label, dc);
  // The marker of the mnemonic takes no room.
  if (caption.find(L'&') != std::wstring::npos && (GetWindowLongW(label, GWL_STYLE) & SS_NOPREFIX) == 0) {
    // The measured text still holds the "&" that the label does not draw, so its width is taken
    // off again. Labels with SS_NOPREFIX do draw it and keep the full width.
    SIZE marker{};
    dc = GetDC(label);
    old = SelectObject(dc, FFont);
    GetTextExtentPoint32W(dc, L"&", 1, &marker);
    SelectObject(dc, old);
    ReleaseDC(label, dc);
    size.cx -= marker.cx;
  }
  SetWindowPos(label, nullptr, 0, 0, size.cx, metrics.tmHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

HWND TWin32MainForm::Label(TProgressLabel label) const {
  switch (label) {
    case TProgressLabel::File:
      return lbFile;
    case TProgressLabel::Line:
      return lbLine;
    case TProgressLabel::Progress:
      break;
  }
  return lbProgress;
}

// Reads the present rectangles of the labels, so they must have been sized before. The line label
// is placed first, as the place of the progress label is worked out from it.
void TWin32MainForm::PlaceLineLabel() {
  const int gap = ScaleToDpi(L::kLineGap, FDpi);
  const TWindowRect line = WindowRectOf(lbLine, FHandle);
  const TWindowRect linePlace = LineLabelPlace(WindowRectOf(lbFile, FHandle), line.Width, line.Height, gap);
  MoveTo(lbLine, linePlace);
  const TWindowRect progress = WindowRectOf(lbProgress, FHandle);
  MoveTo(lbProgress,
         ProgressLabelPlace(linePlace, progress.Width, progress.Height, ScaleToDpi(L::kProgressRight, FDpi), gap));
}

// Needs COM to be initialized on the thread; without it the dialog cannot be created and nothing
// happens. The picked path goes into the box as UTF-16, so a name outside the ANSI code page
// arrives whole, and BoxText judges it later.
void TWin32MainForm::Browse(HWND edit) {
  IFileOpenDialog* dialog = nullptr;
  if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&dialog)))) return;
  FILEOPENDIALOGOPTIONS options = 0;
  dialog->GetOptions(&options);
  dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST);
  IShellItem* folder = nullptr;
  // Opens the dialog on the directory in the box. Where the text names none that exists, or is
  // empty, the step is skipped and the dialog chooses its own folder.
  if (SUCCEEDED(SHCreateItemFromParsingName(WindowText(edit).c_str(), nullptr, IID_PPV_ARGS(&folder)))) {
    dialog->SetFolder(folder);
    folder->Release();
  }
  IShellItem* picked = nullptr;
  // Show also reports a cancel as a failure, which leaves the box's text as it was.
  if (SUCCEEDED(dialog->Show(FHandle)) && SUCCEEDED(dialog->GetResult(&picked))) {
    PWSTR path = nullptr;
    if (SUCCEEDED(picked->GetDisplayName(SIGDN_FILESYSPATH, &path))) {
      SetWindowTextW(edit, path);
      CoTaskMemFree(path);
    }
    picked->Release();
  }
  dialog->Release();
  SetFocus(edit);
}

std::string TWin32MainForm::BoxText(TDirectoryBox box) {
  std::string text;
  // No best fit: a character the code page lacks would name another directory.
  if (!TryUtf8ToCodePage(WideToUtf8(WindowText(Box(box))), AnsiCodePage(), text)) {
    throw Exception(std::string("The ") + (box == TDirectoryBox::Source ? "source" : "language") +
                    " directory's name has a character that the system's ANSI code page (" +
                    std::to_string(AnsiCodePage()) +
                    ") cannot hold, and the convertor opens files by their ANSI names; choose a directory "
                    "whose path it can hold");
  }
  return text;
}

void TWin32MainForm::SetBoxText(TDirectoryBox box, const std::string& text) {
  SetWindowTextW(Box(box), FromAnsi(text).c_str());
}

// A new caption changes the label's width, so it is sized first and the row is then laid out again
// from the new widths.
void TWin32MainForm::SetCaption(TProgressLabel label, const std::string& caption) {
  SetWindowTextW(Label(label), FromAnsi(caption).c_str());
  SizeLabel(Label(label));
  PlaceLineLabel();
}

void TWin32MainForm::ShowLabel(TProgressLabel label, bool visible) {
  // SW_SHOWNA shows the label without activating it, so the focus stays where it is.
  ShowWindow(Label(label), visible ? SW_SHOWNA : SW_HIDE);
}

void TWin32MainForm::EnableInput(bool enabled) {
  // Taken while the focused control is still enabled. Calls must come in pairs: a second one with
  // false would overwrite the focus to be restored.
  if (!enabled) FFocusBeforeRun = GetFocus();
  for (HWND input : {deSourceDir, deSourceDirBrowse, deLangDir, deLangDirBrowse, btConvert})
    EnableWindow(input, enabled);
  // The focus comes back only while the form is the foreground window, so the end of a run does
  // not disturb a user who has gone to another one.
  if (enabled && FFocusBeforeRun && IsWindowEnabled(FFocusBeforeRun) && GetForegroundWindow() == FHandle)
    SetFocus(FFocusBeforeRun);
}

void TWin32MainForm::ShowMemo(const std::vector<std::string>& lines, bool scrolls) {
  std::string text;
  // The break goes between lines and not after the last: "a" and "b" give "a\r\nb". An empty list
  // clears the memo.
  for (size_t i = 0; i < lines.size(); ++i) text += (i > 0 ? "\r\n" : "") + lines[i];
  ShowScrollBar(Memo1, SB_BOTH, scrolls ? TRUE : FALSE);
  SetWindowTextW(Memo1, Utf8ToWide(text).c_str());
}

void TWin32MainForm::ShowError(const std::string& caption, const std::string& text) {
  MessageBoxW(FHandle, FromAnsi(text).c_str(), FromAnsi(caption).c_str(), MB_OK | MB_ICONSTOP);
}

// Serves the messages that are waiting and returns without waiting for more. They skip HandleKey
// and IsDialogMessageW, so the dialog keys do nothing while the messages are served from here. A
// handler called here can run code of this form before the caller goes on.
void TWin32MainForm::ProcessMessages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      // For the loop that serves the window once the run has ended.
      PostQuitMessage(static_cast<int>(message.wParam));
      // Must return at once: another PeekMessageW would take the quit message just posted, and the
      // loop would not end.
      return;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

// Posted and not sent, so the caller returns before WM_CLOSE is handled and the window may be
// destroyed.
void TWin32MainForm::CloseWindow() { PostMessageW(FHandle, WM_CLOSE, 0, 0); }

// Must see a message before IsDialogMessageW, which has its own handling of Alt and a letter. True
// means the message is used up and must not be dispatched.
bool TWin32MainForm::HandleKey(const MSG& message) {
  if (message.message == WM_SYSCHAR) {
    // CharUpperW takes a single character in the low word of its pointer.
    const auto key =
        static_cast<wchar_t>(reinterpret_cast<ULONG_PTR>(CharUpperW(reinterpret_cast<LPWSTR>(message.wParam))));
    // The typed letter is raised to upper case and the layout's is compared as it stands, so a
    // Mnemonic must be a capital to match. The box's whole text is selected, ready to be typed
    // over.
    for (const auto& [label, box] : {std::pair{L::kLabel1, deSourceDir}, std::pair{L::kLabel2, deLangDir}}) {
      if (key == static_cast<wchar_t>(label.Mnemonic) && IsWindowEnabled(box)) {
        SetFocus(box);
        SendMessageW(box, EM_SETSEL, 0, -1);
        return true;
      }
    }
  }
  // A key pressed with Alt comes as WM_SYSKEYDOWN. Down alone thus stays with the edit box, and
  // Alt+F4 does not match the F4 test and still closes the window.
  const bool opensPicker = (message.message == WM_KEYDOWN && message.wParam == VK_F4) ||
                           (message.message == WM_SYSKEYDOWN && message.wParam == VK_DOWN);
  if (opensPicker && (message.hwnd == deSourceDir || message.hwnd == deLangDir) && IsWindowEnabled(message.hwnd)) {
    Browse(message.hwnd);
    return true;
  }
  return false;
}

int TWin32MainForm::RunMessageLoop() {
  // Makes WM_DESTROY end the loop. A form destroyed without having run its loop posts no quit
  // message into the thread's queue.
  FQuitOnClose = true;
  ShowWindow(FHandle, SW_SHOWDEFAULT);
  UpdateWindow(FHandle);
  MSG message;
  // GetMessageW gives 0 for WM_QUIT and -1 for an error; both end the loop.
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (HandleKey(message)) continue;
    // Handles Tab, Enter and the other dialog keys. FHandle is null once the window is destroyed,
    // while messages may still come before WM_QUIT.
    if (FHandle && IsDialogMessageW(FHandle, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return message.message == WM_QUIT ? static_cast<int>(message.wParam) : 0;
}

LRESULT CALLBACK TWin32MainForm::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    // The form arrives as the last argument of CreateWindowExW and is kept in the window's user
    // data. FHandle is set here because messages handled during creation already use it.
    auto* form = static_cast<TWin32MainForm*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
    form->FHandle = window;
  }
  auto* form = reinterpret_cast<TWin32MainForm*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  // Some messages come before WM_NCCREATE, when no form is attached yet; they get the default
  // handling.
  if (!form) return DefWindowProcW(window, message, wParam, lParam);
  return form->HandleMessage(message, wParam, lParam);
}

LRESULT TWin32MainForm::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      if (HIWORD(wParam) == BN_CLICKED) {
        const auto control = reinterpret_cast<HWND>(lParam);
        // A click is known by the button's handle, and Enter, through IsDialogMessageW, by the id
        // from DM_GETDEFID.
        if (control == btConvert || LOWORD(wParam) == kConvertId) FBehaviour.btConvertClick();
        if (control == deSourceDirBrowse) Browse(deSourceDir);
        if (control == deLangDirBrowse) Browse(deLangDir);
        return 0;
      }
      break;
    case DM_GETDEFID:
      // Enter anywhere in the window presses "Convert".
      return MAKELRESULT(kConvertId, DC_HASDEFID);
    // Read-only and disabled edit boxes send this message too, so the directory boxes also take
    // the button face while EnableInput has them disabled. The brush belongs to the system and
    // must not be deleted.
    case WM_CTLCOLORSTATIC: {
      // The labels and the read-only memo on the button face.
      const auto dc = reinterpret_cast<HDC>(wParam);
      SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
      SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    }
    case WM_SYSCOMMAND:
      // The system uses the low four bits of the command for itself, so they are masked off before
      // comparing.
      if ((wParam & 0xFFF0) == kAboutCommand) {
        MessageBoxW(FHandle, Utf8ToWide(AboutBoxText()).c_str(), Utf8ToWide(kAppTitle).c_str(),
                    MB_OK | MB_ICONINFORMATION);
        return 0;
      }
      break;
    case WM_DPICHANGED:
      // Moved to a monitor of other pixels per inch, or the setting changed.
      Rescale(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
      return 0;
    case WM_CLOSE:
      // The behaviour may refuse the close. Returning 0 in both cases keeps the default handling
      // from destroying the window anyway.
      if (FBehaviour.CloseQuery()) DestroyWindow(FHandle);
      return 0;
    case WM_DESTROY:
      if (FQuitOnClose) PostQuitMessage(0);
      return 0;
    case WM_NCDESTROY: {
      // The last message the window gets. The handle is kept aside for the default handling, while
      // the form and the window let go of each other: the destructor then finds FHandle null and
      // does not destroy the window twice.
      HWND window = FHandle;
      SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      FHandle = nullptr;
      return DefWindowProcW(window, message, wParam, lParam);
    }
    default:
      break;
  }
  return DefWindowProcW(FHandle, message, wParam, lParam);
}

}  // namespace orv
