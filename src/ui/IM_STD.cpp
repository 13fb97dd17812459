/*
 * A curve-import dialog with three faces that share one fixed-size window: a password box, a curve
 * list with import and delete buttons, and an instrument calibration page. showFace decides which
 * group is visible. CurveImport's password gate picks the face, and in scan mode a zero-size box
 * takes the scanner's keystrokes while a timer polls its text. The calibration page is copied into
 * a CalibrationPage, handed to Calibration to fill, and its factor, instrument and identity fields
 * are written back. A complete import or calibration sets restartRequired_ and accepts, and every
 * close goes through done().
 */
#include "ui/IM_STD.h"

#include "ui/PlacedWidgets.h"

#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include "base/Prompter.h"
#include "base/RunState.h"
#include "base/SiteSettings.h"
#include "base/TimeScale.h"
#include "curves/CurveImport.h"

namespace tubalyx::ui {

namespace {

// Every group box is laid out from these two sizes with a 10 px margin; for example, the import
// group is 639 × 419.
constexpr int kWidth = 659;
constexpr int kHeight = 439;
// The interval is passed through scaledMs before the timer uses it, so the actual period can
// differ from 100 ms.
constexpr int kScanIntervalMs = 100;
// One width per entry of kListColumns: both loops that apply widths run to kListColumns.size().
constexpr int kListColumnWidths[] = {180, 100, 140, 140};
const QStringList kListColumns = {"检测时间", "检验员", "检测项目", "试剂盒批号"};
const QString kScanInstructions = QStringLiteral(
    "导入过程中，请等待本窗口自动关闭.................请确认输入法处于“英文输入法”状态,并将本窗口放置所有窗口"
    "之前，然后开始扫描......................");
// Calibration page columns: caption, five controls, target, factor, instrument.
constexpr int kCaptionX = 14;
// Traced through: the five control columns start at x = 80, 144, 208, 272 and 336; then target at
// 400, factor at 464 and instrument at 528.
constexpr int kFirstControlX = 80;
constexpr int kColumnStep = 64;
constexpr int kBoxWidth = 58;
constexpr int kTargetX = kFirstControlX + 5 * kColumnStep;
constexpr int kFactorX = kTargetX + kColumnStep;
constexpr int kInstrumentX = kFactorX + kColumnStep;
constexpr int kRowHeight = 26;

// The item has no ItemIsEditable flag, so a cell can be selected but never edited in place.
QTableWidgetItem* Cell(const QString& text) {
  auto* item = new QTableWidgetItem(text);
  item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
  return item;
}

}  // namespace

// The three faces are built before the first showFace because showFace touches every group and the
// scan text. The scan timer starts at once and keeps polling whatever the face is, until done()
// stops it.
TIM_STD::TIM_STD(Database& db, const DataPaths& paths, RunState& state, SiteSettings& settings, Prompter& prompter,
                 QWidget* parent, const Clock& clock)
    : QDialog(parent),
      prompter_(prompter),
      state_(state),
      paths_(paths),
      import_(std::make_unique<CurveImport>(db, paths, prompter, state.loginUser, clock)),
      calibration_(std::make_unique<Calibration>(settings, paths, prompter, db, state.loginUser, clock)),
      scanMode_(state.scanImportMode) {
  setWindowTitle("导入标准曲线");
  setFixedSize(kWidth, kHeight);
  setModal(true);
  buildPasswordBox();
  buildImportBox();
  buildCalibrationPage();
  scanTimer_ = new QTimer(this);
  scanTimer_->setInterval(scaledMs(kScanIntervalMs));
  connect(scanTimer_, &QTimer::timeout, this, &TIM_STD::scanTick);
  scanTimer_->start();
  showFace(Face::Password);
  if (scanMode_) enterScanMode();
  // Called directly once because the first WindowActivate may come before the page has been
  // filled; event() calls it again on each later activation.
  activated();
}

TIM_STD::~TIM_STD() = default;

void TIM_STD::buildPasswordBox() {
  passwordGroup_ = new QGroupBox("导入密码", this);
  passwordGroup_->setGeometry(180, 120, 300, 170);
  Label(passwordGroup_, "请输入密码", QRect(30, 30, 240, 24));
  passwordBox_ = Box(passwordGroup_, QRect(30, 60, 240, 28));
  passwordBox_->setEchoMode(QLineEdit::Password);
  auto* confirm = Button(passwordGroup_, "确定", QRect(30, 110, 100, 32));
  auto* cancel = Button(passwordGroup_, "取消", QRect(170, 110, 100, 32));
  connect(passwordBox_, &QLineEdit::returnPressed, this, &TIM_STD::confirmPassword);
  connect(confirm, &QPushButton::clicked, this, &TIM_STD::confirmPassword);
  connect(cancel, &QPushButton::clicked, this, &TIM_STD::reject);

  // This label lives on the window itself, not in the password group, so it can take the password
  // group's place in scan mode.
  scanText_ = Label(this, kScanInstructions, QRect(40, 60, kWidth - 80, 200));
  scanText_->setWordWrap(true);
  QFont instructionsFont = scanText_->font();
  instructionsFont.setPointSize(14);
  scanText_->setFont(instructionsFont);
  // The scanner types like a keyboard into this box: it holds the focus but takes no room,
  // and takes no input-method composition.
  scanBox_ = Box(this, QRect(0, 0, 0, 0));
  scanBox_->setAttribute(Qt::WA_InputMethodEnabled, false);
}

void TIM_STD::buildImportBox() {
  importGroup_ = new QGroupBox("导入标准曲线", this);
  importGroup_->setGeometry(10, 10, kWidth - 20, kHeight - 20);
  auto* importButton = Button(importGroup_, "导入标准曲线", QRect(20, 28, 140, 32));
  auto* deleteButton = Button(importGroup_, "删除标准曲线", QRect(180, 28, 140, 32));
  connect(importButton, &QPushButton::clicked, this, &TIM_STD::importCurves);
  connect(deleteButton, &QPushButton::clicked, this, &TIM_STD::deleteCurves);
  // Columns come from kListColumns; the rows are set by reloadCurveList, and each index matches
  // the same index in shownCurves_.
  curveList_ = new QTableWidget(0, kListColumns.size(), importGroup_);
  curveList_->setGeometry(20, 72, kWidth - 60, kHeight - 110);
  curveList_->setHorizontalHeaderLabels(kListColumns);
  curveList_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  curveList_->setSelectionBehavior(QAbstractItemView::SelectRows);
  curveList_->setSelectionMode(QAbstractItemView::SingleSelection);
  curveList_->verticalHeader()->setDefaultSectionSize(22);
}

// row must be 0–3 (rows_ has four entries). The instrument box is watched so that a double click
// on it shows that row's factor.
void TIM_STD::buildCalibrationRow(int row, const QString& caption, int y) {
  RowWidgets& widgets = rows_[row];
  widgets.caption = Label(calibrationPage_, caption, QRect(kCaptionX, y, 40, kRowHeight));
  for (int i = 0; i < 5; ++i)
    widgets.controls[i] = Box(calibrationPage_, QRect(kFirstControlX + i * kColumnStep, y, kBoxWidth, kRowHeight));
  widgets.target = Box(calibrationPage_, QRect(kTargetX, y, kBoxWidth, kRowHeight));
  widgets.factor = Box(calibrationPage_, QRect(kFactorX, y, kBoxWidth, kRowHeight));
  // The instrument box fills the remaining width up to a 40 px right margin: 659 − 40 − 528 = 91
  // px.
  widgets.instrument = Box(calibrationPage_, QRect(kInstrumentX, y, kWidth - 40 - kInstrumentX, kRowHeight));
  widgets.instrument->installEventFilter(this);
}

// Rows sit at y = 54, 88, 122 and 164. The two uncaptioned middle rows are labelled 主机 and 副机 only
// in linked-pair mode. No mode box is ticked at first, so applyModeVisibility starts in Single
// mode.
void TIM_STD::buildCalibrationPage() {
  calibrationPage_ = new QGroupBox("仪器校准", this);
  calibrationPage_->setGeometry(10, 10, kWidth - 20, kHeight - 20);
  for (int i = 0; i < 5; ++i)
    Label(calibrationPage_, QString("质控%1").arg(i + 1), QRect(kFirstControlX + i * kColumnStep, 28, kBoxWidth, 22));
  Label(calibrationPage_, "靶值", QRect(kTargetX, 28, kBoxWidth, 22));
  factorHeader_ = Label(calibrationPage_, "系数", QRect(kFactorX, 28, kBoxWidth, 22));
  instrumentHeader_ = Label(calibrationPage_, "仪器", QRect(kInstrumentX, 28, 80, 22));
  buildCalibrationRow(0, "真菌", 54);
  buildCalibrationRow(1, "", 54 + 34);
  buildCalibrationRow(2, "", 54 + 68);
  buildCalibrationRow(CalibrationPage::kEndotoxinRow, "脂多糖", 54 + 110);
  mainLabel_ = Label(calibrationPage_, "主机", QRect(kCaptionX + 34, 54, 30, kRowHeight));
  secondaryLabel_ = Label(calibrationPage_, "副机", QRect(kCaptionX + 34, 54 + 34, 30, kRowHeight));

  Label(calibrationPage_, "仪器编号", QRect(kCaptionX, 220, 64, 28));
  identity_ = Box(calibrationPage_, QRect(kFirstControlX, 220, 250, 28));
  identity_->setReadOnly(true);
  copy_ = Box(calibrationPage_, QRect(kFirstControlX + 264, 220, 90, 28));
  serviceSave_ = Button(calibrationPage_, "修改BG", QRect(kFirstControlX + 364, 220, 90, 28));
  connect(serviceSave_, &QPushButton::clicked, this, &TIM_STD::saveServiceEdit);

  multiMode_ = new QCheckBox("多机非联机模式", calibrationPage_);
  multiMode_->setGeometry(kFirstControlX, 270, 160, 24);
  linkedMode_ = new QCheckBox("两机联机模式", calibrationPage_);
  linkedMode_->setGeometry(kFirstControlX + 180, 270, 160, 24);
  connect(multiMode_, &QCheckBox::clicked, this, [this](bool on) { chooseMode(CalibrationMode::MultiInstrument, on); });
  connect(linkedMode_, &QCheckBox::clicked, this, [this](bool on) { chooseMode(CalibrationMode::LinkedPair, on); });

  auto* confirm = Button(calibrationPage_, "确定", QRect(kWidth - 160, kHeight - 80, 110, 34));
  connect(confirm, &QPushButton::clicked, this, &TIM_STD::calibrate);
  // These empty 14 px labels at the left edge are double-click targets, handled in eventFilter;
  // they draw nothing.
  modeHotSpot_ = Label(calibrationPage_, "", QRect(0, 300, 14, 40));
  serviceHotSpot_ = Label(calibrationPage_, "", QRect(0, 350, 14, 40));
  modeHotSpot_->installEventFilter(this);
  serviceHotSpot_->installEventFilter(this);

  // The service controls and both mode boxes stay hidden until a hot spot is double-clicked.
  for (QWidget* hidden : std::initializer_list<QWidget*>{copy_, serviceSave_, multiMode_, linkedMode_})
    hidden->setVisible(false);
  applyModeVisibility();
}

void TIM_STD::showFace(Face face) {
  face_ = face;
  // In scan mode the password group never shows; the instruction text shows on the password face
  // instead.
  passwordGroup_->setVisible(face == Face::Password && !scanMode_);
  importGroup_->setVisible(face == Face::Import);
  calibrationPage_->setVisible(face == Face::Calibration);
  scanText_->setVisible(scanMode_ && face == Face::Password);
  // The list is reloaded on every switch to the import face, so it always reflects the stored
  // curves.
  if (face == Face::Import) reloadCurveList();
}

void TIM_STD::enterScanMode() {
  showFace(Face::Password);
  scanBox_->setFocus();
}

// Every activation (first showing, or one of the window's message boxes closed).
void TIM_STD::activated() {
  // Only Single mode refills the page on activation; in the other modes the page keeps what
  // chooseMode put there.
  if (mode() == CalibrationMode::Single) {
    CalibrationPage page = readPage();
    calibration_->fillOnOpen(page);
    showPage(page);
  }
  for (int i = 0; i < kListColumns.size(); ++i) curveList_->setColumnWidth(i, kListColumnWidths[i]);
  // A closed message box leaves the focus elsewhere, and the scanner types into whatever has it,
  // so the scan box gets it back.
  if (scanMode_) scanBox_->setFocus();
}

bool TIM_STD::event(QEvent* event) {
  if (event->type() == QEvent::WindowActivate) activated();
  return QDialog::event(event);
}

bool TIM_STD::eventFilter(QObject* watched, QEvent* event) {
  // Only double clicks are handled here; all other events go on unchanged.
  if (event->type() != QEvent::MouseButtonDblClick) return QDialog::eventFilter(watched, event);
  if (watched == modeHotSpot_) {
    multiMode_->setVisible(true);
    linkedMode_->setVisible(true);
    // The mode hot spot reveals both mode boxes and shows the copy box's text in a message.
    prompter_.information(copy_->text());
    return true;
  }
  if (watched == serviceHotSpot_) {
    showServiceEdit();
    return true;
  }
  // A double click on any row's instrument box shows that row's factor text.
  for (const RowWidgets& row : rows_) {
    if (watched == row.instrument) {
      prompter_.information(row.factor->text());
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

// accept(), reject() and the dialog's own close handling all end here, so the timer stops and
// scanImportMode is cleared on every way out.
void TIM_STD::done(int result) {
  scanTimer_->stop();
  state_.scanImportMode = false;
  QDialog::done(result);
}

void TIM_STD::confirmPassword() {
  switch (import_->enterPassword(passwordBox_->text())) {
    case CurveImport::Gate::Import: showFace(Face::Import); break;
    case CurveImport::Gate::Calibration: showFace(Face::Calibration); break;
    // A refused password leaves the face unchanged; the box is emptied and refocused for the next
    // try.
    case CurveImport::Gate::Refused:
      passwordBox_->clear();
      passwordBox_->setFocus();
      break;
  }
}

void TIM_STD::reloadCurveList() {
  // shownCurves_ is kept row for row with the table, so deleteCurves can map the selected row back
  // to a record.
  shownCurves_ = import_->curveList();
  curveList_->setRowCount(shownCurves_.size());
  for (int r = 0; r < shownCurves_.size(); ++r) {
    const CliniExamStdRow& row = shownCurves_[r];
    const QString texts[] = {row.date, row.operatorName, row.item, row.kitLot};
    for (int c = 0; c < kListColumns.size(); ++c) curveList_->setItem(r, c, Cell(texts[c]));
  }
  // An empty list leaves no row selected, so a delete with nothing chosen passes an empty
  // optional.
  if (!shownCurves_.isEmpty()) curveList_->setCurrentCell(0, 0);
  for (int i = 0; i < kListColumns.size(); ++i) curveList_->setColumnWidth(i, kListColumnWidths[i]);
}

void TIM_STD::endProgram() {
  // Set before accept() so the caller reads it as soon as exec() returns.
  restartRequired_ = true;
  accept();
}

void TIM_STD::importCurves() {
  const bool complete = import_->importChosenSet();
  // The list is reloaded whether or not the set was complete; the window stays open unless it was.
  reloadCurveList();
  if (complete) endProgram();
}

void TIM_STD::deleteCurves() {
  const int current = curveList_->currentRow();
  std::optional<CliniExamStdRow> row;
  // A row index outside shownCurves_ (no selection is −1) leaves row empty, and CurveImport
  // decides what that means.
  if (current >= 0 && current < shownCurves_.size()) row = shownCurves_[current];
  if (import_->deleteCurvesOf(row)) reloadCurveList();
}

void TIM_STD::scanTick() {
  // Stopped for the whole tick so that it cannot fire again while CurveImport is still handling
  // the last one, for example while it shows a prompt.
  scanTimer_->stop();
  switch (import_->scanTick(scanBox_->text())) {
    case CurveImport::ScanAction::Wait: break;
    case CurveImport::ScanAction::ClearBox: scanBox_->clear(); break;
    case CurveImport::ScanAction::Close:
      scanBox_->clear();
      accept();
      // Returns without restarting the timer; done(), reached through accept(), stops it in any
      // case.
      return;
  }
  scanTimer_->start();
}

// Calibration page ----------------------------------------------------------------------

void TIM_STD::RowWidgets::setVisible(bool visible, bool withFactor, bool withInstrument) const {
  caption->setVisible(visible);
  for (QLineEdit* box : controls) box->setVisible(visible);
  target->setVisible(visible);
  // Factor and instrument are shown only if the row itself is visible and their own flag is set.
  factor->setVisible(visible && withFactor);
  instrument->setVisible(visible && withInstrument);
}

CalibrationMode TIM_STD::mode() const {
  // If both boxes were ticked, multi-instrument would win; chooseMode keeps at most one ticked.
  if (multiMode_->isChecked()) return CalibrationMode::MultiInstrument;
  if (linkedMode_->isChecked()) return CalibrationMode::LinkedPair;
  return CalibrationMode::Single;
}

// Single shows rows 0 and the endotoxin row; linked-pair adds row 1 with the 主机/副机 labels;
// multi-instrument adds rows 1 and 2. Both non-single modes show instruments and factors; in
// Single mode factors show only after showServiceEdit.
void TIM_STD::applyModeVisibility() {
  const CalibrationMode m = mode();
  const bool instruments = m != CalibrationMode::Single;
  const bool factors = instruments || factorsShown_;
  rows_[0].setVisible(true, factors, instruments);
  rows_[1].setVisible(instruments, factors, instruments);
  rows_[2].setVisible(m == CalibrationMode::MultiInstrument, factors, instruments);
  rows_[CalibrationPage::kEndotoxinRow].setVisible(true, factors, instruments);
  factorHeader_->setVisible(factors);
  instrumentHeader_->setVisible(instruments);
  mainLabel_->setVisible(m == CalibrationMode::LinkedPair);
  secondaryLabel_->setVisible(m == CalibrationMode::LinkedPair);
}

// The clicked box is already toggled; ticking one unticks the other. The page is read first, so
// Calibration sees what was typed, and unticking falls back to the Single-mode fill.
void TIM_STD::chooseMode(CalibrationMode chosen, bool checked) {
  QCheckBox* box = chosen == CalibrationMode::MultiInstrument ? multiMode_ : linkedMode_;
  QCheckBox* other = chosen == CalibrationMode::MultiInstrument ? linkedMode_ : multiMode_;
  box->setChecked(checked);
  if (checked) other->setChecked(false);
  CalibrationPage page = readPage();
  if (checked) {
    calibration_->fillForMode(page, chosen);
  } else {
    calibration_->fillOnOpen(page);
  }
  showPage(page);
  applyModeVisibility();
}

void TIM_STD::showServiceEdit() {
  // factorsShown_ never resets while the window lives, so after this the factor column shows even
  // in Single mode.
  factorsShown_ = true;
  copy_->setVisible(true);
  serviceSave_->setVisible(true);
  identity_->setReadOnly(false);
  applyModeVisibility();
}

void TIM_STD::saveServiceEdit() { calibration_->serviceEdit(copy_->text(), identity_->text()); }

// The page is written back whether or not the program must end, so the factors Calibration set are
// visible either way.
void TIM_STD::calibrate() {
  CalibrationPage page = readPage();
  const bool mustEnd = calibration_->calibrate(page, mode());
  showPage(page);
  if (mustEnd) endProgram();
}

// Carries the instrument box's read-only state along, so Calibration can both see and change it.
CalibrationPage TIM_STD::readPage() const {
  CalibrationPage page;
  for (int r = 0; r < 4; ++r) {
    for (int i = 0; i < 5; ++i) page.rows[r].controls[i] = rows_[r].controls[i]->text();
    page.rows[r].target = rows_[r].target->text();
    page.rows[r].factor = rows_[r].factor->text();
    page.rows[r].instrument = rows_[r].instrument->text();
    page.rows[r].instrumentReadOnly = rows_[r].instrument->isReadOnly();
  }
  page.identity = identity_->text();
  page.copy = copy_->text();
  return page;
}

// Writes back only the factor, instrument, read-only state, identity and copy; the typed control
// and target values are left as the user entered them.
void TIM_STD::showPage(const CalibrationPage& page) {
  for (int r = 0; r < 4; ++r) {
    rows_[r].factor->setText(page.rows[r].factor);
    rows_[r].instrument->setText(page.rows[r].instrument);
    rows_[r].instrument->setReadOnly(page.rows[r].instrumentReadOnly);
  }
  identity_->setText(page.identity);
  copy_->setText(page.copy);
}

}  // namespace tubalyx::ui
