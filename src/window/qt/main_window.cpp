/*
 * Builds the program's main window from Qt widgets, placed by the measures of TWindowLayout, and
 * leaves the decisions to FBehaviour. Presses of the button and requests to close go to
 * FBehaviour, while methods such as SetCaption and ShowMemo change what the window shows, turning
 * std::string into QString on the way. Errors of the form and of ShowRunError go through one
 * display function that can be replaced. The constructor calls FormCreate last, when the widgets
 * it may touch exist.
 */
#include "window/qt/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <QToolButton>

#include "run/error_text.h"

// The icon's resources (orv_icons.qrc), which a static library must load
// by name; the macro cannot stand in a namespace.
static void LoadIconResources() { Q_INIT_RESOURCE(orv_icons); }

namespace orv {

namespace {

using L = TWindowLayout;

// The window's font; where its face is missing a narrow sans face of the
// same height takes its place.
QFont WindowFont(bool bold) {
  QFont font;
  font.setFamilies({L::kFontFace, "Microsoft Sans Serif", "DejaVu Sans Condensed", "Sans Serif"});
  // In pixels, not points, so that the text keeps to the pixel measures of the layout whatever the
  // screen's resolution.
  font.setPixelSize(L::kFontHeight);
  font.setBold(bold);
  return font;
}

// Paths pass through Qt's encoding of file names in both directions, so that what ToLocal takes
// from a box names the same file to the system.
QString FromLocal(const std::string& text) { return QFile::decodeName(QByteArray::fromStdString(text)); }
std::string ToLocal(const QString& text) { return QFile::encodeName(text).toStdString(); }

// The sizes of the hicolor icon theme, at which the program carries its icon.
constexpr int kIconSizes[] = {16, 32, 48, 64, 128, 256};

QRect ToQRect(const TWindowRect& r) { return QRect(r.Left, r.Top, r.Width, r.Height); }
// Takes width and height, since QRect's right() and bottom() lie one pixel inside: left 10 with
// width 5 has right() 14.
TWindowRect ToWindowRect(const QRect& r) { return {r.x(), r.y(), r.width(), r.height()}; }

// A label sized to its caption, at its place.
QLabel* MakeLabel(QWidget* parent, const TWindowPart& part) {
  // The parent owns the label and deletes it, as it does the other widgets made with new here.
  auto* label = new QLabel(QString::fromLatin1(part.Caption), parent);
  label->setObjectName(part.Name);
  label->move(part.Place.Left, part.Place.Top);
  label->adjustSize();
  return label;
}

TDirectoryEdit* MakeDirectoryEdit(QWidget* parent, const TWindowPart& part) {
  auto* box = new TDirectoryEdit(parent);
  box->setObjectName(part.Name);
  box->setGeometry(ToQRect(part.Place));
  return box;
}

void ShowMessageBox(QWidget* parent, const QString& caption, const QString& text) {
  // Modal: exec runs an event loop of its own and returns once the box is dismissed.
  QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok, parent);
  box.exec();
}

// Returned by reference, so that SetErrorDisplay can assign to it; the static is made at the first
// call.
TErrorDisplay& ErrorDisplay() {
  static TErrorDisplay display = ShowMessageBox;
  return display;
}

}  // namespace

QIcon ProgramIcon() {
  LoadIconResources();
  QIcon own;
  for (const int size : kIconSizes) own.addFile(QString(":/icons/orv_conv-%1.png").arg(size), QSize(size, size));
  // An icon of the desktop's theme by this name wins; the program's own pictures serve where the
  // theme has none.
  return QIcon::fromTheme(ORV_DESKTOP_ID, own);
}

// An empty function brings the message box back, so there is always something to call.
void SetErrorDisplay(TErrorDisplay display) { ErrorDisplay() = display ? std::move(display) : ShowMessageBox; }

void ShowRunError(QWidget* parent, const std::string& message) {
  ErrorDisplay()(parent, kAppTitle, FromLocal(ErrorMessageText(message)));
}

TDirectoryEdit::TDirectoryEdit(QWidget* parent)
    : QWidget(parent), FEdit(new QLineEdit(this)), FButton(new QToolButton(this)) {
  // The edit and the button are laid out for the size of L::kDeSourceDir, whichever box this is,
  // so the other box's part needs that size too. With a width of 200 and a button of 20, the edit
  // would take 0 to 179 and the button start at 180.
  const int width = L::kDeSourceDir.Place.Width, height = L::kDeSourceDir.Place.Height;
  resize(width, height);
  FEdit->setGeometry(0, 0, width - L::kBrowseWidth, height);
  FButton->setGeometry(width - L::kBrowseWidth, 0, L::kBrowseWidth, height);
  FButton->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
  FButton->setToolTip("Browse (F4)");
  // Out of the tab order, which goes from box to box; F4 reaches it.
  FButton->setFocusPolicy(Qt::NoFocus);
  // Focus given to the box as a whole lands in its edit.
  setFocusProxy(FEdit);
  QObject::connect(FButton, &QToolButton::clicked, this, [this] { Browse(); });
  // WidgetShortcut confines the keys to the edit that has the focus; with a window-wide context
  // the same keys in two boxes would be ambiguous and open neither.
  for (const QKeySequence& keys : {QKeySequence(Qt::Key_F4), QKeySequence(Qt::ALT | Qt::Key_Down)}) {
    auto* shortcut = new QShortcut(keys, FEdit, nullptr, nullptr, Qt::WidgetShortcut);
    QObject::connect(shortcut, &QShortcut::activated, this, [this] { FButton->click(); });
  }
}

QString TDirectoryEdit::Text() const { return FEdit->text(); }

void TDirectoryEdit::SetText(const QString& text) { FEdit->setText(text); }

void TDirectoryEdit::Browse() {
  const QString dir = QFileDialog::getExistingDirectory(this, QString(), Text());
  // A cancelled dialog returns an empty string, and the box keeps its text.
  if (!dir.isEmpty()) SetText(QDir::toNativeSeparators(dir));
}

TMainForm::TMainForm(std::unique_ptr<TRunner> run, QWidget* parent)
    : QWidget(parent), FBehaviour(*this, std::move(run)) {
  setObjectName("MainForm");
  setWindowTitle(L::kCaption);
  // Must come before the labels: they inherit this font, and MakeLabel sizes them by it.
  setFont(WindowFont(false));
  setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
  setFixedSize(L::kMainForm.Width, L::kMainForm.Height);
  PlaceOnScreen();

  // Created in this order, which is also their stacking order.
  Label1 = MakeLabel(this, L::kLabel1);
  Label2 = MakeLabel(this, L::kLabel2);
  lbLine = MakeLabel(this, L::kLbLine);
  lbFile = MakeLabel(this, L::kLbFile);
  lbProgress = MakeLabel(this, L::kLbProgress);
  lbLine->hide();
  lbFile->hide();
  lbProgress->hide();
  // Hidden labels keep their geometry, so these can be placed before they are first shown.
  PlaceLineLabel();

  deSourceDir = MakeDirectoryEdit(this, L::kDeSourceDir);
  deLangDir = MakeDirectoryEdit(this, L::kDeLangDir);

  btConvert = new QPushButton(L::kBtConvert.Caption, this);
  btConvert->setObjectName(L::kBtConvert.Name);
  btConvert->setGeometry(ToQRect(L::kBtConvert.Place));
  // Off by default outside a QDialog; with it Enter presses the button when it has the focus, as
  // Space does.
  btConvert->setAutoDefault(true);
  QObject::connect(btConvert, &QPushButton::clicked, this, [this] { FBehaviour.btConvertClick(); });
  // Enter in a box presses "Convert".
  for (TDirectoryEdit* box : {deSourceDir, deLangDir})
    QObject::connect(box->Edit(), &QLineEdit::returnPressed, btConvert, &QPushButton::click);

  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName(L::kMemo1.Name);
  Memo1->setGeometry(ToQRect(L::kMemo1.Place));
  Memo1->setFont(WindowFont(true));
  Memo1->setReadOnly(true);
  // The report of a run can be selected and copied, with the mouse or,
  // once Tab has reached the memo, with the keys.
  Memo1->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  Memo1->setFrameStyle(QFrame::Box | QFrame::Plain);
  Memo1->setLineWidth(1);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
  QPalette memoPalette = Memo1->palette();
  // Gives the memo the colour of a button's face instead of that of an input field.
  memoPalette.setColor(QPalette::Base, memoPalette.color(QPalette::Button));
  Memo1->setPalette(memoPalette);
  Memo1->setPlainText(QString::fromLatin1(MemoText("\n")));
  Memo1->setToolTip(QString::fromLatin1(AboutBoxText()));

  // Names the edits, which take the focus, not the boxes around them. Each call puts its second
  // widget right after its first, so the chain has to be built from front to back.
  setTabOrder(deSourceDir->Edit(), deLangDir->Edit());
  setTabOrder(deLangDir->Edit(), btConvert);
  setTabOrder(btConvert, Memo1);
  deSourceDir->Edit()->setFocus();
  AddMnemonic(L::kLabel1, deSourceDir->Edit());
  AddMnemonic(L::kLabel2, deLangDir->Edit());

  FBehaviour.FormCreate();
}

TMainForm::~TMainForm() = default;

// Both the user's closing and CloseWindow arrive here, so FBehaviour can refuse either; an ignored
// event leaves the window open.
void TMainForm::closeEvent(QCloseEvent* event) {
  if (FBehaviour.CloseQuery()) {
    event->accept();
  } else {
    event->ignore();
  }
}

std::string TMainForm::BoxText(TDirectoryBox box) { return ToLocal(Box(box)->Text()); }

void TMainForm::SetBoxText(TDirectoryBox box, const std::string& text) { Box(box)->SetText(FromLocal(text)); }

void TMainForm::SetCaption(TProgressLabel label, const std::string& caption) {
  Label(label)->setText(FromLocal(caption));
  // The label is resized before PlaceLineLabel runs, which reads the sizes of the labels.
  Label(label)->adjustSize();
  PlaceLineLabel();
}

void TMainForm::ShowLabel(TProgressLabel label, bool visible) { Label(label)->setVisible(visible); }

void TMainForm::EnableInput(bool enabled) {
  // Disabling a box disables its edit and browse button with it. The memo is left out, so its text
  // can still be selected.
  for (QWidget* input :
       {static_cast<QWidget*>(deSourceDir), static_cast<QWidget*>(deLangDir), static_cast<QWidget*>(btConvert)})
    input->setEnabled(enabled);
}

void TMainForm::ShowMemo(const std::vector<std::string>& lines, bool scrolls) {
  QStringList text;
  // Memo lines are UTF-8, unlike captions and box texts, which go through FromLocal.
  for (const std::string& line : lines) text << QString::fromStdString(line);
  const Qt::ScrollBarPolicy policy = scrolls ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
  Memo1->setVerticalScrollBarPolicy(policy);
  Memo1->setHorizontalScrollBarPolicy(policy);
  Memo1->setPlainText(text.join('\n'));
}

void TMainForm::ShowError(const std::string& caption, const std::string& text) {
  ErrorDisplay()(this, FromLocal(caption), FromLocal(text));
}

// Handles pending events in the middle of the caller's work: a click or a request to close can
// reach FBehaviour before this returns.
void TMainForm::ProcessMessages() { QApplication::processEvents(); }

void TMainForm::CloseWindow() { close(); }

QLabel* TMainForm::Label(TProgressLabel label) const {
  switch (label) {
    case TProgressLabel::File:
      return lbFile;
    case TProgressLabel::Line:
      return lbLine;
    case TProgressLabel::Progress:
      // Leaves the switch for the return below, which also gives any value outside the enumeration
      // a label.
      break;
  }
  return lbProgress;
}

void TMainForm::PlaceLineLabel() {
  // A chain: the line label is placed by the file label, then the progress label by the line
  // label's new geometry, so the first move must precede the second calculation.
  const TWindowRect place = LineLabelPlace(ToWindowRect(lbFile->geometry()), lbLine->width(), lbLine->height());
  lbLine->move(place.Left, place.Top);
  const TWindowRect progress =
      ProgressLabelPlace(ToWindowRect(lbLine->geometry()), lbProgress->width(), lbProgress->height());
  lbProgress->move(progress.Left, progress.Top);
}

void TMainForm::AddMnemonic(const TWindowPart& label, QWidget* target) {
  // Qt's codes for letter keys are those of the capitals, so Mnemonic has to be one: 'S' (0x53)
  // gives Alt+S, while 's' (0x73) is no letter key.
  auto* shortcut = new QShortcut(QKeySequence(Qt::ALT | Qt::Key(label.Mnemonic)), this);
  QObject::connect(shortcut, &QShortcut::activated, target, [target] { target->setFocus(Qt::ShortcutFocusReason); });
}

void TMainForm::PlaceOnScreen() {
  TWindowRect place{L::kMainForm.Left, L::kMainForm.Top, L::kMainForm.Width, L::kMainForm.Height};
  // The available geometry leaves out taskbars and the like; without a screen the layout's own
  // place stands.
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    place = KeepOnScreen(place, ToWindowRect(screen->availableGeometry()));
  move(place.Left, place.Top);
}

}  // namespace orv
