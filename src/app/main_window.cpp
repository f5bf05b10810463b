/*
 * Builds the fixed-size converter window and runs a conversion from it. A press of the button
 * hands both directory texts to the TRunner, with the window itself as observer, so progress comes
 * back through FileChanged and LineChanged while the click is still being handled. Failures go
 * through ShowRunError to a replaceable display function. Paths and messages pass between Qt and
 * std::string by way of FromLocal and ToLocal.
 */
#include "app/main_window.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringList>
#include <QStyle>
#include <QToolButton>
#include <exception>

#include "app/error_text.h"
#include "platform/files.h"

namespace orv {

namespace {

// The window's client area and the places of its components, in pixels.
constexpr int kClientWidth = 314;
constexpr int kClientHeight = 337;
constexpr int kWindowLeft = 259;
constexpr int kWindowTop = 82;
constexpr int kLineGap = 6;  // between lbFile and lbLine

// The instructions, line by line, as the pack's users have always read them.
const char* const kMemoLines[] = {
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

// The window's font: MS Sans Serif, 8 points, 11 pixels high; where that
// face is missing a narrow sans face of the same height takes its place.
QFont WindowFont(bool bold) {
  QFont font;
  font.setFamilies({"MS Sans Serif", "Microsoft Sans Serif", "DejaVu Sans Condensed", "Sans Serif"});
  // A size in pixels, unlike one in points, does not grow with the screen's resolution setting,
  // which suits the fixed pixel positions used below.
  font.setPixelSize(11);
  font.setBold(bold);
  return font;
}

// The file name encoding is used in both directions, so a directory shown in an edit field goes
// back to the runner as the name it came from.
QString FromLocal(const std::string& text) { return QFile::decodeName(QByteArray::fromStdString(text)); }
std::string ToLocal(const QString& text) { return QFile::encodeName(text).toStdString(); }

// A label sized to its caption, at its place, with the given caption.
QLabel* MakeLabel(QWidget* parent, const char* name, int left, int top, const QString& caption) {
  auto* label = new QLabel(caption, parent);
  label->setObjectName(name);
  label->move(left, top);
  label->adjustSize();
  return label;
}

void ShowMessageBox(QWidget* parent, const QString& caption, const QString& text) {
  QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok, parent);
  box.exec();
}

// The static is made on first use and lives for the whole program. Returning a reference lets
// SetErrorDisplay replace it in place.
TErrorDisplay& ErrorDisplay() {
  static TErrorDisplay display = ShowMessageBox;
  return display;
}

}  // namespace

// An empty display brings the message box back, so ShowRunError always has something to call.
void SetErrorDisplay(TErrorDisplay display) { ErrorDisplay() = display ? std::move(display) : ShowMessageBox; }

void ShowRunError(QWidget* parent, const std::string& message) {
  ErrorDisplay()(parent, kAppTitle, FromLocal(ErrorMessageText(message)));
}

// The edit field gets 289 - 21 = 268 pixels and the button the 21 to its right. The button takes
// no focus and the widget passes its own on to the edit field, so the pair is a single stop for
// the Tab key.
TDirectoryEdit::TDirectoryEdit(QWidget* parent)
    : QWidget(parent), FEdit(new QLineEdit(this)), FButton(new QToolButton(this)) {
  constexpr int kWidth = 289, kHeight = 21, kButtonWidth = 21;
  resize(kWidth, kHeight);
  FEdit->setGeometry(0, 0, kWidth - kButtonWidth, kHeight);
  FButton->setGeometry(kWidth - kButtonWidth, 0, kButtonWidth, kHeight);
  FButton->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
  FButton->setToolTip("Browse");
  FButton->setFocusPolicy(Qt::NoFocus);
  setFocusProxy(FEdit);
  QObject::connect(FButton, &QToolButton::clicked, this, [this] { Browse(); });
}

QString TDirectoryEdit::Text() const { return FEdit->text(); }

void TDirectoryEdit::SetText(const QString& text) { FEdit->setText(text); }

void TDirectoryEdit::Browse() {
  const QString dir = QFileDialog::getExistingDirectory(this, QString(), Text());
  // A cancelled dialog gives an empty string; the text typed before then stays.
  if (!dir.isEmpty()) SetText(QDir::toNativeSeparators(dir));
}

// The window owns the runner for its whole life, so whatever the runner keeps between runs carries
// over to the next press. The child widgets belong to their Qt parent and are not deleted by hand.
TMainForm::TMainForm(std::unique_ptr<TRunner> run, QWidget* parent) : QWidget(parent), FRun(std::move(run)) {
  setObjectName("MainForm");
  setWindowTitle("Lang Converter");
  setFont(WindowFont(false));
  setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
  setFixedSize(kClientWidth, kClientHeight);
  move(kWindowLeft, kWindowTop);

  // Created in this order, which is also their stacking order.
  Label1 = MakeLabel(this, "Label1", 2, 210, "Source Directory");
  Label2 = MakeLabel(this, "Label2", 2, 258, "Language Directory");
  // The progress labels start out as blanks and hidden; btConvertClick shows them.
  lbLine = MakeLabel(this, "lbLine", 0, 315, " ");
  lbFile = MakeLabel(this, "lbFile", 84, 315, QString(14, ' '));
  lbLine->hide();
  lbFile->hide();
  PlaceLineLabel();

  deSourceDir = new TDirectoryEdit(this);
  deSourceDir->setObjectName("deSourceDir");
  deSourceDir->move(2, 226);
  deLangDir = new TDirectoryEdit(this);
  deLangDir->setObjectName("deLangDir");
  deLangDir->move(2, 274);

  btConvert = new QPushButton("Convert", this);
  btConvert->setObjectName("btConvert");
  btConvert->setGeometry(2, 305, 75, 25);
  QObject::connect(btConvert, &QPushButton::clicked, this, [this] { btConvertClick(); });

  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName("Memo1");
  Memo1->setGeometry(0, 0, kClientWidth, 201);
  Memo1->setFont(WindowFont(true));
  Memo1->setReadOnly(true);
  Memo1->setFrameStyle(QFrame::Box | QFrame::Plain);
  Memo1->setLineWidth(1);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  QPalette memoPalette = Memo1->palette();
  // The read-only text takes the button colour as its background, so it does not look like a field
  // to type in.
  memoPalette.setColor(QPalette::Base, memoPalette.color(QPalette::Button));
  Memo1->setPalette(memoPalette);
  QStringList lines;
  for (const char* line : kMemoLines) lines << QString::fromLatin1(line);
  Memo1->setPlainText(lines.join('\n'));

  // The focus goes from the source to the language directory, then to the button, and to the
  // instructions last.
  setTabOrder(deSourceDir->Edit(), deLangDir->Edit());
  setTabOrder(deLangDir->Edit(), btConvert);
  setTabOrder(btConvert, Memo1);
  deSourceDir->Edit()->setFocus();

  // Comes after the edit fields are made, since it writes into both.
  FormCreate();
}

TMainForm::~TMainForm() = default;

void TMainForm::FormCreate() {
  const QString dir = FromLocal(GetCurrentDir());
  deSourceDir->SetText(dir);
  deLangDir->SetText(dir);
}

// The run happens inside this click handler, so the event loop stands still until it returns. The
// labels are shown on each press because a completed run hides lbLine again.
void TMainForm::btConvertClick() {
  lbFile->show();
  lbLine->show();
  try {
    FRun->Run(ToLocal(deSourceDir->Text()), ToLocal(deLangDir->Text()), this);
  } catch (const std::exception& e) {
    // After a failure the labels keep the last file and line reached, and the completion text is
    // not set.
    ShowRunError(this, e.what());
    return;
  }
  lbFile->setText("Converting complete");
  // The label has to be fitted to its new text before PlaceLineLabel reads its width.
  lbFile->adjustSize();
  lbLine->hide();
  PlaceLineLabel();
}

void TMainForm::FileChanged(const std::string& caption) {
  lbFile->setText(FromLocal(caption));
  lbFile->adjustSize();
  PlaceLineLabel();
  // repaint() draws at once. update() would only queue the drawing, and the queue is not served
  // until the run is over.
  lbFile->repaint();
}

void TMainForm::LineChanged(int32_t line) {
  lbLine->setText(QString::number(line));
  lbLine->adjustSize();
  PlaceLineLabel();
  lbLine->repaint();
}

// Puts lbLine just right of lbFile. With lbFile at 84 and 60 pixels wide, lbLine lands at 84 + 60
// + 6 = 150. It must be called after each change of lbFile's width, or the two would overlap or
// drift apart.
void TMainForm::PlaceLineLabel() { lbLine->move(lbFile->x() + lbFile->width() + kLineGap, lbFile->y()); }

}  // namespace orv
