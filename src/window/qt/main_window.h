#pragma once

// The window "Lang Converter" on Qt: the skin of TWindowBehaviour
// (window_behaviour.h), which says what the window shows and does.

#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "run/runner.h"
#include "window/window_behaviour.h"

class QIcon;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace orv {

// A one-line text box with a browse button that lets the user pick a
// directory and puts its path into the text. F4 or Alt+Down in the box
// opens the picker too.
class TDirectoryEdit : public QWidget {
 public:
  explicit TDirectoryEdit(QWidget* parent);
  QString Text() const;
  void SetText(const QString& text);
  QLineEdit* Edit() const { return FEdit; }
  QToolButton* BrowseButton() const { return FButton; }

 private:
  void Browse();
  QLineEdit* FEdit;
  QToolButton* FButton;
};

// The program's icon, by its desktop name: the icon theme's where the
// theme has it in a form Qt can draw, else the PNGs the program carries in
// itself (packaging/icons), which need no SVG plugin.
QIcon ProgramIcon();

// How an exception that ends a run is shown: by default a modal message box
// with an OK button and the stop icon. Tests put their own in; an empty
// function brings the message box back.
using TErrorDisplay = std::function<void(QWidget* parent, const QString& caption, const QString& text)>;
void SetErrorDisplay(TErrorDisplay display);
// Shows Message through the error display, captioned with the application
// title, under the text rule of the error box (a "." appended, see error_text.h).
void ShowRunError(QWidget* parent, const std::string& message);

class TMainForm : public QWidget, private TWindowView {
 public:
  // Run performs the presses of "Convert" and keeps the collected bindings
  // for as long as the window lives.
  explicit TMainForm(std::unique_ptr<TRunner> run, QWidget* parent = nullptr);
  ~TMainForm() override;

  TWindowBehaviour& Behaviour() { return FBehaviour; }

 protected:
  // A close asked for during a run waits for its end.
  void closeEvent(QCloseEvent* event) override;

 private:
  std::string BoxText(TDirectoryBox box) override;
  void SetBoxText(TDirectoryBox box, const std::string& text) override;
  void SetCaption(TProgressLabel label, const std::string& caption) override;
  void ShowLabel(TProgressLabel label, bool visible) override;
  void EnableInput(bool enabled) override;
  void ShowMemo(const std::vector<std::string>& lines, bool scrolls) override;
  void ShowError(const std::string& caption, const std::string& text) override;
  void ProcessMessages() override;
  void CloseWindow() override;

  TDirectoryEdit* Box(TDirectoryBox box) const { return box == TDirectoryBox::Source ? deSourceDir : deLangDir; }
  QLabel* Label(TProgressLabel label) const;
  // lbLine stands just right of lbFile, on its line, and lbProgress at the
  // line's right end (ProgressLabelPlace).
  void PlaceLineLabel();
  // Alt and the letter of a label's caption move the focus to Target.
  void AddMnemonic(const TWindowPart& label, QWidget* target);
  // The place of the layout, moved onto the screen's work area when it lies off it.
  void PlaceOnScreen();

  QLabel* Label1;
  TDirectoryEdit* deSourceDir;
  QLabel* Label2;
  TDirectoryEdit* deLangDir;
  QPushButton* btConvert;
  QLabel* lbLine;
  QLabel* lbFile;
  QLabel* lbProgress;
  QPlainTextEdit* Memo1;
  TWindowBehaviour FBehaviour;
};

}  // namespace orv
