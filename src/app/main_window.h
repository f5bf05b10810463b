#pragma once

// The one window of the program, "Lang Converter": two directory boxes, the
// "Convert" button, the instructions and two progress labels. A press of
// "Convert" performs one whole run, synchronously; the labels show the file
// being processed and the line counter as the run reports them.

#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "app/run_observer.h"
#include "app/runner.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace orv {

// The application title: it names the program and captions the error box.
inline constexpr const char* kAppTitle = "ORV convertor";

// A one-line text box with a browse button that lets the user pick a
// directory and puts its path into the text.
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

// How an exception that ends a run is shown: by default a modal message box
// with an OK button and the stop icon. Tests put their own in; an empty
// function brings the message box back.
using TErrorDisplay = std::function<void(QWidget* parent, const QString& caption, const QString& text)>;
void SetErrorDisplay(TErrorDisplay display);
// Shows Message through the error display, captioned with the application
// title, under the text rule of the error box (a "." appended, see error_text.h).
void ShowRunError(QWidget* parent, const std::string& message);

class TMainForm : public QWidget, private TRunObserver {
 public:
  // Run performs the presses of "Convert" and keeps the collected bindings
  // for as long as the window lives.
  explicit TMainForm(std::unique_ptr<TRunner> run, QWidget* parent = nullptr);
  ~TMainForm() override;

 private:
  void FormCreate();
  void btConvertClick();
  void FileChanged(const std::string& caption) override;
  void LineChanged(int32_t line) override;
  // lbLine stands just right of lbFile, on its line.
  void PlaceLineLabel();

  QLabel* Label1;
  TDirectoryEdit* deSourceDir;
  QLabel* Label2;
  TDirectoryEdit* deLangDir;
  QPushButton* btConvert;
  QLabel* lbLine;
  QLabel* lbFile;
  QPlainTextEdit* Memo1;
  std::unique_ptr<TRunner> FRun;
};

}  // namespace orv
