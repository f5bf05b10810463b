// The window, driven by QTest on the offscreen platform.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "run/conversion_run.h"
#include "run/run_faults.h"
#include "window/qt/main_window.h"
#include "base/errors.h"
#include "os/files.h"
#include "project.h"

namespace orv {
namespace {

// Stands in for the run: reports a form file, a line and a language file,
// noting what the labels show at each report, and ends or fails.
class TStandInRun : public TRunner {
 public:
  explicit TStandInRun(QWidget*& window) : FWindow(window) {}
  TRunReport Check(const std::vector<std::string>&, const std::string&) override { return {}; }
  TRunReport Run(const std::vector<std::string>& sourceDirs, const std::string& langDir,
                 TRunObserver* observer) override {
    EXPECT_EQ(sourceDirs.size(), 1u);
    Dirs.push_back(sourceDirs.at(0) + "|" + langDir);
    if (SaysHowFar) observer->FileBegun(0, 2, "/p/src/Form1.dfm");
    observer->FileChanged("Form1");
    Note();
    observer->LineChanged(10);
    Note();
    if (SaysHowFar) observer->FileBegun(1, 2, "/p/lang/Main.lng");
    observer->FileChanged("Processing Main");
    Note();
    if (WhileRunning) WhileRunning();
    if (!Faults.empty()) throw ERunFaults(Faults, 0);
    if (!Failure.empty()) throw Exception(Failure);
    return {};
  }

  std::vector<std::string> Dirs;
  std::vector<std::string> Seen;          // lbFile caption, "/", lbLine caption, with "(hidden)" for a hidden label
  std::vector<std::string> SeenProgress;  // lbProgress caption at the same moments, "(hidden)" likewise
  bool SaysHowFar = false;                // whether the run tells how far it is: one form file, one language file
  std::string Failure;
  std::vector<TRunFault> Faults;       // the faults of a check that found several
  std::function<void()> WhileRunning;  // what the user does during the run
  int ProgressRight = 0;               // where lbProgress ended last

 private:
  void Note() {
    auto show = [](QLabel* label) { return label->text().toStdString() + (label->isVisible() ? "" : "(hidden)"); };
    Seen.push_back(show(FWindow->findChild<QLabel*>("lbFile")) + "/" + show(FWindow->findChild<QLabel*>("lbLine")));
    QLabel* progress = FWindow->findChild<QLabel*>("lbProgress");
    SeenProgress.push_back(show(progress));
    ProgressRight = progress->x() + progress->width();
  }
  QWidget*& FWindow;
};

// A window over a stand-in run.
struct TStandInWindow {
  TStandInWindow() : Run(new TStandInRun(Window)), Form(std::unique_ptr<TRunner>(Run)) { Window = &Form; }
  QWidget* Window = nullptr;
  TStandInRun* Run;  // owned by Form
  TMainForm Form;
};

// Catches what the window would show in its error box.
struct TShownErrors {
  TShownErrors() {
    SetErrorDisplay([this](QWidget*, const QString& caption, const QString& text) {
      Shown.push_back(caption.toStdString() + ": " + text.toStdString());
    });
  }
  ~TShownErrors() { SetErrorDisplay(nullptr); }
  std::vector<std::string> Shown;
};

template <class T>
T* Child(QWidget& window, const char* name) {
  T* child = window.findChild<T*>(name);
  EXPECT_NE(child, nullptr) << name;
  return child;
}

void SetBox(QWidget& window, const char* name, const std::string& text) {
  QLineEdit* edit = Child<TDirectoryEdit>(window, name)->Edit();
  edit->clear();
  QTest::keyClicks(edit, QString::fromStdString(text));
}

void PressConvert(QWidget& window) { QTest::mouseClick(Child<QPushButton>(window, "btConvert"), Qt::LeftButton); }

TEST(MainWindowTest, Layout) {
  QWidget* window = nullptr;
  TMainForm form(std::make_unique<TStandInRun>(window));
  window = &form;
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));

  EXPECT_EQ(form.windowTitle(), "Lang Converter");
  EXPECT_EQ(form.size(), QSize(314, 337));
  EXPECT_EQ(form.minimumSize(), QSize(314, 337));
  EXPECT_EQ(form.maximumSize(), QSize(314, 337));

  struct Place {
    const char* name;
    QRect rect;
  } places[] = {
      {"deSourceDir", {2, 226, 289, 21}},
      {"deLangDir", {2, 274, 289, 21}},
      {"btConvert", {2, 305, 75, 25}},
      {"Memo1", {0, 0, 314, 201}},
  };
  for (const Place& p : places) EXPECT_EQ(Child<QWidget>(form, p.name)->geometry(), p.rect) << p.name;

  struct LabelCase {
    const char* name;
    QPoint place;
    const char* caption;
    bool visible;
  } labels[] = {
      {"Label1", {2, 210}, "Source Directory", true},
      {"Label2", {2, 258}, "Language Directory", true},
      {"lbFile", {84, 315}, "              ", false},
  };
  for (const LabelCase& c : labels) {
    QLabel* label = Child<QLabel>(form, c.name);
    EXPECT_EQ(label->pos(), c.place) << c.name;
    EXPECT_EQ(label->text(), c.caption) << c.name;
    EXPECT_EQ(label->isVisible(), c.visible) << c.name;
    EXPECT_EQ(label->size(), label->sizeHint()) << c.name << " takes the width of its caption";
  }
  QLabel* lbLine = Child<QLabel>(form, "lbLine");
  QLabel* lbFile = Child<QLabel>(form, "lbFile");
  EXPECT_EQ(lbLine->text(), " ");
  EXPECT_FALSE(lbLine->isVisible());
  EXPECT_FALSE(Child<QLabel>(form, "lbProgress")->isVisible());
  // Beside lbFile, below the memo, inside the window.
  EXPECT_EQ(lbLine->y(), lbFile->y());
  EXPECT_GT(lbLine->x(), lbFile->geometry().right());
  EXPECT_LE(lbLine->geometry().right(), 313);

  QPushButton* button = Child<QPushButton>(form, "btConvert");
  EXPECT_EQ(button->text(), "Convert");

  auto* memo = Child<QPlainTextEdit>(form, "Memo1");
  EXPECT_EQ(memo->toPlainText().toStdString(),
            "Convertor instructions:\n"
            "\n"
            "1. Backup your project and the langauge files to be on \n"
            "the safe side.\n"
            "2. Indicate your project source directory in the \n"
            "\"Source directory\" edit control  (the convertor need it \n"
            "because some  information in version 1.1 of the pack \n"
            "was stored in the .dfm files).\n"
            "3. Then indicate the directory where the language \n"
            "files is stored (\"Language directory\" edit control).\n"
            "4. Press the 'Convert' button.\n"
            "5. Your project and language files will be upsized to \n"
            "version 2.0 of Orvell\n"
            "\n"
            "That's all.");
  EXPECT_EQ(memo->blockCount(), 15);
  EXPECT_TRUE(memo->isReadOnly());
  EXPECT_TRUE(memo->font().bold());
  EXPECT_FALSE(form.font().bold());
  EXPECT_EQ(memo->font().pixelSize(), form.font().pixelSize());
  EXPECT_EQ(memo->font().family(), form.font().family());
  EXPECT_EQ(memo->palette().color(QPalette::Base), form.palette().color(QPalette::Button));
  EXPECT_EQ(memo->frameShadow(), QFrame::Plain);
  EXPECT_TRUE(memo->toolTip().startsWith(QString("ORV convertor ") + ORV_VERSION + "\nCopyright (C) 2026 "))
      << "the version and the copyright, out of the way: " << memo->toolTip().toStdString();

  // Tab order: the two boxes, the button, the memo.
  form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  QWidget* source = Child<TDirectoryEdit>(form, "deSourceDir")->Edit();
  QWidget* lang = Child<TDirectoryEdit>(form, "deLangDir")->Edit();
  EXPECT_EQ(QApplication::focusWidget(), source);
  for (QWidget* next : {lang, static_cast<QWidget*>(button), static_cast<QWidget*>(memo), source}) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), next) << next->objectName().toStdString();
  }

  // Both boxes hold the current directory.
  for (const char* box : {"deSourceDir", "deLangDir"})
    EXPECT_EQ(Child<TDirectoryEdit>(form, box)->Text().toStdString(), GetCurrentDir()) << box;
}

TEST(MainWindowTest, PressShowsTheLabelsAndTheEnd) {
  TStandInWindow standInWindow;
  TStandInRun& standIn = *standInWindow.Run;
  TMainForm& form = standInWindow.Form;
  // Every report on the screen at once, so that each one can be seen.
  form.Behaviour().SetUpdateInterval({});
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  TShownErrors errors;

  SetBox(form, "deSourceDir", "/project/src");
  SetBox(form, "deLangDir", "/project/lang");
  PressConvert(form);

  EXPECT_EQ(standIn.Dirs, std::vector<std::string>{"/project/src|/project/lang"});
  EXPECT_EQ(standIn.Seen, (std::vector<std::string>{"Form1/ ", "Form1/10", "Processing Main/10"}));
  QLabel* lbFile = Child<QLabel>(form, "lbFile");
  QLabel* lbLine = Child<QLabel>(form, "lbLine");
  EXPECT_EQ(lbFile->text(), "Converting complete");
  EXPECT_TRUE(lbFile->isVisible());
  EXPECT_EQ(lbFile->size(), lbFile->sizeHint());
  EXPECT_FALSE(lbLine->isVisible());
  EXPECT_TRUE(errors.Shown.empty());

  // The next press shows both labels again; the captions stay until the run changes them.
  standIn.Seen.clear();
  PressConvert(form);
  EXPECT_EQ(standIn.Seen.front(), "Form1/10");
  EXPECT_EQ(standIn.Dirs.size(), 2u);
}

TEST(MainWindowTest, FailureShowsTheMessageAndLeavesTheLabels) {
  struct Case {
    const char* name;
    std::string message;
    std::string shown;
  } cases[] = {
      {"stop appended", "Cannot create file /project/lang/Old.lng", "Cannot create file /project/lang/Old.lng."},
      {"stop present", "Invalid stream format.", "Invalid stream format."},
  };
  for (const Case& c : cases) {
    QWidget* window = nullptr;
    auto run = std::make_unique<TStandInRun>(window);
    run->Failure = c.message;
    TMainForm form(std::move(run));
    window = &form;
    form.show();
    TShownErrors errors;
    PressConvert(form);
    EXPECT_EQ(errors.Shown, std::vector<std::string>{"ORV convertor: " + c.shown}) << c.name;
    EXPECT_EQ(Child<QLabel>(form, "lbFile")->text(), "Processing Main") << c.name;
    EXPECT_TRUE(Child<QLabel>(form, "lbFile")->isVisible()) << c.name;
    EXPECT_TRUE(Child<QLabel>(form, "lbLine")->isVisible()) << c.name;
  }
}

// How far the run is stands beside the labels, at the right end of their
// line, while the run goes; a complete run hides it.
TEST(MainWindowTest, ProgressStandsBesideTheLabels) {
  TStandInWindow standInWindow;
  TStandInRun& standIn = *standInWindow.Run;
  TMainForm& form = standInWindow.Form;
  form.Behaviour().SetUpdateInterval({});
  form.show();
  TShownErrors errors;
  standIn.SaysHowFar = true;
  PressConvert(form);
  EXPECT_EQ(standIn.SeenProgress, (std::vector<std::string>{"file 1 of 2", "file 1 of 2", "file 2 of 2"}));
  EXPECT_EQ(standIn.ProgressRight, 291) << "under the boxes' right edge";
  EXPECT_FALSE(Child<QLabel>(form, "lbProgress")->isVisible());
  EXPECT_EQ(Child<QLabel>(form, "lbProgress")->y(), Child<QLabel>(form, "lbFile")->y());

  // Without a count of the files the run shows none.
  TStandInWindow silent;
  silent.Form.show();
  PressConvert(silent.Form);
  EXPECT_EQ(silent.Run->SeenProgress, (std::vector<std::string>{" (hidden)", " (hidden)", " (hidden)"}));
}

// Several faults: the box names how many files failed and the first
// faults, the memo lists them all once the box is closed.
TEST(MainWindowTest, FaultsInTheBoxAndTheMemo) {
  TStandInWindow standInWindow;
  TMainForm& form = standInWindow.Form;
  standInWindow.Run->Faults = {{"/p/src/Main.dfm", 3, 1, "/p/src/Main.dfm:3:1: Syntax error: a property name expected"},
                               {"/p/lang/En.lng", 0, 0, "/p/lang/En.lng: Not a language file or old version (1.1)"}};
  form.show();
  TShownErrors errors;
  PressConvert(form);
  EXPECT_EQ(errors.Shown,
            std::vector<std::string>{"ORV convertor: 2 files cannot be converted; nothing was written.\n\n"
                                     "/p/src/Main.dfm:3:1: Syntax error: a property name expected\n"
                                     "/p/lang/En.lng: Not a language file or old version (1.1)"});
  auto* memo = Child<QPlainTextEdit>(form, "Memo1");
  EXPECT_EQ(memo->toPlainText().toStdString(),
            "2 files cannot be converted; nothing was written:\n\n"
            "  /p/src/Main.dfm:3:1: Syntax error: a property name expected\n"
            "  /p/lang/En.lng: Not a language file or old version (1.1)");
  EXPECT_EQ(memo->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
  EXPECT_TRUE(memo->isReadOnly());
}

// orv_conv SOURCE_DIR LANG_DIR: the window opens with them in its boxes.
TEST(MainWindowTest, OpensOnTheDirectoriesGiven) {
  QWidget* window = nullptr;
  TMainForm form(std::make_unique<TStandInRun>(window));
  window = &form;
  form.Behaviour().OpenOn({"/p/src", "/p/lang"});
  EXPECT_EQ(Child<TDirectoryEdit>(form, "deSourceDir")->Text(), "/p/src");
  EXPECT_EQ(Child<TDirectoryEdit>(form, "deLangDir")->Text(), "/p/lang");
}

// Without a replacement the error is a modal message box: the application
// title, the text, an OK button and the stop icon.
TEST(MainWindowTest, DefaultErrorDisplayIsAModalMessageBox) {
  QWidget parent;
  std::string seen;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    seen = box->windowTitle().toStdString() + "|" + box->text().toStdString() + "|" +
           std::to_string(box->icon() == QMessageBox::Critical) + "|" +
           std::to_string(box->standardButtons() == QMessageBox::Ok);
    box->accept();
  });
  ShowRunError(&parent, "List index out of bounds (3)");
  EXPECT_EQ(seen, "ORV convertor|List index out of bounds (3)|1|1");
}

// With no icon theme to give it, the icon comes from the PNGs the program
// carries, at every size of the hicolor theme, drawn without an SVG plugin.
TEST(MainWindowTest, ProgramIconWithoutAnIconTheme) {
  const QStringList searchPaths = QIcon::themeSearchPaths();
  QIcon::setThemeSearchPaths({});
  const QIcon icon = ProgramIcon();
  QIcon::setThemeSearchPaths(searchPaths);
  for (const int size : {16, 32, 48, 64, 128, 256}) {
    EXPECT_TRUE(icon.availableSizes().contains(QSize(size, size))) << size;
    const QImage image = icon.pixmap(size, size).toImage();
    ASSERT_EQ(image.size(), QSize(size, size)) << size;
    EXPECT_NE(image.pixelColor(size / 2, size / 2).alpha(), 0) << "drawn, at " << size;
  }
}

TEST(MainWindowTest, BrowseKeepsTheTextWhenTheDialogIsCancelled) {
  QWidget parent;
  TDirectoryEdit box(&parent);
  box.SetText("/project/src");
  bool opened = false;
  QTimer::singleShot(0, [&] {
    QWidget* dialog = QApplication::activeModalWidget();
    opened = dialog != nullptr;
    if (dialog) dialog->close();
  });
  QTest::mouseClick(box.BrowseButton(), Qt::LeftButton);
  EXPECT_TRUE(opened);
  EXPECT_EQ(box.Text(), "/project/src");
}

// Alt and a label's letter reach its box, Enter in a box presses
// "Convert", F4 in a box opens its folder picker, and a close asked for
// during a run waits for its end.
TEST(MainWindowTest, KeysAndACloseDuringARun) {
  TStandInWindow standInWindow;
  TStandInRun& standIn = *standInWindow.Run;
  TMainForm& form = standInWindow.Form;
  form.show();
  form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  TShownErrors errors;
  QLineEdit* source = Child<TDirectoryEdit>(form, "deSourceDir")->Edit();
  QLineEdit* lang = Child<TDirectoryEdit>(form, "deLangDir")->Edit();

  QTest::keyClick(&form, Qt::Key_L, Qt::AltModifier);
  EXPECT_EQ(QApplication::focusWidget(), lang);
  QTest::keyClick(&form, Qt::Key_S, Qt::AltModifier);
  EXPECT_EQ(QApplication::focusWidget(), source);
  bool opened = false;
  QTimer::singleShot(0, [&] {
    QWidget* dialog = QApplication::activeModalWidget();
    opened = dialog != nullptr;
    if (dialog) dialog->close();
  });
  QTest::keyClick(source, Qt::Key_F4);
  EXPECT_TRUE(opened);

  standIn.WhileRunning = [&] {
    form.close();
    QApplication::processEvents();
    EXPECT_TRUE(form.isVisible()) << "closed during the run";
    EXPECT_FALSE(source->isEnabled()) << "input during the run";
  };
  QTest::keyClick(lang, Qt::Key_Return);
  EXPECT_EQ(standIn.Dirs.size(), 1u);
  EXPECT_FALSE(form.isVisible()) << "not closed after the run";
}

// The window over the real run, on a project made of fixtures.
class TWindowProject : public test::TProject {
 public:
  TWindowProject() {
    AddForm("forms/Form1.dfm", "Form1.dfm");
    AddLang("lang/Example.lng", "Example.lng");
  }
};

// Types the project's directories into the boxes and presses the button.
void PressConvert(QWidget& window, const TWindowProject& project) {
  SetBox(window, "deSourceDir", project.Source());
  SetBox(window, "deLangDir", project.Lang());
  PressConvert(window);
}

TEST(MainWindowRunTest, PressConvertsTheProject) {
  TWindowProject project;
  TMainForm form(std::make_unique<TConversionRun>());
  form.show();
  TShownErrors errors;
  PressConvert(form, project);
  EXPECT_TRUE(errors.Shown.empty()) << errors.Shown.front();
  EXPECT_EQ(Child<QLabel>(form, "lbFile")->text(), "Converting complete");
  EXPECT_FALSE(Child<QLabel>(form, "lbLine")->isVisible());
  // The run's count of its files reached the progress label, which the end hid.
  EXPECT_EQ(Child<QLabel>(form, "lbProgress")->text(), "file 2 of 2");
  EXPECT_FALSE(Child<QLabel>(form, "lbProgress")->isVisible());
  EXPECT_TRUE(test::ReadBytes(project.Source() + "/Form1.dfm") ==
              test::ReadBytes(test::DataPath("forms/Form1.expected.dfm")));
  EXPECT_FALSE(test::ReadBytes(project.Lang() + "/Example.lng") == test::ReadBytes(test::DataPath("lang/Example.lng")));

  // The memo holds the report of the run, which the user can select and
  // copy, with the keys too.
  auto* memo = Child<QPlainTextEdit>(form, "Memo1");
  const std::string formLine = "form file " + project.Source() + "/Form1.dfm: 5 bindings";
  const std::string langLine = "language file " + project.Lang() + "/Example.lng: converted";
  QStringList lines = memo->toPlainText().split('\n');
  // The fixture's language file lacks texts for some of its bindings: the
  // warnings follow the files' lines.
  ASSERT_GE(lines.size(), 6) << memo->toPlainText().toStdString();
  EXPECT_TRUE(lines[0].startsWith("Converting complete: 1 form file read (1 rewritten, 0 left as they were), 5 bindings collected"))
      << lines[0].toStdString();
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[2].toStdString(), formLine);
  EXPECT_EQ(lines[3].toStdString(), langLine);
  EXPECT_EQ(lines[4], "");
  EXPECT_EQ(lines[5], "The run found 5 warnings:");
  EXPECT_EQ(memo->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
  EXPECT_TRUE(memo->textInteractionFlags().testFlag(Qt::TextSelectableByKeyboard));
  memo->setFocus();
  QApplication::clipboard()->clear();
  QTest::keyClick(memo, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(memo, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), memo->toPlainText());

  // A second press finds every file converted already and says so.
  PressConvert(form, project);
  EXPECT_TRUE(errors.Shown.empty()) << errors.Shown.front();
  lines = memo->toPlainText().split('\n');
  ASSERT_GE(lines.size(), 2);
  EXPECT_EQ(lines[0], "Nothing to do: every file is converted already");
  EXPECT_TRUE(lines[1].startsWith("Converting complete: ")) << lines[1].toStdString();
  EXPECT_TRUE(memo->toPlainText().contains(QString::fromStdString(
      "form file " + project.Source() + "/Form1.dfm: 0 bindings, no LangProps property: left as it is")))
      << memo->toPlainText().toStdString();
}

// After a run the memo shows what the run found, as the command line
// reports it, and scrolls; the status reads as ever.
TEST(MainWindowRunTest, MemoShowsTheWarningsOfTheRun) {
  test::TPlantedProject project;
  // The window's run takes the subfolders too (the window itself never asks).
  auto run = std::make_unique<TConversionRun>();
  run->SetRecursive(true);
  TMainForm form(std::move(run));
  form.Behaviour().SetUpdateInterval({});
  form.show();
  TShownErrors errors;
  // A first press on the old copy of another such project, which finds
  // hints alone (and leaves this project as it was).
  test::TPlantedProject earlier;
  SetBox(form, "deSourceDir", earlier.Source() + "/old");
  SetBox(form, "deLangDir", earlier.Lang());
  PressConvert(form);
  EXPECT_TRUE(errors.Shown.empty()) << errors.Shown.front();
  EXPECT_EQ(Child<QLabel>(form, "lbFile")->text(), "Converting complete");
  auto* memo = Child<QPlainTextEdit>(form, "Memo1");
  EXPECT_TRUE(memo->isReadOnly());
  EXPECT_EQ(memo->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
  EXPECT_TRUE(memo->toPlainText().contains("\n\nThe run found 4 hints:\n\nLanguage files that disagree: 4 hints\n"))
      << memo->toPlainText().toStdString();

  SetBox(form, "deSourceDir", project.Source());
  SetBox(form, "deLangDir", project.Lang());
  PressConvert(form);
  std::vector<std::string> expected = {"The run found 9 warnings and 5 hints:", ""};
  for (const std::string& line : project.WarningLines()) expected.push_back(line);
  // The warnings close the report of the run, after the line of each file.
  QStringList lines = memo->toPlainText().split('\n');
  std::vector<std::string> shown;
  for (const QString& line : lines) shown.push_back(line.toStdString());
  ASSERT_GT(shown.size(), expected.size());
  EXPECT_TRUE(shown.front().starts_with("Converting complete: ")) << shown.front();
  EXPECT_EQ(std::vector<std::string>(shown.end() - static_cast<long>(expected.size()), shown.end()), expected);
  EXPECT_EQ(shown[shown.size() - expected.size() - 1], "");
  EXPECT_TRUE(errors.Shown.empty());
  EXPECT_EQ(Child<QLabel>(form, "lbFile")->text(), "Converting complete");
}

TEST(MainWindowRunTest, FailingPressShowsTheMessageAndChangesNoFile) {
  TWindowProject project;
  std::filesystem::create_directory(project.Lang() + "/Zz.lng");
  const test::TSnapshot before = test::Snapshot(project.Root());
  TMainForm form(std::make_unique<TConversionRun>());
  form.show();
  TShownErrors errors;
  PressConvert(form, project);
  ASSERT_EQ(errors.Shown.size(), 1u);
  EXPECT_EQ(errors.Shown[0].rfind("ORV convertor: Cannot create file ", 0), 0u) << errors.Shown[0];
  EXPECT_TRUE(errors.Shown[0].ends_with("Zz.lng: it is a directory.")) << errors.Shown[0];
  EXPECT_EQ(test::Snapshot(project.Root()), before);
  // The memo keeps the fault to read once the box is closed.
  EXPECT_EQ(Child<QPlainTextEdit>(form, "Memo1")->toPlainText().toStdString(),
            "The run failed:\n\n" + errors.Shown[0].substr(std::string("ORV convertor: ").size()));
  EXPECT_NE(Child<QLabel>(form, "lbFile")->text(), "Converting complete");
}

TEST(MainWindowRunTest, MistypedSourceIsRefused) {
  TWindowProject project;
  const test::TSnapshot before = test::Snapshot(project.Root());
  TMainForm form(std::make_unique<TConversionRun>());
  form.show();
  TShownErrors errors;
  SetBox(form, "deSourceDir", project / "sorce");
  SetBox(form, "deLangDir", project.Lang());
  PressConvert(form);
  EXPECT_EQ(errors.Shown, std::vector<std::string>{"ORV convertor: The source directory " + (project / "sorce") +
                                                   " does not exist."});
  EXPECT_EQ(test::Snapshot(project.Root()), before);
  EXPECT_NE(Child<QLabel>(form, "lbFile")->text(), "Converting complete");
}

}  // namespace
}  // namespace orv

int main(int argc, char** argv) {
  // The window needs no display of its own.
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
