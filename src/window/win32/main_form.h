#pragma once

// The window "Lang Converter" as a native Windows window: the skin of
// TWindowBehaviour (window_behaviour.h) made of the system's own controls,
// placed by the layout and scaled to the screen's pixels per inch, and
// scaled anew when it moves to a monitor of other pixels per inch.

#include <memory>
#include <string>
#include <vector>

#include "run/runner.h"
#include "window/window_behaviour.h"
#include "os/windows_api.h"

namespace orv {

class TWin32MainForm : private TWindowView {
 public:
  // Creates the window, hidden, with Run behind its presses; FormCreate has
  // run when it returns. Raises Exception when the system refuses it.
  explicit TWin32MainForm(std::unique_ptr<TRunner> run);
  ~TWin32MainForm() override;
  TWin32MainForm(const TWin32MainForm&) = delete;
  TWin32MainForm& operator=(const TWin32MainForm&) = delete;

  HWND Handle() const { return FHandle; }
  // A part of the window by its layout name ("Label1", "deSourceDir",
  // "Memo1", ...); a directory box is its text box, "deSourceDir.Browse"
  // its browse button. Null for a name the layout does not have.
  HWND Part(const std::string& name) const;
  // The pixels per inch the window is laid out for (96 for the layout's own sizes).
  int Dpi() const { return FDpi; }
  TWindowBehaviour& Behaviour() { return FBehaviour; }

  // Shows the window and serves it until it is closed; the exit code of
  // the program.
  int RunMessageLoop();
  // What the message loop does first with a message: the window's own keys,
  // Alt and a label's letter, F4 or Alt+Down in a box. True when Message
  // was one of them.
  bool HandleKey(const MSG& message);

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void CreateParts();
  HWND CreatePart(const wchar_t* className, const TWindowPart& part, DWORD style, DWORD exStyle = 0);
  void CreateDirectoryBox(const TWindowPart& part, HWND& edit, HWND& browse);
  void CreateFonts();
  // WM_DPICHANGED: the fonts, the parts and the client area laid out anew
  // for Dpi, the window put at Suggested (the system's place for it there).
  void Rescale(int dpi, const RECT& suggested);
  // The system menu's last entry: "About ORV convertor 2.0.0".
  void AddAboutEntry();
  // The memo's font: the window's face in bold, or one whose lines fit in it.
  void FitMemoFont();
  void SizeLabel(HWND label);
  // lbLine just right of lbFile, lbProgress at the line's right end.
  void PlaceLineLabel();
  void Browse(HWND edit);

  std::string BoxText(TDirectoryBox box) override;
  void SetBoxText(TDirectoryBox box, const std::string& text) override;
  void SetCaption(TProgressLabel label, const std::string& caption) override;
  void ShowLabel(TProgressLabel label, bool visible) override;
  void EnableInput(bool enabled) override;
  void ShowMemo(const std::vector<std::string>& lines, bool scrolls) override;
  void ShowError(const std::string& caption, const std::string& text) override;
  void ProcessMessages() override;
  void CloseWindow() override;

  HWND Box(TDirectoryBox box) const { return box == TDirectoryBox::Source ? deSourceDir : deLangDir; }
  HWND Label(TProgressLabel label) const;

  HWND FHandle = nullptr;
  int FDpi = 96;
  HFONT FFont = nullptr;
  HFONT FMemoFont = nullptr;
  HWND FFocusBeforeRun = nullptr;
  bool FQuitOnClose = false;  // whether closing the window ends the message loop
  HWND Label1 = nullptr;
  HWND Label2 = nullptr;
  HWND lbLine = nullptr;
  HWND lbFile = nullptr;
  HWND lbProgress = nullptr;
  HWND deSourceDir = nullptr;
  HWND deSourceDirBrowse = nullptr;
  HWND deLangDir = nullptr;
  HWND deLangDirBrowse = nullptr;
  HWND btConvert = nullptr;
  HWND Memo1 = nullptr;
  TWindowBehaviour FBehaviour;
};

}  // namespace orv
