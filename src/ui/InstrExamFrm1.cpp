/*
 * A product data-acquisition dialog with three tabs: a setup sheet (head boxes, item and time
 * choices, a fill panel and the tube plan grid), a live curve sheet (plot, temperature strip and
 * results grid), and a third tab that works as a return button. AcquisitionSession drives the
 * serial instrument and feeds run_, its client, which holds the plan's setup, readings and
 * warnings; the session's signals call showRunState and redraw. plan_ is the one source for the
 * grid: every fill, menu command or cell edit changes plan_, and showPlan then rewrites the grid.
 * showEvent opens the session when idle, startRun starts run_ then the session, runEnded reopens
 * it, and closing is refused while the session says it may not close.
 */
#include "ui/InstrExamFrm1.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "app/Version.h"
#include "base/Prompter.h"
#include "base/RunState.h"
#include "base/SiteSettings.h"
#include "clinical/SiteSettingsFile.h"
#include "db/TestHeadListTable.h"
#include "instrument/InstrumentReplies.h"
#include "log/OperationLog.h"
#include "product/LiveCurvePicture.h"
#include "product/PlanTemplate.h"
#include "product/SplitLimit.h"
#include "instrument/SerialLink.h"
#include "report/PainterCanvas.h"
#include "ui/Ttest.h"

namespace tubalyx::ui {

namespace {

const QString kNumbersOnly = QStringLiteral("只能输入数字");
// The first unit is the fallback fillRequest uses for a sample when the unit box is hidden.
const QStringList kUnits = {QStringLiteral("×"), QStringLiteral("mg/mL"), QStringLiteral("g/mL"), QStringLiteral("U/mL")};
// The order is the one rowCommand switches on: 0 delete, 1 up, 2 down, anything else clears all.
const QStringList kRowCommands = {QStringLiteral("删除一行"), QStringLiteral("上移一行"), QStringLiteral("下移一行"),
                                  QStringLiteral("全部重填")};
constexpr int kPlanWidths[] = {30, 140, 80, 85, 100};
// Wide enough for six-digit times and three-decimal concentrations in this font.
// The results list's column of early warnings.
constexpr int kWarningColumn = 5;
// Six widths for the six results columns; kWarningColumn is the last of them.
constexpr int kResultWidths[] = {30, 110, 60, 60, 70, 110};
// kCurveChoiceLogs runs parallel to this list: chooseCurves indexes both with the combo index and
// casts the same index to CurveChoice::Mode.
const QStringList kCurveChoices = {QStringLiteral("全部显示"), QStringLiteral("全部擦除"), QStringLiteral("指定显示"),
                                   QStringLiteral("指定擦除")};
const QStringList kCurveChoiceLogs = {QStringLiteral("点击全部显示."), QStringLiteral("点击全部擦除."),
                                      QStringLiteral("点击指定显示."), QStringLiteral("点击指定擦除.")};
const QString kResultsHint = QStringLiteral("双击显示或擦除一条曲线！");
// The button ids are these numbers themselves; the first one is the default and the fallback when
// a wavelength is refused.
constexpr int kWavelengths[] = {405, 660};
// After a stop the detection time falls back to this choice.
constexpr int kAfterStopMinutes = 75;
// 首个浓度, 稀释倍数, 稀释倍数/浓度, 加入标准品, 加入标准品浓度 and their lengths.
constexpr int kNumericLengths[] = {7, 6, 5, 6, 7};
// Indexes numeric_ and kNumericLengths alike, in the same order as the captions above.
enum Numeric { FirstConcentration = 0, DilutionFactor, SampleDilution, Spike, PositiveConcentration };

// Head boxes: caption and TestHeadList column of their suggestions.
struct HeadBox {
  const char* caption;
  const char* column;
};
// The order here is shared with the box arrays in buildHead, loadHeadSuggestions and headFieldOf,
// where index i becomes HeadBoxField(i).
constexpr HeadBox kHeadBoxes[] = {{"检 验 师", "检验员"},   {"试剂批号", "LysateLotNo"},  {"标 准 品\n批    号", "EndotoxinLotNo"},
                                  {"BET水批号", "BETWaterLotNo"}, {"检测灵敏度", "LysateSens"}, {"室  温", "RoomTemp"}};

// An editable combo whose text can run to 200 characters; its list holds earlier values to choose
// from.
QComboBox* HeadList() {
  auto* box = new QComboBox;
  box->setEditable(true);
  box->lineEdit()->setMaxLength(200);
  return box;
}

QLineEdit* ReadOnlyBox() {
  auto* box = new QLineEdit;
  box->setReadOnly(true);
  return box;
}

QSpinBox* Spin(int low, int high, int value) {
  auto* box = new QSpinBox;
  box->setRange(low, high);
  box->setValue(value);
  return box;
}

// 浓度点数: a box left empty shows and means one level, not the value it had before.
class LevelsBox final : public QSpinBox {
 public:
  LevelsBox() {
    setRange(1, 9);
    setValue(3);
  }

 protected:
  // Qt calls fixup when the text cannot be accepted as it stands; an empty or blank entry becomes
  // 1 instead of reverting to the previous value.
  void fixup(QString& input) const override {
    if (input.trimmed().isEmpty()) input = QStringLiteral("1");
  }
};

QLineEdit* LimitedBox(int length) {
  auto* box = new QLineEdit;
  box->setMaxLength(length);
  return box;
}

// Draws through a PainterCanvas onto an RGB32 image; the painter is ended before the image is
// turned into a pixmap.
QPixmap Picture(QSize size, const std::function<void(Canvas&)>& draw) {
  QImage image(size, QImage::Format_RGB32);
  QPainter painter(&image);
  PainterCanvas canvas(painter);
  draw(canvas);
  painter.end();
  return QPixmap::fromImage(image);
}

// widths must hold one entry per header. Row headers are hidden and rows are 20 px high.
QTableWidget* Grid(int rows, const QStringList& headers, const int* widths) {
  auto* grid = new QTableWidget(rows, int(headers.size()));
  grid->setHorizontalHeaderLabels(headers);
  grid->verticalHeader()->hide();
  for (int c = 0; c < headers.size(); ++c) grid->setColumnWidth(c, widths[c]);
  grid->verticalHeader()->setDefaultSectionSize(20);
  return grid;
}

}  // namespace

// run_ asks through the session's prompter rather than the window's own, and setClient links the
// session to run_ before any signal is connected. The tabs are built first because
// loadHeadSuggestions, showPlan and showRunState all touch their controls.
TInstrExamFrm1::TInstrExamFrm1(Database& db, const DataPaths& paths, RunState& state, Prompter& prompter,
                               SerialLink& serial, QWidget* parent, const Clock& clock)
    : QDialog(parent),
      db_(db),
      paths_(paths),
      state_(state),
      prompter_(prompter),
      serial_(serial),
      clock_(clock),
      session_(AcquisitionKind::Product, state, serial, prompter, clock, this),
      run_(plan_, db, paths_, clock, session_.prompter(), state.loginUser) {
  session_.setClient(&run_);
  setWindowTitle(QStringLiteral("器械检查数据采集"));
  tabs_ = new QTabWidget;
  tabs_->addTab(buildSetupSheet(), QStringLiteral("数据采集"));
  tabs_->addTab(buildCurveSheet(), QStringLiteral("动态曲线"));
  tabs_->addTab(new QWidget, QStringLiteral("返   回"));
  tabs_->setTabPosition(QTabWidget::South);
  // Choosing the third tab jumps straight back to the first; the window closes only when no run is
  // going and the question is answered yes.
  connect(tabs_, &QTabWidget::currentChanged, this, [this](int tab) {
    if (tab != 2) return;
    tabs_->setCurrentIndex(0);
    if (!session_.running() && prompter_.question(QStringLiteral("是否返回？"))) close();
  });
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 0);
  layout->setSpacing(2);
  layout->addWidget(tabs_);
  layout->addWidget(buildStatusBar());
  // Enter in a field must not start or stop a run: no button is the dialog's default.
  for (QPushButton* button : findChildren<QPushButton*>()) {
    button->setAutoDefault(false);
    button->setDefault(false);
  }
  loadHeadSuggestions();
  showPlan();
  connectSession();
  showRunState();
  // Fits a 1366 × 768 screen with its frame and the task bar.
  resize(1340, 680);
}

// Closes the session even if the window goes without a close event.
TInstrExamFrm1::~TInstrExamFrm1() { session_.close(); }

void TInstrExamFrm1::log(const QString& text) const { AddLogEntry(state_.loginUser, text); }

QWidget* TInstrExamFrm1::buildSetupSheet() {
  auto* sheet = new QWidget;
  auto* layout = new QHBoxLayout(sheet);
  auto* left = new QVBoxLayout;
  left->setSpacing(2);
  left->addWidget(buildHead());
  left->addWidget(buildChoices());
  left->addWidget(buildFillPanel());
  left->addWidget(buildRunPanel());
  left->addStretch();
  layout->addLayout(left, 0);
  layout->addWidget(buildPlanGrid(), 1);
  return sheet;
}

QWidget* TInstrExamFrm1::buildHead() {
  auto* group = new QGroupBox(QStringLiteral("检测参数"));
  auto* grid = new QGridLayout(group);
  grid->setVerticalSpacing(2);
  testDate_ = ReadOnlyBox();
  grid->addWidget(new QLabel(QStringLiteral("检测日期")), 0, 0);
  grid->addWidget(testDate_, 0, 1);
  // Pointers to the members, so the loop below can create each box straight into its field.
  QComboBox** boxes[] = {&operator_, &reagentLot_, &standardLot_, &waterLot_, &sensitivity_, &roomTemp_};
  // Row and column of each box, the date box first at (0, 0).
  constexpr int kPlaces[][2] = {{0, 2}, {1, 0}, {1, 2}, {2, 0}, {2, 2}, {3, 0}};
  // Example: the third box (standard lot) goes at row 1, caption in column 2 and box in column 3.
  for (int i = 0; i < 6; ++i) {
    *boxes[i] = HeadList();
    // Keys reach the box, which hands them to its editor: both are watched.
    (*boxes[i])->installEventFilter(this);
    (*boxes[i])->lineEdit()->installEventFilter(this);
    grid->addWidget(new QLabel(QString::fromUtf8(kHeadBoxes[i].caption)), kPlaces[i][0], kPlaces[i][1]);
    grid->addWidget(*boxes[i], kPlaces[i][0], kPlaces[i][1] + 1);
  }
  // Sits at row 2, column 4, beside the sensitivity box at (2, 3).
  grid->addWidget(new QLabel(QStringLiteral("EU/mL")), 2, 4);
  incubator_ = ReadOnlyBox();
  // ℃ for the room temperature and the 仪器温度 caption share cell (3, 2), so the incubator box fits
  // at (3, 3).
  auto* roomUnit = new QHBoxLayout;
  roomUnit->addWidget(new QLabel(QStringLiteral("℃")));
  roomUnit->addStretch();
  roomUnit->addWidget(new QLabel(QStringLiteral("仪器温度")));
  grid->addLayout(roomUnit, 3, 2);
  grid->addWidget(incubator_, 3, 3);
  grid->addWidget(new QLabel(QStringLiteral("℃")), 3, 4);
  return group;
}

QWidget* TInstrExamFrm1::buildChoices() {
  auto* box = new QWidget;
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(0, 0, 0, 0);
  auto* itemBox = new QGroupBox(QStringLiteral("检测项目"));
  auto* itemRow = new QHBoxLayout(itemBox);
  items_ = new QButtonGroup(this);
  // Button ids are the ProductItem values, so button(0) below is the item whose value is 0 and
  // item() reads the choice back with one cast.
  for (ProductItem item : {ProductItem::Endotoxin, ProductItem::Lipopolysaccharide, ProductItem::Glucan}) {
    auto* button = new QRadioButton(ProductItemText(item));
    items_->addButton(button, int(item));
    itemRow->addWidget(button);
  }
  items_->button(0)->setChecked(true);
  connect(items_, &QButtonGroup::idClicked, this, &TInstrExamFrm1::chooseItem);
  auto* timeBox = new QGroupBox(QStringLiteral("检测时间"));
  auto* timeGrid = new QGridLayout(timeBox);
  times_ = new QButtonGroup(this);
  // Ids are the minutes themselves, laid out two per column: i = 2 lands at row 0, column 1.
  for (int i = 0; i < 4; ++i) {
    auto* button = new QRadioButton(QStringLiteral("%1分钟").arg(kDetectionMinutes[i]));
    times_->addButton(button, kDetectionMinutes[i]);
    timeGrid->addWidget(button, i % 2, i / 2);
  }
  times_->button(kDefaultDetectionMinutes)->setChecked(true);
  connect(times_, &QButtonGroup::idClicked, this, &TInstrExamFrm1::chooseTime);
  row->addWidget(itemBox);
  row->addWidget(timeBox);
  return box;
}

QWidget* TInstrExamFrm1::buildFillPanel() {
  auto* panel = new QGroupBox(QStringLiteral("填 表"));
  auto* grid = new QGridLayout(panel);
  grid->setVerticalSpacing(2);
  kind_ = new QComboBox;
  // The combo index is the TubeKind value; chooseKind shows group kind − 1, so kind 0 shows none
  // of the three groups.
  for (int k = 0; k < 4; ++k) kind_->addItem(TubeKindText(TubeKind(k)));
  parallels_ = Spin(1, kPlanRows, 2);
  // The start tube may be pushed past the last well by a fill that ran over it.
  startTube_ = Spin(1, kPlanRows * 10 + kPlanRows, 1);
  grid->addWidget(new QLabel(QStringLiteral("试管名称")), 0, 0);
  grid->addWidget(kind_, 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("平行管个数")), 0, 2);
  grid->addWidget(parallels_, 0, 3);
  grid->addWidget(new QLabel(QStringLiteral("开始管号")), 0, 4);
  grid->addWidget(startTube_, 0, 5);
  // Every numeric box is watched, so eventFilter lets only digits, a dot and editing keys into it.
  for (int i = 0; i < 5; ++i) {
    numeric_[size_t(i)] = LimitedBox(kNumericLengths[i]);
    numeric_[size_t(i)]->installEventFilter(this);
  }
  numeric_[FirstConcentration]->setText(QStringLiteral("0.03125"));
  numeric_[DilutionFactor]->setText(QStringLiteral("0.125"));

  auto* standard = new QGroupBox(QStringLiteral("标准品"));
  auto* sg = new QGridLayout(standard);
  standardLotBox_ = LimitedBox(12);
  levels_ = new LevelsBox;
  sg->addWidget(new QLabel(QStringLiteral("标准品批号")), 0, 0);
  sg->addWidget(standardLotBox_, 0, 1);
  sg->addWidget(new QLabel(QStringLiteral("首个浓度")), 0, 2);
  sg->addWidget(numeric_[FirstConcentration], 0, 3);
  sg->addWidget(new QLabel(QStringLiteral("稀释倍数")), 1, 0);
  sg->addWidget(numeric_[DilutionFactor], 1, 1);
  sg->addWidget(new QLabel(QStringLiteral("浓度点数")), 1, 2);
  sg->addWidget(levels_, 1, 3);

  auto* sample = new QGroupBox(QStringLiteral("样品"));
  auto* mg = new QGridLayout(sample);
  sampleName_ = LimitedBox(20);
  sampleLot_ = LimitedBox(12);
  unit_ = new QComboBox;
  unit_->addItems(kUnits);
  mg->addWidget(new QLabel(QStringLiteral("样品名称/类别")), 0, 0);
  mg->addWidget(sampleName_, 0, 1);
  mg->addWidget(new QLabel(QStringLiteral("样品批号")), 0, 2);
  mg->addWidget(sampleLot_, 0, 3);
  // Two rows, the unit beside its number: a third row would make the window taller than the screen.
  auto* dilution = new QHBoxLayout;
  dilution->addWidget(numeric_[SampleDilution]);
  dilution->addWidget(unit_);
  mg->addWidget(new QLabel(QStringLiteral("稀释倍数/浓度")), 1, 0);
  mg->addLayout(dilution, 1, 1);
  mg->addWidget(new QLabel(QStringLiteral("加入标准品")), 1, 2);
  mg->addWidget(numeric_[Spike], 1, 3);

  auto* positive = new QGroupBox(QStringLiteral("阳性对照"));
  auto* pg = new QGridLayout(positive);
  pg->addWidget(new QLabel(QStringLiteral("加入标准品浓度")), 0, 0);
  pg->addWidget(numeric_[PositiveConcentration], 0, 1);

  // The three groups are stacked in one grid cell; chooseKind keeps at most one of them visible.
  groups_ = {standard, sample, positive};
  for (int i = 0; i < 3; ++i) grid->addWidget(groups_[size_t(i)], 1, 0, 1, 6);
  fill_ = new QPushButton(QStringLiteral("填写试管参数"));
  saveTemplate_ = new QPushButton(QStringLiteral("保存模板"));
  loadTemplate_ = new QPushButton(QStringLiteral("调用模板"));
  grid->addWidget(fill_, 2, 0, 1, 2);
  grid->addWidget(saveTemplate_, 2, 2, 1, 2);
  grid->addWidget(loadTemplate_, 2, 4, 1, 2);
  // A blank spot at the lower right: a double click switches the raw-reply log on or off.
  rawSwitch_ = new QLabel;
  rawSwitch_->setFixedSize(12, 16);
  rawSwitch_->installEventFilter(this);
  // Column 6 is past the buttons' six columns, so the switch sits alone at the bottom right.
  grid->addWidget(rawSwitch_, 2, 6, Qt::AlignRight | Qt::AlignBottom);
  connect(kind_, &QComboBox::activated, this, &TInstrExamFrm1::chooseKind);
  // A change of unit goes through chooseKind with the current kind, so it too clears the fill
  // boxes.
  connect(unit_, &QComboBox::activated, this, [this] { chooseKind(kind_->currentIndex()); });
  connect(fill_, &QPushButton::clicked, this, &TInstrExamFrm1::fillPlan);
  connect(saveTemplate_, &QPushButton::clicked, this, &TInstrExamFrm1::saveTemplate);
  connect(loadTemplate_, &QPushButton::clicked, this, &TInstrExamFrm1::loadTemplate);
  chooseKind(0);
  return panel;
}

QWidget* TInstrExamFrm1::buildPlanGrid() {
  QStringList headers = {QStringLiteral("管号"), QStringLiteral("试管名称"), QStringLiteral("样品批号"),
                         QStringLiteral("稀释倍数/浓度"), ConcentrationHeader(ProductItem::Endotoxin)};
  planGrid_ = Grid(kPlanRows, headers, kPlanWidths);
  planGrid_->setToolTip(QStringLiteral("右键弹出菜单！"));
  planGrid_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(planGrid_, &QTableWidget::cellPressed, this, &TInstrExamFrm1::cellClicked);
  // The header row stands before tube 1: pressing it starts the next fill from the first tube.
  connect(planGrid_->horizontalHeader(), &QHeaderView::sectionPressed, this, [this] { startTube_->setValue(1); });
  // Fires for every setItem as well; cellEdited ignores those calls while showingPlan_ is set.
  connect(planGrid_, &QTableWidget::cellChanged, this, &TInstrExamFrm1::cellEdited);
  // A right click outside any row keeps the last pressed row in menuRow_, so the command acts on
  // that row. Each action captures its own index i.
  connect(planGrid_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    const int row = planGrid_->rowAt(at.y());
    if (row >= 0) menuRow_ = row + 1;
    QMenu menu(this);
    for (int i = 0; i < kRowCommands.size(); ++i)
      menu.addAction(kRowCommands[i], this, [this, i] { rowCommand(i); });
    menu.exec(planGrid_->viewport()->mapToGlobal(at));
  });
  return planGrid_;
}

QWidget* TInstrExamFrm1::buildRunPanel() {
  auto* panel = new QGroupBox(QStringLiteral("数据采集"));
  auto* grid = new QGridLayout(panel);
  grid->setVerticalSpacing(2);
  start_ = new QPushButton(QStringLiteral("开  始"));
  start_->setToolTip(QStringLiteral("开始采集数据"));
  stop_ = new QPushButton(QStringLiteral("停  止"));
  stop_->setToolTip(QStringLiteral("停止数据采集"));
  selfTest_ = new QPushButton(QStringLiteral("仪器自检"));
  reference_ = new QPushButton(QStringLiteral("调用参考标准曲线"));
  equation_ = new QLabel(kNoReferenceCurveText);
  range_ = new QLabel(kReferenceRangeCaption);
  startTime_ = ReadOnlyBox();
  elapsed_ = ReadOnlyBox();
  temperature_ = ReadOnlyBox();
  instrument_ = ReadOnlyBox();
  grid->addWidget(start_, 0, 0);
  grid->addWidget(stop_, 0, 1);
  grid->addWidget(selfTest_, 0, 2);
  grid->addWidget(reference_, 0, 3);
  const QStringList captions = {QStringLiteral("开始时间"), QStringLiteral("进行时间"), QStringLiteral("仪器温度"),
                                QStringLiteral("试管仪型号")};
  QLineEdit* boxes[] = {startTime_, elapsed_, temperature_, instrument_};
  // Two per row: start time at (1, 0–1), elapsed at (1, 2–3), temperature at (2, 0–1), instrument
  // at (2, 2–3).
  for (int i = 0; i < 4; ++i) {
    grid->addWidget(new QLabel(captions[i]), 1 + i / 2, (i % 2) * 2);
    grid->addWidget(boxes[i], 1 + i / 2, (i % 2) * 2 + 1);
  }
  // Spans rows 3–4 and columns 0–1, beside the equation and range labels.
  grid->addWidget(buildWavelengthPanel(), 3, 0, 2, 2);
  grid->addWidget(equation_, 3, 2, 1, 2);
  grid->addWidget(range_, 4, 2, 1, 2);
  connect(start_, &QPushButton::clicked, this, &TInstrExamFrm1::startRun);
  connect(stop_, &QPushButton::clicked, this, &TInstrExamFrm1::stopRun);
  connect(reference_, &QPushButton::clicked, this, &TInstrExamFrm1::chooseReferenceCurve);
  connect(selfTest_, &QPushButton::clicked, this, &TInstrExamFrm1::openSelfTest);
  return panel;
}

QWidget* TInstrExamFrm1::buildWavelengthPanel() {
  auto* panel = new QWidget;
  auto* row = new QHBoxLayout(panel);
  row->setContentsMargins(0, 0, 0, 0);
  auto* choice = new QGroupBox(QStringLiteral("工作波长 nm"));
  auto* choiceRow = new QHBoxLayout(choice);
  choiceRow->setContentsMargins(6, 2, 6, 2);
  wavelengths_ = new QButtonGroup(this);
  for (int nm : kWavelengths) {
    auto* button = new QRadioButton(QString::number(nm));
    wavelengths_->addButton(button, nm);
    choiceRow->addWidget(button);
  }
  wavelengths_->button(kWavelengths[0])->setChecked(true);
  wavelengthChoice_ = choice;
  changeWavelength_ = new QPushButton(QStringLiteral("改变波长"));
  row->addWidget(choice);
  row->addWidget(changeWavelength_);
  connect(changeWavelength_, &QPushButton::clicked, this, &TInstrExamFrm1::changeWavelength);
  return panel;
}

QWidget* TInstrExamFrm1::buildStatusBar() {
  auto* bar = new QWidget;
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(4, 0, 4, 2);
  for (auto& panel : statusPanels_) {
    panel = new QLabel;
    panel->setFrameShape(QFrame::StyledPanel);
    row->addWidget(panel);
  }
  // Panels 1 and 3 are captions for panels 2 and 4, which activate fills with the instrument
  // number and version; panel 5 gets the time the window was activated.
  statusPanels_[1]->setText(QStringLiteral("编号："));
  statusPanels_[3]->setText(QStringLiteral("版本："));
  row->addStretch();
  // The run's early warnings: how many, and the latest.
  warningStatus_ = new QLabel;
  // The object name lets this label be found with findChild.
  warningStatus_->setObjectName(QStringLiteral("预警"));
  warningStatus_->setStyleSheet(QStringLiteral("color: red"));
  row->addWidget(warningStatus_);
  return bar;
}

QStringList TInstrExamFrm1::statusPanels() const {
  QStringList texts;
  for (const QLabel* panel : statusPanels_) texts << panel->text();
  return texts;
}

QWidget* TInstrExamFrm1::buildCurveSheet() {
  auto* sheet = new QWidget;
  auto* layout = new QHBoxLayout(sheet);
  auto* pictures = new QVBoxLayout;
  plot_ = new QLabel;
  plot_->setFixedSize(kLivePlotSize);
  strip_ = new QLabel;
  strip_->setFixedSize(kLiveStripSize);
  pictures->addWidget(plot_);
  pictures->addWidget(strip_);
  pictures->addStretch();
  layout->addLayout(pictures);
  // Column 0 is filled once with the tube numbers 1 to kPlanRows; redraw fills columns 1–4 and
  // showWarnings column 5.
  results_ = Grid(kPlanRows, {QStringLiteral("№"), QStringLiteral("管名"), QStringLiteral("时间s"),
                              QStringLiteral("达限s"), QStringLiteral("EU/mL"), QStringLiteral("预警")},
                  kResultWidths);
  results_->setToolTip(kResultsHint);
  results_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  for (int r = 0; r < kPlanRows; ++r) results_->setItem(r, 0, new QTableWidgetItem(QString::number(r + 1)));
  connect(results_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { resultChosen(row); });
  auto* side = new QVBoxLayout;
  side->addWidget(buildCurveControls());
  side->addWidget(results_, 1);
  layout->addLayout(side, 1);
  return sheet;
}

QWidget* TInstrExamFrm1::buildCurveControls() {
  auto* box = new QGroupBox(QStringLiteral("动态曲线显示"));
  auto* grid = new QGridLayout(box);
  curveChoice_ = new QComboBox;
  curveChoice_->addItems(kCurveChoices);
  previous_ = new QPushButton(QStringLiteral("上一条"));
  next_ = new QPushButton(QStringLiteral("下一条"));
  elapsedLabel_ = new QLabel;
  // showRunState shows it only while the session is Running or Ended.
  elapsedLabel_->setVisible(false);
  grid->addWidget(curveChoice_, 0, 0);
  grid->addWidget(previous_, 0, 1);
  grid->addWidget(next_, 0, 2);
  grid->addWidget(elapsedLabel_, 1, 0, 1, 3);
  connect(curveChoice_, &QComboBox::activated, this, &TInstrExamFrm1::chooseCurves);
  connect(previous_, &QPushButton::clicked, this, [this] { stepCurve(-1); });
  connect(next_, &QPushButton::clicked, this, [this] { stepCurve(+1); });
  return box;
}

void TInstrExamFrm1::loadHeadSuggestions() {
  // Each box lists the distinct stored values of its column, with the last one selected; if a
  // previous head exists, its value then replaces the edit text. Signals are blocked while the
  // lists are rebuilt.
  const std::optional<TestHeadRow> last = LastTestHead(db_);
  QComboBox* boxes[] = {operator_, reagentLot_, standardLot_, waterLot_, sensitivity_, roomTemp_};
  // The head's order in the row: 检验员 1, LysateLotNo 2, EndotoxinLotNo 4, BETWaterLotNo 5, LysateSens 3, RoomTemp 6.
  constexpr int kRowField[] = {1, 2, 4, 5, 3, 6};
  for (int i = 0; i < 6; ++i) {
    const QSignalBlocker block(boxes[i]);
    boxes[i]->clear();
    boxes[i]->addItems(DistinctTestHeadValues(db_, QString::fromUtf8(kHeadBoxes[i].column)));
    boxes[i]->setCurrentIndex(boxes[i]->count() - 1);
    if (last) boxes[i]->setEditText(last->head[size_t(kRowField[i])]);
  }
}

void TInstrExamFrm1::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Only an idle session is opened here; after a run ends, runEnded does the reopening.
  if (session_.state() == AcquisitionSession::State::Idle) activate();
}

// The window is shown: the instrument's port is opened and the temperature watch runs.
void TInstrExamFrm1::activate() {
  // Stays false until closeEvent sets it back, for as long as this window holds the instrument.
  state_.mainMayClose = false;
  // The contains check keeps repeated activations from appending the port twice; with port 3 the
  // title becomes "器械检查数据采集: COM3".
  if (!windowTitle().contains(QStringLiteral(": COM")))
    setWindowTitle(windowTitle() + QStringLiteral(": COM") + QString::number(state_.instrumentPort));
  const QDateTime now = clock_.now();
  testDate_->setText(now.toString(QStringLiteral("yyyy-MM-dd")));
  startTime_->setText(now.toString(QStringLiteral("hh:mm:ss")));
  elapsed_->setText(QStringLiteral("00:00:00"));
  instrument_->setText(SerialDigits(state_.instrumentSerial));
  // Each activation resets the tube kind (clearing the fill boxes) and the wavelength to the
  // default.
  kind_->setCurrentIndex(0);
  chooseKind(0);
  wavelengths_->button(kWavelengths[0])->setChecked(true);
  statusPanels_[2]->setText(instrument_->text());
  statusPanels_[4]->setText(FileVersionText());
  statusPanels_[5]->setText(now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
  redraw();
  session_.open(false);
}

void TInstrExamFrm1::closeEvent(QCloseEvent* event) {
  // While the session may not close, the close is ignored and the window stays open.
  if (!session_.mayClose()) {
    event->ignore();
    return;
  }
  session_.close();
  state_.mainMayClose = true;
  // Accepted here: the dialog's own close handling would go through reject() and back.
  event->accept();
}

void TInstrExamFrm1::connectSession() {
  connect(&session_, &AcquisitionSession::stateChanged, this, &TInstrExamFrm1::showRunState);
  connect(&session_, &AcquisitionSession::linkChanged, this, &TInstrExamFrm1::showRunState);
  // The third argument is not used here; a non-empty clock text replaces the start time.
  connect(&session_, &AcquisitionSession::temperatureShown, this,
          [this](const QString& temperature, const QString& clock, bool) {
            temperature_->setText(temperature);
            incubator_->setText(temperature);
            if (!clock.isEmpty()) startTime_->setText(clock);
            showRunState();
          });
  connect(&session_, &AcquisitionSession::slotDone, this, &TInstrExamFrm1::redraw);
  // A refused wavelength puts the choice back to the default and clears wavelengthOffered_, which
  // the change button needs before it can be enabled.
  connect(&session_, &AcquisitionSession::wavelengthUnsupported, this, [this] {
    wavelengths_->button(kWavelengths[0])->setChecked(true);
    wavelengthOffered_ = false;
  });
  connect(&session_, &AcquisitionSession::wavelengthDone, this, &TInstrExamFrm1::wavelengthDone);
}

// Every control that depends on the run follows the session's state.
void TInstrExamFrm1::showRunState() {
  using State = AcquisitionSession::State;
  // The wavelength controls work only while waiting for temperature with no change under way; the
  // change button also needs the link and wavelengthOffered_.
  const bool running = session_.running();
  const bool waiting = session_.state() == State::WaitingForTemperature && !session_.changingWavelength();
  start_->setEnabled(session_.canStart());
  stop_->setEnabled(running);
  selfTest_->setEnabled(!running && !session_.changingWavelength());
  changeWavelength_->setEnabled(waiting && session_.linkUp() && wavelengthOffered_);
  wavelengthChoice_->setEnabled(waiting);
  curveChoice_->setEnabled(running);
  previous_->setEnabled(running && choice_.stepsEnabled());
  next_->setEnabled(running && choice_.stepsEnabled());
  elapsedLabel_->setVisible(session_.state() == State::Running || session_.state() == State::Ended);
  // Called from several signals, so runEnded can run more than once while Ended; its deferred
  // reopen checks the state again before acting.
  if (session_.state() == State::Ended) runEnded();
}

void TInstrExamFrm1::startRun() {
  if (!session_.canStart()) return;
  // Pasted text and the previous run's head come past the key check: the run starts only with
  // a head its raw-data file can hold.
  ProductRunSetup setup = runSetup();
  const QString headProblem = CheckProductHead(setup);
  if (!headProblem.isEmpty()) {
    prompter_.error(headProblem);
    return;
  }
  log(QStringLiteral("点击开始按钮!"));
  // The site settings are read fresh from the settings file on every start, so the split limit
  // follows the current criteria set and item.
  SiteSettings site;
  ReadSiteSettings(site, paths_.settingsFile());
  run_.warnings().setSplitLimit(ReplicateSplitLimit(paths_, site.criteriaSetId(), item()));
  // run_ is started before the session, and the session's interval comes from the started setup:
  // 10 s becomes 10000 ms.
  run_.start(setup);
  choice_.showAll();
  curveChoice_->setCurrentIndex(0);
  results_->setToolTip(kResultsHint);
  startTime_->setText(run_.startedAt().toString(QStringLiteral("hh:mm:ss")));
  showReference();
  session_.setIntervalMs(run_.setup().intervalSeconds * 1000);
  session_.start();
  redraw();
}

void TInstrExamFrm1::stopRun() {
  log(QStringLiteral("点击停止按钮!"));
  // Only a request: the session's later state change reaches showRunState, which calls runEnded.
  session_.requestStop();
}

// The run is over and stored: the detection time falls back, and the instrument is watched
// again so that a second run can follow in the same window.
void TInstrExamFrm1::runEnded() {
  times_->button(kAfterStopMinutes)->setChecked(true);
  redraw();
  // Runs after the current signal handling returns, and reopens only if the run is still Ended and
  // the window still shown.
  QTimer::singleShot(0, this, [this] {
    if (session_.state() == AcquisitionSession::State::Ended && isVisible()) session_.open(false);
  });
}

void TInstrExamFrm1::changeWavelength() {
  // The state is refreshed at once when the change is accepted, and again when wavelengthDone
  // arrives.
  if (session_.changeWavelength(wavelengths_->checkedId())) showRunState();
}

void TInstrExamFrm1::wavelengthDone(bool) { showRunState(); }

void TInstrExamFrm1::chooseCurves(int mode) {
  log(kCurveChoiceLogs[mode]);
  choice_.setMode(static_cast<CurveChoice::Mode>(mode));
  results_->setToolTip(choice_.hint().isEmpty() ? kResultsHint : choice_.hint());
  showRunState();
  redraw();
}

void TInstrExamFrm1::resultChosen(int row) {
  const QTableWidgetItem* name = results_->item(row, 1);
  // A row with no tube name has no curve to choose, so the double click is ignored.
  if (!name || name->text().isEmpty()) return;
  choice_.choose(row + 1);
  showRunState();
  redraw();
}

void TInstrExamFrm1::stepCurve(int delta) {
  if (delta < 0)
    choice_.previous();
  else
    choice_.next();
  redraw();
}

ProductItem TInstrExamFrm1::item() const { return ProductItem(items_->checkedId()); }
int TInstrExamFrm1::detectionMinutes() const { return times_->checkedId(); }

// The head box that is, or whose editor is, `watched`.
std::optional<HeadBoxField> TInstrExamFrm1::headFieldOf(const QObject* watched) const {
  const QComboBox* boxes[] = {operator_, reagentLot_, standardLot_, waterLot_, sensitivity_, roomTemp_};
  for (int i = 0; i < 6; ++i)
    if (boxes[i] && (boxes[i] == watched || boxes[i]->lineEdit() == watched)) return HeadBoxField(i);
  return std::nullopt;
}

bool TInstrExamFrm1::eventFilter(QObject* watched, QEvent* event) {
  // Head boxes check printable text with HeadTextProblem. Every other watched box accepts only
  // keys without text, Backspace, a dot or an ASCII digit: "5" passes, while "a" or a full-width
  // "５" (code above 127) is refused with a message.
  if (event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    const QString text = key->text();
    if (const std::optional<HeadBoxField> head = headFieldOf(watched)) {
      // Editing keys (Return, Backspace, Tab) carry control characters of their own.
      const QString problem = text.isEmpty() || !text.at(0).isPrint() ? QString() : HeadTextProblem(*head, text);
      if (!problem.isEmpty()) {
        prompter_.error(problem);
        return true;
      }
      return QDialog::eventFilter(watched, event);
    }
    const bool allowed = text.isEmpty() || key->key() == Qt::Key_Backspace || text == QStringLiteral(".") ||
                         (text.size() == 1 && text[0].isDigit() && text[0].unicode() < 128);
    if (!allowed) {
      prompter_.information(kNumbersOnly);
      return true;
    }
  }
  // A double click on the blank spot flips the raw-reply logging flag in the shared run state.
  if (watched == rawSwitch_ && event->type() == QEvent::MouseButtonDblClick)
    state_.rawReplyLogging = !state_.rawReplyLogging;
  return QDialog::eventFilter(watched, event);
}

void TInstrExamFrm1::clearFillBoxes() {
  for (QLineEdit* box : numeric_) box->clear();
  for (QLineEdit* box : {standardLotBox_, sampleName_, sampleLot_}) box->clear();
}

void TInstrExamFrm1::chooseKind(int kind) {
  clearFillBoxes();
  // Kind 1 shows the standard group, 2 the sample group, 3 the positive group, and kind 0 none.
  for (int g = 0; g < 3; ++g) groups_[size_t(g)]->setVisible(kind == g + 1);
  // The unit box sits in the sample group, so it appears only when both that group shows and the
  // item is endotoxin.
  unit_->setVisible(item() == ProductItem::Endotoxin);
}

void TInstrExamFrm1::chooseItem(int which) {
  const ProductItem chosen = ProductItem(which);
  planGrid_->setHorizontalHeaderItem(4, new QTableWidgetItem(ConcentrationHeader(chosen)));
  unit_->setVisible(chosen == ProductItem::Endotoxin);
  // Any item but endotoxin moves the detection time to kLongItemMinutes.
  if (chosen != ProductItem::Endotoxin) times_->button(kLongItemMinutes)->setChecked(true);
  log(ItemLogText(chosen));
}

void TInstrExamFrm1::chooseTime(int minutes) { log(DetectionTimeLogText(minutes)); }

FillRequest TInstrExamFrm1::fillRequest() const {
  FillRequest r;
  r.kind = TubeKind(kind_->currentIndex());
  r.item = item();
  r.parallels = parallels_->text();
  r.startTube = startTube_->text();
  r.standardLot = standardLotBox_->text();
  r.firstConcentration = numeric_[FirstConcentration]->text();
  r.dilutionFactor = numeric_[DilutionFactor]->text();
  r.levels = levels_->text();
  r.sampleName = sampleName_->text();
  r.sampleLot = sampleLot_->text();
  r.sampleDilution = numeric_[SampleDilution]->text();
  // isVisible also needs the window and the sample group shown. A sample with the unit hidden gets
  // "×"; every other kind takes the combo's text.
  r.unit = unit_->isVisible() || r.kind != TubeKind::Sample ? unit_->currentText() : kUnits[0];
  r.spike = numeric_[Spike]->text();
  r.positiveConcentration = numeric_[PositiveConcentration]->text();
  return r;
}

void TInstrExamFrm1::fillPlan() {
  const FillResult result = plan_.fill(fillRequest());
  // The start tube moves even when the fill is refused; an empty or non-numeric value gives 0,
  // which the spin box raises to 1.
  startTube_->setValue(result.newStartTube.toInt());
  if (result.refused) {
    prompter_.error(result.message);
    return;
  }
  log(result.logText);
  showPlan();
}

void TInstrExamFrm1::rowCommand(int which) {
  switch (which) {
    // menuRow_ is 1-based, set by the last press or right click on a row.
    case 0: plan_.deleteRow(menuRow_); break;
    case 1: plan_.moveUp(menuRow_); break;
    case 2: plan_.moveDown(menuRow_); break;
    default: plan_.clearAll(); break;
  }
  showPlan();
}

void TInstrExamFrm1::saveTemplate() {
  log(QStringLiteral("点击保存模板按钮!"));
  SaveTemplate(plan_, prompter_, paths_.databaseFolder(), clock_.today());
}

void TInstrExamFrm1::loadTemplate() {
  log(QStringLiteral("点击调用模板按钮!"));
  // Only a positive start tube is applied; the grid is redrawn from plan_ in every case.
  const int start = LoadTemplate(plan_, prompter_, paths_.databaseFolder());
  if (start > 0) startTube_->setValue(start);
  showPlan();
}

void TInstrExamFrm1::chooseReferenceCurve() {
  const QString path = prompter_.openFile(QStringLiteral("调用参考标准曲线"), paths_.standardFolder(),
                                          QStringLiteral("标准曲线 (*.std)"));
  // An empty path means the file dialog was cancelled.
  if (path.isEmpty() || !QFileInfo::exists(path)) return;
  QString error;
  std::optional<ReferenceCurve> curve = ReadReferenceCurve(path, &error);
  if (!curve) {
    prompter_.error(error);
    return;
  }
  // Kept by run_ even when showReference shows nothing for it.
  run_.setReferenceCurve(std::move(curve));
  showReference();
}

// The self-test has the instrument to itself: the temperature watch stops while it is open and
// starts again when it ends.
void TInstrExamFrm1::openSelfTest() {
  if (session_.running()) return;
  log(QStringLiteral("点击仪器自检按钮!"));
  // The session is closed so that the self-test window has the serial link alone; the port is
  // opened for it if needed.
  session_.close();
  if (!serial_.isOpen()) serial_.open(state_.instrumentPort);
  {
    Ttest window(paths_, state_, serial_, prompter_, instrument_->text(), this, clock_);
    window.exec();
  }
  session_.open(false);
}

void TInstrExamFrm1::showReference() {
  const auto& reference = run_.referenceCurve();
  // With no reference, or one without concentrations, the labels keep their previous text.
  if (!reference || !reference->givesConcentrations()) return;
  equation_->setText(reference->equationText);
  range_->setText(reference->rangeText);
}

void TInstrExamFrm1::cellClicked(int row, int) {
  // Grid rows are 0-based, tubes 1-based: pressing row 0 selects tube 1.
  startTube_->setValue(row + 1);
  menuRow_ = row + 1;
}

void TInstrExamFrm1::cellEdited(int row, int column) {
  // Column 0 is the tube number and not editable. Columns 1–4 map to name, lot, dilution and
  // concentration, so an edit at row 2, column 3 sets tube 3's dilution.
  if (showingPlan_ || column < 1) return;
  TubeRow cells = plan_.row(row + 1);
  QString TubeRow::*const fields[] = {&TubeRow::name, &TubeRow::lot, &TubeRow::dilution, &TubeRow::concentration};
  cells.*fields[column - 1] = planGrid_->item(row, column)->text();
  plan_.setRow(row + 1, cells);
  // Rewrites the grid from plan_, so the cell shows what plan_ kept.
  showPlan();
}

void TInstrExamFrm1::showPlan() {
  // Set while every cell is replaced, so the cellChanged signals these setItem calls raise do not
  // reach plan_.
  showingPlan_ = true;
  for (int r = 0; r < kPlanRows; ++r) {
    const TubeRow& row = plan_.row(r + 1);
    const QString cells[] = {QString::number(r + 1), row.name, row.lot, row.dilution, row.concentration};
    for (int c = 0; c < 5; ++c) {
      auto* item = new QTableWidgetItem(cells[c]);
      if (c == 0) item->setFlags(item->flags() & ~Qt::ItemIsEditable);
      planGrid_->setItem(r, c, item);
    }
  }
  showingPlan_ = false;
}

ProductRunSetup TInstrExamFrm1::runSetup() const {
  ProductRunSetup setup;
  // currentText is the edit text, so typed values that are not in the list are taken as well.
  setup.operatorName = operator_->currentText();
  setup.reagentLot = reagentLot_->currentText();
  setup.sensitivity = sensitivity_->currentText();
  setup.standardLot = standardLot_->currentText();
  setup.waterLot = waterLot_->currentText();
  setup.roomTemp = roomTemp_->currentText();
  setup.instrumentNumber = instrument_->text();
  setup.detectionMinutes = detectionMinutes();
  // The wavelength is the checked button's id as text, for example "405".
  setup.wavelength = QString::number(wavelengths_->checkedId());
  return setup;
}

// Curves and results rows of the shown tubes; a hidden tube keeps its row as it was.
void TInstrExamFrm1::redraw() {
  // Before the first start the axes use the chosen detection time; after it, the time the run was
  // started with.
  const bool measured = run_.startedAt().isValid();
  const int minutes = measured ? run_.setup().detectionMinutes : detectionMinutes();
  // Floored at 1 s, so the drawing never gets an interval of 0.
  const int interval = std::max(1, run_.setup().intervalSeconds);
  plot_->setPixmap(Picture(kLivePlotSize, [&](Canvas& canvas) {
    DrawLiveCurveAxes(canvas, minutes);
    for (int t = 1; t <= kPlanRows; ++t)
      if (choice_.shown(t)) DrawLiveCurve(canvas, t, run_.readings(t), minutes, interval, choice_.labelled());
  }));
  strip_->setPixmap(Picture(kLiveStripSize, [&](Canvas& canvas) {
    DrawLiveTemperature(canvas, run_.temperatures(), minutes, interval);
  }));
  for (int t = 1; t <= kPlanRows; ++t) {
    // A hidden tube's results row keeps the text it last had.
    if (!choice_.shown(t)) continue;
    const LiveResult result = run_.liveResult(t);
    const QString cells[] = {result.name, result.elapsed, result.onset, result.concentration};
    for (int c = 0; c < 4; ++c) results_->setItem(t - 1, c + 1, new QTableWidgetItem(cells[c]));
  }
  showWarnings();
  // Elapsed time and temperature come from run_ only once a run has started.
  if (!measured) return;
  elapsed_->setText(run_.elapsedText());
  elapsedLabel_->setText(QStringLiteral("进行时间  ") + run_.elapsedText());
  const QString temperature = run_.temperatureText();
  if (!temperature.isEmpty()) temperature_->setText(temperature);
}

// Every tube's warnings at its row (whether its curve is shown or not), the latest in the status bar.
void TInstrExamFrm1::showWarnings() {
  if (!warningStatus_) return;  // not built yet
  const EarlyWarnings& warnings = run_.warnings();
  for (int t = 1; t <= kPlanRows; ++t) {
    const QString text = warnings.tubeText(t);
    QTableWidgetItem* cell = results_->item(t - 1, kWarningColumn);
    // Only cells whose text changed are rewritten; a missing cell is created once, in red.
    if (cell && cell->text() == text) continue;
    if (!cell) {
      cell = new QTableWidgetItem;
      cell->setForeground(Qt::red);
      results_->setItem(t - 1, kWarningColumn, cell);
    }
    cell->setText(text);
    cell->setToolTip(text);
  }
  // The status label holds the run's summary, with the same text as its tooltip.
  warningStatus_->setText(warnings.statusText());
  warningStatus_->setToolTip(warnings.statusText());
}

}  // namespace tubalyx::ui
