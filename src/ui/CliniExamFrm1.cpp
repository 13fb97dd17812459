/*
 * Runs the clinical data acquisition dialog. Its setup sheet holds run parameters, patient fields,
 * batch filling and the tube table, and its curve sheet shows live curves, a temperature strip and
 * the well grid. Edits flow from the controls into form_ through readFields, a TubeTable command
 * changes the form and table, then showFields and showTable put the results back on screen. The
 * AcquisitionSession drives the run through run_, whose results store_ saves. Its signals refresh
 * the run state, the table, the warnings and the curves. The first showing opens the session,
 * startRun checks settings, date and data folder before a run begins, and closing is refused while
 * the session says it may not close.
 */
#include "ui/CliniExamFrm1.h"
#include "clinical/StoredCurves.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

#include "clinical/FactorCheck.h"
#include "clinical/SiteSettingsChange.h"
#include "app/Version.h"
#include "base/Prompter.h"
#include "base/RunState.h"
#include "base/TimeScale.h"
#include "clinical/CurveDisplay.h"
#include "clinical/PickLists.h"
#include "clinical/ReagentLots.h"
#include "clinical/WellGrid.h"
#include "db/CliniExamStdTable.h"
#include "instrument/InstrumentReplies.h"
#include "instrument/SerialLink.h"
#include "log/ErrorLogDiagnostics.h"
#include "log/OperationLog.h"
#include "log/TextLog.h"
#include "product/SplitLimit.h"
#include "report/PainterCanvas.h"

namespace tubalyx::ui {

namespace {

constexpr int kRunIntervalMs = 10000;
// chooseCurves casts the chosen index straight to CurveChoice::Mode, so these entries must stay in
// the order of that enum.
const QStringList kCurveChoices = {"全部显示", "全部擦除", "指定显示", "指定擦除"};
// The tube grid's column of early warnings, after the tube table's own.
constexpr int kWarningColumn = TubeColumn::Count;
// Tube table column widths in pixels, by logical column. A 0 hides the column in buildSetupSheet.
// Columns missing from the list are zero by aggregate initialization and so are hidden too.
const int kColumnWidths[TubeColumn::Count] = {30, 79, 30, 30, 60, 60, 70, 40, 0, 0, 80, 0, 0,
                                              0,  0,  0,  0,  0,  100, 0, 0,  0, 0, 0, 0, 0};

// An editable combo box: the user may pick an item or type free text of at most maxLength
// characters.
QComboBox* EditableList(int maxLength, const QStringList& items = {}) {
  auto* box = new QComboBox;
  box->setEditable(true);
  box->addItems(items);
  box->lineEdit()->setMaxLength(maxLength);
  return box;
}

// A maxLength of 0 keeps QLineEdit's own limit.
QLineEdit* TextBox(int maxLength, bool readOnly = false) {
  auto* box = new QLineEdit;
  if (maxLength > 0) box->setMaxLength(maxLength);
  box->setReadOnly(readOnly);
  return box;
}

QSpinBox* NumberBox(int low, int high, int value) {
  auto* box = new QSpinBox;
  box->setRange(low, high);
  box->setValue(value);
  return box;
}

// Signals are blocked while the items are replaced, so no change signal reaches the dialog's
// handlers. The first entry is selected, and an empty list leaves the box with no selection.
void SetList(QComboBox* box, const QStringList& items) {
  const QSignalBlocker block(box);
  box->clear();
  box->addItems(items);
  if (!items.isEmpty()) box->setCurrentIndex(0);
}

// Only the list's items are collected, not text typed into the box's edit field that is not an
// item; savePickLists passes the current text separately.
QStringList Entries(const QComboBox* box) {
  QStringList list;
  for (int i = 0; i < box->count(); ++i) list << box->itemText(i);
  return list;
}

// Renders one picture by letting the draw function paint through a PainterCanvas onto an RGB32
// image of the given size, with antialiasing off. The painter is ended before the image is turned
// into a pixmap.
QPixmap Picture(QSize size, const std::function<void(Canvas&)>& draw) {
  QImage image(size, QImage::Format_RGB32);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing, false);
  PainterCanvas canvas(painter);
  draw(canvas);
  painter.end();
  return QPixmap::fromImage(image);
}

}  // namespace

// Each member in this list is built from ones named before it: concentration_ uses curves_,
// evaluation_ uses concentration_, store_ uses evaluation_ and the session's prompter, and run_
// uses table_ and store_. The list must keep this order.
TCliniExamFrm1::TCliniExamFrm1(Database& db, const DataPaths& paths, RunState& state, SiteSettings& settings,
                               Prompter& prompter, SerialLink& serial, QWidget* parent, const Clock& clock)
    : QDialog(parent),
      db_(db),
      paths_(paths),
      state_(state),
      settings_(settings),
      prompter_(prompter),
      serial_(serial),
      clock_(clock),
      session_(AcquisitionKind::Clinical, state, serial, prompter, clock, this),
      table_(prompter, tableHooks()),
      curves_(),
      concentration_(curves_, settings, ErrorLogDiagnostics()),
      evaluation_(std::make_unique<Evaluation>(concentration_, SerialDigits(state.instrumentSerial))),
      store_(db, paths_, *evaluation_, session_.prompter(), state.loginUser, clock),
      run_(table_, store_, clock, session_.prompter(), state.loginUser) {
  // The session hands its acquisition events to run_ from here on.
  session_.setClient(&run_);
  setWindowTitle(QStringLiteral("临床检查数据采集"));
  tabs_ = new QTabWidget;
  tabs_->addTab(buildSetupSheet(), QStringLiteral("数据采集"));
  tabs_->addTab(buildCurveSheet(), QStringLiteral("动态曲线"));
  // The third tab has no content and works as a button: showing it calls returnTab through the
  // currentChanged connection.
  tabs_->addTab(new QWidget, QStringLiteral("返   回"));
  // Narrow margins: with a desktop's title bar the window must fit a 1366 × 768 screen above
  // its task bar.
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 2, 4, 2);
  layout->setSpacing(2);
  layout->addWidget(tabs_);
  statusText_ = new QLabel;
  // The run's early warnings: how many, and the latest.
  warningStatus_ = new QLabel;
  warningStatus_->setObjectName(QStringLiteral("预警"));
  warningStatus_->setStyleSheet(QStringLiteral("color: red"));
  auto* statusLine = new QHBoxLayout;
  statusLine->addWidget(statusText_);
  statusLine->addWidget(warningStatus_, 1);
  layout->addLayout(statusLine);
  connectControls();
  connectSession();
  // Enter in a field must not start a run: no button is the dialog's default.
  for (QPushButton* button : findChildren<QPushButton*>()) {
    button->setAutoDefault(false);
    button->setDefault(false);
  }
  // Sets the buttons' first enabled state from the session, which has not been opened yet.
  showRunState();
  // Fits a 1366 × 768 screen with its title bar and task bar.
  resize(1340, 680);
}

TCliniExamFrm1::~TCliniExamFrm1() { session_.close(); }

// The hooks are built while table_ is constructed, but the lambdas run only later, when the table
// calls them, so using run_ and the controls inside them is fine by then.
TubeTableHooks TCliniExamFrm1::tableHooks() {
  TubeTableHooks hooks;
  hooks.log = [this](const QString& text) { log(text); };
  hooks.savePickLists = [this] { savePickLists(); };
  hooks.storeBatchPrefix = [this](const QString& prefix) {
    SiteSettings changed = settings_;
    changed.lines[4] = prefix;
    QString error;
    if (!ChangeSiteSettings(db_, {state_.loginUser, {}, clock_.now()}, settings_, changed, paths_.settingsFile(), &error))
      AppendErrorLine(error);
    settings_ = changed;  // remembered for this run even when the file could not keep it
  };
  hooks.readingCount = [this](int well) { return run_.readingCount(well); };
  return hooks;
}

void TCliniExamFrm1::log(const QString& text) const { AddLogEntry(state_.loginUser, text); }

QWidget* TCliniExamFrm1::buildSetupSheet() {
  auto* sheet = new QWidget;
  auto* params = new QGroupBox(QStringLiteral("实验参数"));
  auto* pf = new QFormLayout(params);
  // The operator's name is limited to 10 characters and its list comes from the stored pick lists
  // in activate.
  operator_ = EditableList(10);
  operator_->setObjectName(QStringLiteral("检验员"));
  // The test date and instrument number are read-only; activate fills them from the clock and the
  // instrument serial.
  testDate_ = TextBox(0, true);
  lipoLot_ = new QComboBox;
  lipoValidity_ = TextBox(0);
  glucanLot_ = new QComboBox;
  glucanValidity_ = TextBox(0);
  instrument_ = TextBox(0, true);
  pf->addRow(QStringLiteral("检验员"), operator_);
  pf->addRow(QStringLiteral("检测日期"), testDate_);
  pf->addRow(QStringLiteral("脂多糖批号"), lipoLot_);
  pf->addRow(QStringLiteral("有效期"), lipoValidity_);
  pf->addRow(QStringLiteral("葡聚糖批号"), glucanLot_);
  pf->addRow(QStringLiteral("有效期"), glucanValidity_);
  pf->addRow(QStringLiteral("仪器型号"), instrument_);

  auto* patient = new QGroupBox(QStringLiteral("患者信息"));
  auto* grid = new QGridLayout(patient);
  // Tube numbers run from 1 to the well count.
  startTube_ = NumberBox(1, kWellCount, 1);
  // A blank entry and the two quality-control names are offered. Typing in this box goes to
  // form_.nameEdited through the editTextChanged connection.
  name_ = EditableList(20, {QString(), QStringLiteral("质控阴性-"), QStringLiteral("质控阳性+")});
  sex_ = new QComboBox;
  sex_->addItems({QStringLiteral("男"), QStringLiteral("女")});
  age_ = NumberBox(0, 200, 20);
  caseNumber_ = EditableList(14);
  department_ = TextBox(10);
  inpatient_ = TextBox(14);
  bed_ = TextBox(14);
  sampleNumber_ = TextBox(14);
  dilution_ = TextBox(14);
  dilution_->setText(QStringLiteral("10"));
  item_ = new QComboBox;
  item_->addItems({kEndotoxinItem, kGlucanItem});
  // No test item is selected at first. chooseItem runs only when the user picks one, through
  // textActivated.
  item_->setCurrentIndex(-1);
  qcPotency_ = TextBox(10);
  unitLabel_ = new QLabel(QStringLiteral("EU/mL"));
  sampleKind_ = new QComboBox;
  sampleKind_->addItems({QStringLiteral("血浆"), QStringLiteral("血清"), QStringLiteral("其它")});
  doctor_ = EditableList(10);
  validity_ = TextBox(28, true);
  lot_ = TextBox(0, true);
  receiver_ = EditableList(14);
  receiveDate_ = new QDateEdit;
  receiveDate_->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
  receiveTime_ = new QTimeEdit;
  receiveTime_->setDisplayFormat(QStringLiteral("HH:mm"));
  sampleState_ = TextBox(14);
  diagnosis_ = TextBox(14);
  // The parallel count (1 or 2, default 2) and the QC potency are kept hidden, but readFields
  // still copies them into the form.
  parallel_ = NumberBox(1, 2, 2);
  parallel_->setObjectName(QStringLiteral("平行管数"));
  parallel_->setVisible(false);
  qcPotency_->setVisible(false);
  const QList<QPair<QString, QWidget*>> fields = {
      {"管号", startTube_},      {"姓名", name_},         {"性别", sex_},           {"年龄", age_},
      {"病历号", caseNumber_},   {"科别", department_},   {"住院号", inpatient_},   {"床号", bed_},
      {"样本编号", sampleNumber_}, {"稀释倍数", dilution_}, {"检测项目", item_},     {"样本品种", sampleKind_},
      {"送检医师", doctor_},     {"有效期", validity_},   {"试剂批号", lot_},       {"接收者", receiver_},
      {"接收日期", receiveDate_}, {"接收时间", receiveTime_}, {"样本状态", sampleState_}, {"诊断", diagnosis_}};
  // Fields are laid out two per grid row: field i goes to row i / 2, with its caption in column (i
  // % 2) * 2 and the control beside it. So field 11, "样本品种", sits in row 5, columns 2 and 3. Each
  // control is named after its caption so findChild can find it.
  for (int i = 0; i < fields.size(); ++i) {
    grid->addWidget(new QLabel(fields[i].first), i / 2, (i % 2) * 2);
    grid->addWidget(fields[i].second, i / 2, (i % 2) * 2 + 1);
    fields[i].second->setObjectName(fields[i].first);
  }
  grid->addWidget(unitLabel_, 10, 4);
  grid->addWidget(qcPotency_, 11, 0);  // hidden, like the parallel count
  grid->addWidget(parallel_, 11, 1);

  auto* batch = new QGroupBox(QStringLiteral("批量填写"));
  auto* bl = new QHBoxLayout(batch);
  prefix_ = TextBox(10);
  // The mirror box repeats the prefix next to the batch end number. connectControls keeps the two
  // in step both ways.
  prefixMirror_ = TextBox(10);
  batchFirst_ = NumberBox(1, 2100000000, 1);
  batchLast_ = NumberBox(1, 2100000099, 1);
  prefix_->setObjectName(QStringLiteral("批量前缀"));
  batchFirst_->setObjectName(QStringLiteral("批量起始"));
  batchLast_->setObjectName(QStringLiteral("批量结束"));
  bl->addWidget(prefix_);
  bl->addWidget(batchFirst_);
  bl->addWidget(new QLabel(QStringLiteral("至")));
  bl->addWidget(prefixMirror_);
  bl->addWidget(batchLast_);

  fillSingle_ = new QPushButton(QStringLiteral("单样品填表"));
  fillBatch_ = new QPushButton(QStringLiteral("批量填表"));
  refill_ = new QPushButton(QStringLiteral("全部重填"));
  auto* acquisition = new QGroupBox;
  auto* af = new QFormLayout(acquisition);
  startTime_ = TextBox(0, true);
  elapsed_ = TextBox(0, true);
  temperature_ = TextBox(0, true);
  roomTemperature_ = TextBox(0);
  roomTemperature_->setText(QStringLiteral("25"));
  start_ = new QPushButton(QStringLiteral("开  始"));
  stop_ = new QPushButton(QStringLiteral("停  止"));
  // Both run buttons start disabled. showRunState turns them on once the session allows it.
  start_->setEnabled(false);
  stop_->setEnabled(false);
  af->addRow(QStringLiteral("开始"), startTime_);
  af->addRow(QStringLiteral("进行"), elapsed_);
  af->addRow(QStringLiteral("仪器温度"), temperature_);
  af->addRow(QStringLiteral("室温"), roomTemperature_);
  af->addRow(start_, stop_);
  startTime_->setObjectName(QStringLiteral("开始"));
  elapsed_->setObjectName(QStringLiteral("进行"));
  temperature_->setObjectName(QStringLiteral("仪器温度"));

  // One column beyond the tube table's own: the run's early warnings of each tube.
  tubeGrid_ = new QTableWidget(kWellCount, kWarningColumn + 1);
  tubeGrid_->setHorizontalHeaderLabels(QStringList(TubeTable::headings()) << QStringLiteral("预警"));
  tubeGrid_->setColumnWidth(kWarningColumn, 110);
  tubeGrid_->verticalHeader()->setVisible(false);
  tubeGrid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tubeGrid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  tubeGrid_->setContextMenuPolicy(Qt::CustomContextMenu);
  // A width of 0 hides the column instead of drawing it zero wide.
  for (int c = 0; c < TubeColumn::Count; ++c) {
    if (kColumnWidths[c] == 0)
      tubeGrid_->setColumnHidden(c, true);
    else
      tubeGrid_->setColumnWidth(c, kColumnWidths[c]);
  }
  tubeGrid_->verticalHeader()->setDefaultSectionSize(20);
  // The result stands beside the tube number and name, so the three are seen together on a
  // small screen without scrolling away from the tube numbers.
  tubeGrid_->horizontalHeader()->moveSection(TubeColumn::Result, TubeColumn::Name + 1);
  tubeGrid_->horizontalHeader()->moveSection(kWarningColumn, TubeColumn::Name + 2);

  auto* left = new QVBoxLayout;
  left->addWidget(params);
  left->addWidget(acquisition);
  auto* middle = new QVBoxLayout;
  middle->addWidget(patient);
  middle->addWidget(batch);
  middle->addStretch();
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(fillSingle_);
  buttons->addWidget(fillBatch_);
  buttons->addWidget(refill_);
  middle->addLayout(buttons);
  auto* layout = new QHBoxLayout(sheet);
  layout->addLayout(left, 2);
  layout->addLayout(middle, 4);
  layout->addWidget(tubeGrid_, 5);
  return sheet;
}

QWidget* TCliniExamFrm1::buildCurveSheet() {
  auto* sheet = new QWidget;
  plot_ = new QLabel;
  plot_->setFixedSize(kCurvePlotSize);
  strip_ = new QLabel;
  strip_->setFixedSize(kTemperatureStripSize);
  elapsedLabel_ = new QLabel;
  elapsedLabel_->setStyleSheet(QStringLiteral("color: red"));
  elapsedLabel_->setVisible(false);
  // Row 0 and column 0 hold the column and row numbers. Cell (row, column) with both at least 1 is
  // a well, found through WellAt.
  wellGrid_ = new QTableWidget(kGridRows + 1, kGridColumns + 1);
  wellGrid_->horizontalHeader()->setVisible(false);
  wellGrid_->verticalHeader()->setVisible(false);
  wellGrid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  wellGrid_->horizontalHeader()->setMinimumSectionSize(10);
  wellGrid_->verticalHeader()->setMinimumSectionSize(10);
  wellGrid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  wellGrid_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  QFont small = wellGrid_->font();
  small.setPointSize(7);
  wellGrid_->setFont(small);
  wellGrid_->setColumnWidth(0, 19);
  for (int c = 1; c <= kGridColumns; ++c) wellGrid_->setColumnWidth(c, 25);
  wellGrid_->setRowHeight(0, 16);
  for (int r = 1; r <= kGridRows; ++r) wellGrid_->setRowHeight(r, 25);
  // Every cell gets an item up front, so redraw and gridCellChosen can call item() without a null
  // check.
  for (int r = 0; r <= kGridRows; ++r)
    for (int c = 0; c <= kGridColumns; ++c) wellGrid_->setItem(r, c, new QTableWidgetItem);
  for (int c = 1; c <= kGridColumns; ++c) wellGrid_->item(0, c)->setText(QString::number(c));
  for (int r = 1; r <= kGridRows; ++r) wellGrid_->item(r, 0)->setText(QString::number(r));
  // The fixed size is the header widths plus 25 px per well row or column and 4 px of frame, so
  // the whole grid shows without scroll bars.
  wellGrid_->setFixedSize(19 + 25 * kGridColumns + 4, 16 + 25 * kGridRows + 4);
  hint_ = new QLabel(QStringLiteral("双击显示或擦除一条曲线！"));
  auto* legend = new QPlainTextEdit(QStringLiteral(
      "黄 色：未采集数据的孔，不保存数据\n绿 色：正常采集数据的孔\n红 色：数据异常的孔\n"
      "灰 色：不适用的孔\n黑 色：标本太浑浊，无法检测，不保存数据"));
  legend->setReadOnly(true);
  curveChoice_ = new QComboBox;
  curveChoice_->addItems(kCurveChoices);
  // Curve choices only work during a run; showRunState follows the session for this.
  curveChoice_->setEnabled(false);
  previous_ = new QPushButton(QStringLiteral("上一条"));
  next_ = new QPushButton(QStringLiteral("下一条"));
  previous_->setEnabled(false);
  next_->setEnabled(false);

  auto* pictures = new QVBoxLayout;
  pictures->addWidget(plot_);
  pictures->addWidget(strip_);
  pictures->addStretch();
  // The elapsed time shown during a run shares a line with the choice's caption: the plot and
  // the strip, and the well grid beside them, already take the whole height a small screen leaves.
  auto* side = new QVBoxLayout;
  auto* caption = new QHBoxLayout;
  caption->addWidget(new QLabel(QStringLiteral("动态曲线显示")));
  caption->addStretch();
  caption->addWidget(elapsedLabel_);
  side->addLayout(caption);
  side->addWidget(curveChoice_);
  auto* steps = new QHBoxLayout;
  steps->addWidget(previous_);
  steps->addWidget(next_);
  side->addLayout(steps);
  side->addWidget(hint_);
  side->addWidget(wellGrid_);
  side->addWidget(legend);
  auto* layout = new QHBoxLayout(sheet);
  layout->addLayout(pictures);
  layout->addLayout(side);
  // The first picture is drawn while the sheet is built; run_ and the tables are already
  // constructed at this point.
  redraw();
  return sheet;
}

void TCliniExamFrm1::connectControls() {
  connect(fillSingle_, &QPushButton::clicked, this, [this] { fillSingle(); });
  connect(fillBatch_, &QPushButton::clicked, this, [this] { fillBatch(); });
  connect(refill_, &QPushButton::clicked, this, &TCliniExamFrm1::refillAll);
  connect(start_, &QPushButton::clicked, this, &TCliniExamFrm1::startRun);
  connect(stop_, &QPushButton::clicked, this, &TCliniExamFrm1::stopRun);
  connect(item_, &QComboBox::textActivated, this, &TCliniExamFrm1::chooseItem);
  // Each lot change reads the controls first, so the form's lot rule sees the current edits, then
  // shows the fields it changed, such as the validity.
  connect(lipoLot_, &QComboBox::textActivated, this, [this](const QString& lot) {
    readFields();
    form_.chooseLipoLot(lot);
    showFields();
  });
  connect(glucanLot_, &QComboBox::textActivated, this, [this](const QString& lot) {
    readFields();
    form_.chooseGlucanLot(lot);
    showFields();
  });
  // While showFields writes the name, showingFields_ is set and the change is not treated as a
  // user edit. A real edit clears the sample state and diagnosis.
  connect(name_, &QComboBox::editTextChanged, this, [this](const QString& name) {
    if (showingFields_) return;
    form_.nameEdited(name);
    sampleState_->clear();
    diagnosis_->clear();
  });
  // Any change to the receive time or date sets the date box back to the clock's today. The
  // dateChanged this causes sets the same date again, which emits nothing, so it stops there.
  const auto resetDate = [this] { receiveDate_->setDate(clock_.today()); };
  connect(receiveTime_, &QTimeEdit::timeChanged, this, resetDate);
  connect(receiveDate_, &QDateEdit::dateChanged, this, resetDate);
  // A user change of the parallel count recalculates the batch end, which is then shown.
  connect(parallel_, &QSpinBox::valueChanged, this, [this](int count) {
    if (showingFields_) return;
    form_.setParallel(count);
    batchLast_->setValue(int(form_.batch.last));
  });
  // textEdited fires only for typing, not for setText, so the two boxes mirror each other without
  // looping.
  connect(prefix_, &QLineEdit::textEdited, prefixMirror_, &QLineEdit::setText);
  connect(prefixMirror_, &QLineEdit::textEdited, prefix_, &QLineEdit::setText);
  connect(tubeGrid_, &QTableWidget::cellClicked, this, [this](int row, int) {
    // Grid rows count from 0 and tubes from 1. The click may change the start tube in the form,
    // which is then shown.
    TubeTable::clickRow(form_, row + 1);
    startTube_->setValue(form_.fields.startTube);
  });
  connect(tubeGrid_, &QTableWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    // rowAt gives -1 below the last row, so a click there passes row 0 to the edit and delete
    // commands.
    const int row = tubeGrid_->rowAt(at.y()) + 1;
    QMenu menu;
    // The fill commands are offered only when their buttons are (a valid temperature seen).
    menu.addAction(QStringLiteral("单样品填表"), this, [this] { fillSingle(); })->setEnabled(fillSingle_->isEnabled());
    menu.addAction(QStringLiteral("批量填表"), this, [this] { fillBatch(); })->setEnabled(fillBatch_->isEnabled());
    menu.addAction(QStringLiteral("全部重填"), this, &TCliniExamFrm1::refillAll);
    menu.addAction(QStringLiteral("编辑标本信息"), this, [this, row] { editRow(row); });
    menu.addAction(QStringLiteral("删除标本信息"), this, [this, row] { deleteRow(row); });
    menu.exec(tubeGrid_->viewport()->mapToGlobal(at));
  });
  // Whatever brought the "返   回" sheet up (a click, the keyboard), it is never left shown.
  connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) {
    // Index 2 is the "返   回" tab.
    if (index == 2) returnTab();
  });
  connect(curveChoice_, &QComboBox::activated, this, &TCliniExamFrm1::chooseCurves);
  connect(wellGrid_, &QTableWidget::cellClicked, this, &TCliniExamFrm1::gridCellChosen);
  // A single or double click both choose the well's curve.
  connect(wellGrid_, &QTableWidget::cellDoubleClicked, this, &TCliniExamFrm1::gridCellChosen);
  connect(previous_, &QPushButton::clicked, this, &TCliniExamFrm1::previousCurve);
  connect(next_, &QPushButton::clicked, this, &TCliniExamFrm1::nextCurve);
}

void TCliniExamFrm1::connectSession() {
  connect(&session_, &AcquisitionSession::stateChanged, this, &TCliniExamFrm1::showRunState);
  connect(&session_, &AcquisitionSession::linkChanged, this, [this] {
    showRunState();
    showTable();
  });
  connect(&session_, &AcquisitionSession::temperatureShown, this,
          [this](const QString& temperature, const QString& clock, bool) {
            temperature_->setText(temperature);
            if (!clock.isEmpty()) startTime_->setText(clock);
            showRunState();
          });
  connect(&session_, &AcquisitionSession::modulesCounted, this,
          [this](int modules) { setWellCount(kWellsPerModule * modules); });
  connect(&session_, &AcquisitionSession::ticked, this, &TCliniExamFrm1::showTable);
  connect(&session_, &AcquisitionSession::slotDone, this, &TCliniExamFrm1::showCycle);
}

// Every control that depends on the run follows the session's state.
void TCliniExamFrm1::showRunState() {
  using State = AcquisitionSession::State;
  const State state = session_.state();
  const bool running = session_.running();
  start_->setEnabled(session_.canStart());
  stop_->setEnabled(running);
  // Filling is allowed before a run can start and during a run, but not otherwise.
  setFillEnabled(session_.canStart() || running);
  curveChoice_->setEnabled(running);
  // The first time the state is Running, the elapsed label is shown and filled at once. After that
  // it stays visible, so this runs only once.
  if (state == State::Running && elapsedLabel_->isHidden()) {
    elapsedLabel_->setVisible(true);
    showCycle();
  }
  // When the run ends, the tube table is redrawn with its final results.
  if (state == State::Ended) showTable();
}

void TCliniExamFrm1::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The dialog may be shown more than once; activation runs only on the first showing.
  if (!activated_) activate();
}

void TCliniExamFrm1::activate() {
  activated_ = true;
  log(QStringLiteral("进入临床检查数据采集！"));
  const QDateTime now = clock_.now();
  // The test date is kept as "yyyy-MM-dd", the form startRun later parses for its year and month.
  form_.fields.testDate = now.toString(QStringLiteral("yyyy-MM-dd"));
  form_.fields.instrumentNumber = SerialDigits(state_.instrumentSerial);
  testDate_->setText(form_.fields.testDate);
  instrument_->setText(form_.fields.instrumentNumber);
  receiveDate_->setDate(now.date());
  receiveTime_->setTime(now.time());
  // The table's sequence numbering starts over for each opening of the dialog.
  table_.resetSequence();
  loadLots();
  const PickLists lists = ReadPickLists(paths_);
  SetList(operator_, lists.operators);
  SetList(doctor_, lists.doctors);
  // The batch prefix starts from the last one kept in the site settings, in both prefix boxes.
  prefix_->setText(settings_.lastBatchCode());
  prefixMirror_->setText(settings_.lastBatchCode());
  // Creates the data folder named "yyyyMM" for this month under the clinical data folder. startRun
  // refuses to run when the folder is not there.
  QDir().mkpath(paths_.clinicalDataFolder() + QLatin1Char('/') + now.toString(QStringLiteral("yyyyMM")));
  if (state_.instrumentPort > 0)
    setWindowTitle(QStringLiteral("临床检查数据采集: COM%1").arg(state_.instrumentPort));
  statusText_->setText(QStringLiteral("编号：%1    版本：%2    %3")
                           .arg(form_.fields.instrumentNumber, FileVersionText(),
                                now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))));
  showFields();
  showTable();
  // The session is opened only after the form and table are filled, so the first signals it sends
  // find them ready.
  session_.open(true);
}

void TCliniExamFrm1::loadLots() {
  const QList<CliniExamStdRow> rows = LoadStoredCurves(db_, prompter_);
  // The stored curve rows are read once and feed both the curve set used for concentrations and
  // the form's lot lists.
  curves_ = ClinicalCurveSet(ClinicalCurveRows(rows), ErrorLogDiagnostics());
  form_.loadCurves(rows);
  SetList(lipoLot_, form_.lipoLots());
  SetList(glucanLot_, form_.glucanLots());
  // Sets the lots the form chose after loading; a lot not in the list is shown as edit text only
  // if the box is editable.
  lipoLot_->setCurrentText(form_.lipoLot);
  glucanLot_->setCurrentText(form_.glucanLot);
}

void TCliniExamFrm1::setFillEnabled(bool enabled) {
  fillSingle_->setEnabled(enabled);
  fillBatch_->setEnabled(enabled);
  // The batch end number is locked together with the fill buttons.
  batchLast_->setEnabled(enabled);
}

void TCliniExamFrm1::setWellCount(int wells) {
  form_.setWellCount(wells);
  // A new well count can move the batch end, so it is shown again.
  batchLast_->setValue(int(form_.batch.last));
}

// Controls -> form, before every rule that reads the fields.
void TCliniExamFrm1::readFields() {
  // The test item is not copied here; chooseItem passes it to the form when the user picks one.
  SampleFields& f = form_.fields;
  f.startTube = startTube_->value();
  f.name = name_->currentText();
  f.sex = sex_->currentText();
  f.age = age_->value();
  f.caseNumber = caseNumber_->currentText();
  f.department = department_->text();
  f.inpatientNumber = inpatient_->text();
  f.bed = bed_->text();
  f.sampleNumber = sampleNumber_->text();
  f.dilution = dilution_->text();
  f.qcPotency = qcPotency_->text();
  f.sampleKind = sampleKind_->currentText();
  f.doctor = doctor_->currentText();
  f.receiver = receiver_->currentText();
  f.receiveDate = receiveDate_->date();
  f.receiveTime = receiveTime_->time();
  f.sampleState = sampleState_->text();
  f.diagnosis = diagnosis_->text();
  f.operatorName = operator_->currentText();
  f.parallel = parallel_->value();
  form_.batch.prefix = prefix_->text();
  form_.batch.first = batchFirst_->value();
  form_.batch.last = batchLast_->value();
}

// Form -> controls, after a rule changed fields.
void TCliniExamFrm1::showFields() {
  // Raised for the whole write-back, so the name and parallel handlers ignore the changes made
  // here.
  showingFields_ = true;
  const SampleFields& f = form_.fields;
  startTube_->setValue(f.startTube);
  name_->setCurrentText(f.name);
  sex_->setCurrentText(f.sex);
  age_->setValue(f.age);
  caseNumber_->setCurrentText(f.caseNumber);
  department_->setText(f.department);
  inpatient_->setText(f.inpatientNumber);
  bed_->setText(f.bed);
  sampleNumber_->setText(f.sampleNumber);
  dilution_->setText(f.dilution);
  // findText returns -1 for an empty or unknown item, which leaves no item selected.
  item_->setCurrentIndex(item_->findText(f.item));
  qcPotency_->setText(f.qcPotency);
  sampleKind_->setCurrentText(f.sampleKind);
  doctor_->setCurrentText(f.doctor);
  operator_->setCurrentText(f.operatorName);
  validity_->setText(f.validity);
  lot_->setText(f.lot);
  unitLabel_->setText(form_.unitLabel);
  parallel_->setValue(f.parallel);
  lipoValidity_->setText(form_.lipoValidity);
  glucanValidity_->setText(form_.glucanValidity);
  batchLast_->setValue(int(form_.batch.last));
  showingFields_ = false;
}

// Rows are 1-based tube numbers and grid rows 0-based. Items are made on first use, and unchanged
// cells are skipped, so a refresh only touches texts that changed and only a new result resizes
// its column.
void TCliniExamFrm1::showTableRow(int row) {
  for (int c = 0; c < TubeColumn::Count; ++c) {
    QTableWidgetItem* item = tubeGrid_->item(row - 1, c);
    if (!item) {
      item = new QTableWidgetItem;
      tubeGrid_->setItem(row - 1, c, item);
    }
    if (item->text() == table_.cell(row, c)) continue;
    item->setText(table_.cell(row, c));
    if (c == TubeColumn::Result) fitResultColumn(item);
  }
}

// A result with its missing-readings note is longer than the column's usual width: the column
// grows to show it whole, and the cell's tip repeats it.
void TCliniExamFrm1::fitResultColumn(QTableWidgetItem* item) {
  // The column only grows. A text 150 px wide needs 162 px with the 12 px padding, so an 80 px
  // column becomes 162 px wide and stays that wide.
  item->setToolTip(item->text());
  const int wanted = tubeGrid_->fontMetrics().horizontalAdvance(item->text()) + 12;
  if (wanted > tubeGrid_->columnWidth(TubeColumn::Result)) tubeGrid_->setColumnWidth(TubeColumn::Result, wanted);
}

void TCliniExamFrm1::showTable() {
  for (int r = 1; r <= kWellCount; ++r) showTableRow(r);
  showWarnings();
}

// Every well's warnings at its row, the latest in the status line.
void TCliniExamFrm1::showWarnings() {
  if (!warningStatus_) return;  // not built yet
  const EarlyWarnings& warnings = run_.warnings();
  for (int w = 1; w <= kWellCount; ++w) {
    // Each well's warning text goes into its own row of the warning column; an unchanged text is
    // left alone.
    const QString text = warnings.tubeText(w);
    QTableWidgetItem* cell = tubeGrid_->item(w - 1, kWarningColumn);
    if (cell && cell->text() == text) continue;
    if (!cell) {
      cell = new QTableWidgetItem;
      // The red colour is set once, when the cell's item is first made.
      cell->setForeground(Qt::red);
      tubeGrid_->setItem(w - 1, kWarningColumn, cell);
    }
    cell->setText(text);
    cell->setToolTip(text);
  }
  // The status line shows the summary of all warnings, with the same text as its tip for when the
  // label cuts it off.
  warningStatus_->setText(warnings.statusText());
  warningStatus_->setToolTip(warnings.statusText());
}

void TCliniExamFrm1::savePickLists() {
  // Saves the current operator and doctor with their lists, the chosen item and the sample kind
  // index to the pick-list store.
  SavePickLists(paths_, operator_->currentText(), Entries(operator_), doctor_->currentText(), Entries(doctor_),
                form_.fields.item, sampleKind_->currentIndex());
}

// Shared path of the two fill commands: controls to form, the TubeTable member function on the
// form, then fields and table back on screen even when the command refused. The command's result
// is returned.
bool TCliniExamFrm1::fill(bool (TubeTable::*command)(SetupForm&)) {
  readFields();
  const bool filled = (table_.*command)(form_);
  showFields();
  showTable();
  return filled;
}

bool TCliniExamFrm1::fillSingle() { return fill(&TubeTable::fillSingle); }
bool TCliniExamFrm1::fillBatch() { return fill(&TubeTable::fillBatch); }

// Refilling works from the table alone; the screen is redrawn only when the table reports a
// change.
void TCliniExamFrm1::refillAll() {
  if (table_.refillAll()) showTable();
}

void TCliniExamFrm1::editRow(int row) {
  readFields();
  // The row's stored sample is loaded into the form and shown only when the table accepted the
  // edit.
  if (table_.editRow(form_, row)) showFields();
}

void TCliniExamFrm1::deleteRow(int row) {
  if (table_.deleteRow(row)) showTable();
}

void TCliniExamFrm1::chooseItem(const QString& item) {
  readFields();
  // The item choice can change the lot, validity, unit and sample kind. The glucan sample kind
  // remembered in the data paths is passed in for the form to use.
  form_.chooseItem(item, RememberedGlucanSampleKind(paths_));
  showFields();
}

void TCliniExamFrm1::startRun() {
  // Guarded again here, since the button may be clicked just as the session state changes.
  if (!session_.canStart()) return;
  log(QStringLiteral("点击采集！"));
  // Every sample of the run would be judged and stored with the factors in force.
  if (TellRefusedFactors(settings_, paths_.settingsFile(), prompter_, kFactorsHoldBackRun)) return;
  const QString date = testDate_->text();
  // A test date shorter than 3 characters means activate could not write the date. The session is
  // closed and the application exits with code 1.
  if (date.size() < 3) {
    prompter_.error(QStringLiteral("无法读取系统日期，请重启本软件或检查电脑系统设置！"));
    session_.close();
    QCoreApplication::exit(1);
    return;
  }
  // Takes characters 0 to 3 and 5 to 6 of the "yyyy-MM-dd" test date to name the "yyyyMM" folder
  // that activate created. If it is not there, data could not be saved, and the program exits as
  // above.
  if (!QDir(paths_.clinicalDataFolder() + QLatin1Char('/') + date.mid(0, 4) + date.mid(5, 2)).exists()) {
    prompter_.error(QStringLiteral(
        "软件无法运行，本软件需要保存试验数据，请用电脑系统的管理员登陆或将本软件安装至有读写数据权限的非系统分区！"));
    session_.close();
    QCoreApplication::exit(1);
    return;
  }
  // The replicate split limit for the active criteria set is fixed into the run's warnings before
  // the run starts.
  run_.warnings().setSplitLimit(ReplicateSplitLimit(paths_, settings_.criteriaSetId(), std::nullopt));
  run_.start();
  // Each run starts with all curves shown, and the choice box and step buttons are reset to match.
  choice_.showAll();
  curveChoice_->setCurrentIndex(0);
  previous_->setEnabled(false);
  next_->setEnabled(false);
  // The store learns the run's date and start time before the session starts sending readings.
  store_.beginRun(date, startTime_->text());
  session_.start();
}

void TCliniExamFrm1::showCycle() {
  // The cycle's temperature replaces the shown one only during a run and only when it is not
  // empty.
  const QString temperature = run_.temperatureText();
  if (session_.state() == AcquisitionSession::State::Running && !temperature.isEmpty())
    temperature_->setText(temperature);
  elapsed_->setText(run_.elapsedText());
  elapsedLabel_->setText(run_.elapsedText());
  redraw();
  showWarnings();
}

void TCliniExamFrm1::stopRun() {
  if (session_.requestStop()) showTable();
}

void TCliniExamFrm1::redraw() {
  // The plot and the temperature strip are drawn fresh as whole pictures for each redraw.
  plot_->setPixmap(Picture(kCurvePlotSize, [this](Canvas& c) { DrawShownCurves(c, run_, choice_); }));
  strip_->setPixmap(Picture(kTemperatureStripSize, [this](Canvas& c) { DrawTemperatureStrip(c, run_.temperatures()); }));
  const WellMarkers markers = ComputeWellMarkers(run_, table_);
  for (int column = 0; column <= kGridColumns; ++column) {
    for (int row = 0; row <= kGridRows; ++row) {
      QTableWidgetItem* cell = wellGrid_->item(row, column);
      // Header cells keep their own numbers; well cells take the marker of the well at that column
      // and row. markers.text is indexed from 0 and wells from 1.
      const QString marker =
          column > 0 && row > 0 ? markers.text[WellAt(column, row) - 1] : cell->text();
      if (column > 0 && row > 0 && cell->text() != marker) cell->setText(marker);
      // Every cell, headers included, is coloured from its marker, position and the current well
      // count. A marker ending in "**" gets white text.
      cell->setBackground(WellCellColour(marker, column, row, form_.wellCount()));
      cell->setForeground(marker.endsWith(QStringLiteral("**")) ? Qt::white : Qt::black);
    }
  }
  // Beeps on every redraw while any well is marked too turbid.
  if (markers.tooTurbid) QApplication::beep();
}

void TCliniExamFrm1::chooseCurves(int mode) {
  // The activated index is the mode itself, through kCurveChoices' order. The hint and the step
  // buttons follow the new mode.
  choice_.setMode(static_cast<CurveChoice::Mode>(mode));
  hint_->setText(choice_.hint());
  previous_->setEnabled(choice_.stepsEnabled());
  next_->setEnabled(choice_.stepsEnabled());
  redraw();
}

void TCliniExamFrm1::gridCellChosen(int row, int column) {
  // Header cells and wells with no marker are ignored.
  if (row < 1 || column < 1 || wellGrid_->item(row, column)->text().isEmpty()) return;
  choice_.choose(WellAt(column, row));
  previous_->setEnabled(choice_.stepsEnabled());
  next_->setEnabled(choice_.stepsEnabled());
  redraw();
}

void TCliniExamFrm1::previousCurve() {
  choice_.previous();
  redraw();
}

void TCliniExamFrm1::nextCurve() {
  choice_.next();
  redraw();
}

bool TCliniExamFrm1::returnTab() {
  // The window closes only when no run is going on, the user confirms, and close() succeeds, which
  // closeEvent can refuse. Otherwise the first sheet is shown again, so the empty return tab never
  // stays in view.
  const bool closed = !session_.running() && prompter_.question(QStringLiteral("是否返回？")) && close();
  if (!closed) tabs_->setCurrentIndex(0);
  return closed;
}

// Escape and other rejects go through close(), so closeEvent's check and log apply to them too.
void TCliniExamFrm1::reject() { close(); }

void TCliniExamFrm1::closeEvent(QCloseEvent* event) {
  // While the session says it may not close, the close is ignored and nothing is logged.
  if (!session_.mayClose()) {
    event->ignore();
    return;
  }
  log(QStringLiteral("退出临床数据采集！"));
  session_.close();
  event->accept();
}

}  // namespace tubalyx::ui
