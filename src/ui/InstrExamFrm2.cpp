/*
 * Lets the user pick a stored product run through four filter boxes and a run list, load it into
 * analysis_, and inspect it on seven tabs: standard curve, report grid, single-sample form,
 * kinetic curves with a tube map, verdicts, audit history, and a tab that closes the window. Every
 * change to analysis_ ends in showAnalysis, which rebuilds each view from it. That includes
 * opening a run, re-analysing after a threshold, scale or regression change, toggling a tube and
 * loading a curve file. Print buttons made by printRow in each tab builder are wired in the
 * constructor to page builders that read analysis_ and the widgets at print time. The sample form
 * is cleared when a run opens and refilled each time its tab is shown.
 */
#include "ui/InstrExamFrm2.h"

#include <QButtonGroup>
#include <QContextMenuEvent>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

#include "app/PrintScales.h"
#include "base/Clock.h"
#include "base/Prompter.h"
#include "db/AuditedFileChange.h"
#include "db/InstruReportDataTable.h"
#include "db/ProductRunList.h"
#include "db/RunWarningTable.h"
#include "product/CurveEncryption.h"
#include "product/CurveFileStore.h"
#include "product/ProductChanges.h"
#include "product/ProductRunLoad.h"
#include "product/SampleList.h"
#include "product/VerdictStorage.h"
#include "report/PainterCanvas.h"
#include "report/ProductKineticSheetPage.h"
#include "report/ProductRunReportPage.h"
#include "report/ProductSampleReportPage.h"
#include "report/ProductStandardSheetPage.h"
#include "report/RunVerdictPage.h"
#include "report/RunWarningPage.h"
#include "report/VerdictHead.h"
#include "ui/AuditHistoryView.h"
#include "ui/MergeStdFrm.h"
#include "ui/PagePrinting.h"
#include "ui/VerdictPanel.h"

namespace tubalyx::ui {

namespace G = GridColumn;

namespace {

// Default text of the notes editor: joined with newlines in buildSampleTab and split back into
// lines by runReportPages and sampleReportPages, so any edit the user makes is printed on both
// reports.
const QStringList kNotes = {
    "建议与解析：",
    "1、透析用水中的内毒素含量应不超过0.25EU/mL，执行标准《YY 0572-2015》；",
    "2、透析液，细菌内毒素不大于0.5EU/mL，执行标准《YY 0598-2006》；",
    "3、透析浓缩液，细菌内毒素不大于0.5EU/mL，执行标准《YY 0598-2006》；",
    "4、透析置换液，细菌内毒素<0.03EU/mL，执行标准《血液净化标准操作规程》；",
    "5、细胞培养液等其他大输液，细菌内毒素不大于0.5EU/mL，执行标准《中国药典》;",
    "6、其他类别样本的内毒素限量范围请参考相关要求。",
    "注：本检测依据《中国药典》同时进行平行管测试及回收率测试，《中国药典》为强制性标准。"};

// Fills the image with the panel colour before draw runs, so a draw that paints nothing (no curve
// yet) still gives a plain panel. The painter is ended before the image is turned into a pixmap.
QPixmap Picture(QSize size, const std::function<void(Canvas&)>& draw) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(QColor(236, 233, 216));
  QPainter painter(&image);
  PainterCanvas canvas(painter);
  draw(canvas);
  painter.end();
  return QPixmap::fromImage(image);
}

// The column count comes from headers. Only columns listed in widths are sized, and a width of 0
// hides the column, as the report grid does for its reference-concentration column. Rows are 20
// pixels high and cells cannot be edited.
QTableWidget* Table(int rows, const QStringList& headers, const QList<int>& widths) {
  auto* table = new QTableWidget(rows, int(headers.size()));
  table->setHorizontalHeaderLabels(headers);
  table->verticalHeader()->hide();
  table->verticalHeader()->setDefaultSectionSize(20);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  for (int c = 0; c < widths.size(); ++c) {
    table->setColumnWidth(c, widths[c]);
    if (widths[c] == 0) table->setColumnHidden(c, true);
  }
  return table;
}

// Reuses an existing item and writes its text only when it differs, so the item keeps its tooltip.
// When the cell is empty it creates the item, so after this call table->item(row, column) is never
// null; showLostReadings relies on that.
void SetCell(QTableWidget* table, int row, int column, const QString& text) {
  if (auto* item = table->item(row, column)) {
    if (item->text() != text) item->setText(text);
    return;
  }
  table->setItem(row, column, new QTableWidgetItem(text));
}

QLineEdit* ReadOnlyBox() {
  auto* box = new QLineEdit;
  box->setReadOnly(true);
  return box;
}

// The range is set before the value: QSpinBox starts at 0–99, so setting 150 first would clamp it
// to 99.
QSpinBox* Spin(int low, int high, int value, int step = 1) {
  auto* spin = new QSpinBox;
  spin->setRange(low, high);
  spin->setSingleStep(step);
  spin->setValue(value);
  return spin;
}

// Captions of the ten head boxes, laid out five per row by buildReportTab and filled in this order
// by showHead. prepareSampleForm reads box 0 as the test date and box 1 as the operator.
const QStringList kHeadCaptions = {"检验日期", "检验员", "试剂批号", "检测灵敏度", "反应器温度",
                                   "BET水批号", "标准品批号", "室温", "工作波长", "仪器编号"};

// The print-scale file's lines of the three "比例%" boxes.
enum ScaleLine { CurveTabScale = 0, KineticTabScale = 1, ReportTabScale = 2 };

// Twelve headings, one per grid column. The concentration heading comes from ConcentrationHeader
// for the item, and the measured-value unit is ng/mL for Glucan and EU/mL for every other item.
QStringList GridHeadings(ProductItem item) {
  return {"管号", " 试管名称 ", "样品批号", "稀释/浓度", ConcentrationHeader(item), "回收率％", "达限时间", "平均时间",
          "变异系数CV％", item == ProductItem::Glucan ? "实测值ng/mL" : "实测值EU/mL", " 参考浓度", " 检测结果"};
}

// Timestamp printed on the kinetic and standard-curve sheets.
QString Now() { return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd  HH:mm:ss")); }

}  // namespace

// The tabs are built first because the build methods create every widget and print button used
// below. Scales are loaded only after printRow has made the three scale boxes. Filters are filled
// before queryRuns reads their text, and both pictures are drawn once so they show empty panels
// before any run is opened.
TInstrExamFrm2::TInstrExamFrm2(Database& db, const DataPaths& paths, Prompter& prompter, const QString& hospital,
                               QWidget* parent)
    : QDialog(parent),
      db_(db),
      paths_(paths),
      prompter_(prompter),
      hospital_(hospital),
      clock_(&SystemClock::instance()),
      reasons_(paths_.changeReasonsFile()),
      analysis_(paths_, prompter) {
  setWindowTitle(QStringLiteral("器械检查数据分析"));
  // Every tube's curve is drawn until a display button changes this.
  shown_.fill(true);
  tabs_ = new QTabWidget;
  tabs_->setTabPosition(QTabWidget::South);
  tabs_->addTab(buildCurveTab(), QStringLiteral("试验数据"));
  tabs_->addTab(buildReportTab(), QStringLiteral("分析报告"));
  tabs_->addTab(buildSampleTab(), QStringLiteral("单样品报告"));
  tabs_->addTab(buildKineticTab(), QStringLiteral("动态曲线"));
  tabs_->addTab(verdicts_ = new VerdictPanel(analysis_, paths_, prompter_), QStringLiteral("有效性"));
  tabs_->addTab(buildHistoryTab(), QStringLiteral("修改记录"));
  tabs_->addTab(new QWidget, QStringLiteral("返   回"));
  // The last tab is an empty page that acts as a close button. Choosing it first switches back to
  // the curve tab, so the dialog is not left on the empty page, and then closes. Showing the
  // sample tab rebuilds its list from the current grid each time.
  connect(tabs_, &QTabWidget::currentChanged, this, [this](int tab) {
    if (tab == ReturnTab) {
      tabs_->setCurrentIndex(CurveTab);
      close();
    } else if (tab == SampleTab) {
      prepareSampleForm();
    }
  });
  auto* back = new QPushButton(QStringLiteral("返  回"));
  back->setToolTip(QStringLiteral("退出数据分析"));
  connect(back, &QPushButton::clicked, this, &QDialog::close);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addWidget(tabs_);
  verdictStatus_ = new QLabel;
  QFont bold = verdictStatus_->font();
  bold.setBold(true);
  verdictStatus_->setFont(bold);
  // The status label follows each new judgement from the verdict panel.
  connect(verdicts_, &VerdictPanel::judged, this, &TInstrExamFrm2::showVerdictStatus);
  // The early warnings the run raised while it went on; each is listed in the label's tip.
  runWarnings_ = new QLabel;
  runWarnings_->setObjectName(QStringLiteral("运行预警"));
  runWarnings_->setStyleSheet(QStringLiteral("color: red"));
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(verdictStatus_);
  bottom->addWidget(runWarnings_);
  bottom->addStretch();
  bottom->addWidget(back);
  layout->addLayout(bottom);
  // Each button gets a callback, so pages are built when it is clicked and reflect the state at
  // that moment. print_ is indexed by the Print value that printRow used to store each button.
  OfferPrinting(print_[StandardSheet], [this] { return standardSheetPages(); }, prompter_, "标准曲线.pdf");
  OfferPrinting(print_[RunReport], [this] { return runReportPages(); }, prompter_, "检测报告.pdf");
  OfferPrinting(print_[SampleReport], [this] { return sampleReportPages(); }, prompter_, "检测报告单.pdf");
  OfferPrinting(print_[KineticSheet], [this] { return kineticSheetPages(); }, prompter_, "动态曲线.pdf",
                QStringLiteral("打印机没有准备好！"));
  // Replaces the boxes' default 150 with the values stored in the print-scale file.
  loadPrintScales();
  fillFilters();
  queryRuns();
  drawStandardCurve();
  drawKineticCurves();
  // Fits a 1366 × 768 screen with its frame and the task bar.
  resize(1340, 680);
}

// The button starts disabled; enablePrinting or chooseSample turns it on. A scaleLine of -1 adds
// no scale box, which is the case for the sample report; sampleReportPages then uses the kinetic
// tab's box instead.
QHBoxLayout* TInstrExamFrm2::printRow(Print which, const QString& caption, const QString& hint, int scaleLine) {
  auto* row = new QHBoxLayout;
  print_[size_t(which)] = new QPushButton(caption);
  print_[size_t(which)]->setToolTip(hint);
  print_[size_t(which)]->setEnabled(false);
  row->addWidget(print_[size_t(which)]);
  if (scaleLine >= 0) {
    // 0–500 percent in steps of 10, starting at 150 until loadPrintScales overwrites it.
    printScale_[size_t(scaleLine)] = Spin(0, 500, 150, 10);
    row->addWidget(new QLabel(QStringLiteral("比例%")));
    row->addWidget(printScale_[size_t(scaleLine)]);
  }
  return row;
}

QSpinBox* TInstrExamFrm2::scaleBox(Tab tab) const {
  switch (tab) {
    case CurveTab: return printScale_[CurveTabScale];
    case ReportTab: return printScale_[ReportTabScale];
    case KineticTab: return printScale_[KineticTabScale];
    default: return nullptr;
  }
}

// Copies the file's first three values into the boxes in ScaleLine order. A value that is not a
// number becomes 0 through toInt, which lies inside the 0–500 range.
void TInstrExamFrm2::loadPrintScales() {
  PrintScales scales;
  scales.read(paths_.printScaleFile());
  for (int line = 0; line < 3; ++line) printScale_[size_t(line)]->setValue(scales.values[size_t(line)].toInt());
}

// Reads the file first so only the three scale values are replaced before the whole set is written
// back. A write error is shown through the prompter and does not stop the dialog from closing.
void TInstrExamFrm2::savePrintScales() {
  PrintScales scales;
  scales.read(paths_.printScaleFile());
  for (int line = 0; line < 3; ++line) scales.values[size_t(line)] = QString::number(printScale_[size_t(line)]->value());
  QString error;
  if (!scales.write(paths_.printScaleFile(), &error)) prompter_.error(error);
}

TInstrExamFrm2::~TInstrExamFrm2() = default;

// Left side: curve picture, equation and correlation boxes, and the curve buttons. Right side:
// item choice, mean-regression switch, filters and run list.
QWidget* TInstrExamFrm2::buildCurveTab() {
  auto* tab = new QWidget;
  auto* layout = new QHBoxLayout(tab);
  auto* left = new QVBoxLayout;
  auto* curveGroup = new QGroupBox(QStringLiteral("标准曲线"));
  auto* curveLayout = new QVBoxLayout(curveGroup);
  curvePicture_ = new QLabel;
  curvePicture_->setFixedSize(650, 450);
  curveLayout->addWidget(curvePicture_);
  left->addWidget(curveGroup);
  auto* equationRow = new QGridLayout;
  equation_ = ReadOnlyBox();
  correlation_ = ReadOnlyBox();
  equationRow->addWidget(new QLabel(QStringLiteral("回归方程")), 0, 0);
  equationRow->addWidget(equation_, 0, 1);
  equationRow->addWidget(new QLabel(QStringLiteral("相关系数R=")), 0, 2);
  equationRow->addWidget(correlation_, 0, 3);
  left->addLayout(equationRow);
  auto* buttons = new QHBoxLayout;
  storeCurve_ = new QPushButton(QStringLiteral("存储"));
  storeCurve_->setToolTip(QStringLiteral("存储标准曲线"));
  loadCurve_ = new QPushButton(QStringLiteral("调用"));
  loadCurve_->setToolTip(QStringLiteral("调用已有标准曲线"));
  encrypt_ = new QPushButton(QStringLiteral("加密"));
  encrypt_->setToolTip(QStringLiteral("存储标准曲线"));
  merge_ = new QPushButton(QStringLiteral("合成"));
  merge_->setToolTip(QStringLiteral("进入合成曲线界面"));
  for (QPushButton* b : {storeCurve_, loadCurve_, encrypt_, merge_}) buttons->addWidget(b);
  // Enabled by showAnalysis only when the analysis reports a curve it can store.
  storeCurve_->setEnabled(false);
  connect(storeCurve_, &QPushButton::clicked, this, &TInstrExamFrm2::storeCurve);
  connect(loadCurve_, &QPushButton::clicked, this, &TInstrExamFrm2::loadCurve);
  connect(encrypt_, &QPushButton::clicked, this, &TInstrExamFrm2::encryptCurves);
  connect(merge_, &QPushButton::clicked, this, &TInstrExamFrm2::openMerge);
  buttons->addLayout(printRow(StandardSheet, QStringLiteral("打印"), QStringLiteral("同动态曲线打印比例"), CurveTabScale));
  left->addLayout(buttons);
  left->addStretch();
  layout->addLayout(left);

  auto* right = new QVBoxLayout;
  auto* itemGroup = new QGroupBox(QStringLiteral("检测项目"));
  auto* itemLayout = new QHBoxLayout(itemGroup);
  // Each radio button's id is the int value of its ProductItem, and chooseItem turns the id back
  // into the item.
  items_ = new QButtonGroup(this);
  for (ProductItem item : {ProductItem::Endotoxin, ProductItem::Lipopolysaccharide, ProductItem::Glucan}) {
    auto* radio = new QRadioButton(ProductItemText(item));
    items_->addButton(radio, int(item));
    itemLayout->addWidget(radio);
  }
  items_->button(0)->setChecked(true);
  connect(items_, &QButtonGroup::idClicked, this, &TInstrExamFrm2::chooseItem);
  right->addWidget(itemGroup);
  auto* regression = new QHBoxLayout;
  regression->addWidget(new QLabel(QStringLiteral("均值回归")));
  meanRegression_ = new QComboBox;
  meanRegression_->addItems({QStringLiteral("是"), QStringLiteral("否")});
  meanRegression_->setEnabled(false);
  // Index 0 ("是") turns mean regression on. A re-analysis happens only when the curve is fitted
  // from the run; a curve from a file is left as loaded.
  connect(meanRegression_, &QComboBox::activated, this, [this](int index) {
    analysis_.setMeanRegression(index == 0);
    if (analysis_.curveSource() == CurveSource::Run) analyseAgain();
  });
  regression->addWidget(meanRegression_);
  right->addLayout(regression);
  auto* filterGroup = new QGroupBox(QStringLiteral("数据选择"));
  auto* filterLayout = new QGridLayout(filterGroup);
  const QStringList labels = {"检测日期", "检 验 员", "标准品批号", "试剂批号"};
  for (int i = 0; i < 4; ++i) {
    filters_[size_t(i)] = new QComboBox;
    filterLayout->addWidget(new QLabel(labels[i]), i, 0);
    filterLayout->addWidget(filters_[size_t(i)], i, 1);
    // activated fires only on a user choice, so the programmatic refill in fillFilters does not
    // re-query on its own.
    connect(filters_[size_t(i)], &QComboBox::activated, this, [this] { queryRuns(); });
  }
  right->addWidget(filterGroup);
  // Row r always shows runs_[r]; queryRuns keeps the two in the same order.
  runList_ = Table(0, {"检验日期", "检验员"}, {150, 80});
  runList_->setToolTip(QStringLiteral("点击直接分析，右键弹出菜单！"));
  runList_->setSelectionBehavior(QAbstractItemView::SelectRows);
  runList_->setSelectionMode(QAbstractItemView::SingleSelection);
  // A single click opens the run at once; the context menu offers the same action.
  connect(runList_, &QTableWidget::cellClicked, this, [this] { openSelectedRun(); });
  right->addWidget(runList_);
  layout->addLayout(right);
  return tab;
}

// Ten head boxes in two rows of five label/box pairs: box 7 goes to row 1, label column 4, box
// column 5. Row 2 holds the equation spanning five columns and the correlation box.
QWidget* TInstrExamFrm2::buildReportTab() {
  auto* tab = new QWidget;
  auto* layout = new QVBoxLayout(tab);
  auto* headLayout = new QGridLayout;
  for (int i = 0; i < 10; ++i) {
    head_[size_t(i)] = ReadOnlyBox();
    headLayout->addWidget(new QLabel(kHeadCaptions[i]), i / 5, (i % 5) * 2);
    headLayout->addWidget(head_[size_t(i)], i / 5, (i % 5) * 2 + 1);
  }
  reportEquation_ = ReadOnlyBox();
  reportCorrelation_ = ReadOnlyBox();
  headLayout->addWidget(new QLabel(QStringLiteral("回归方程")), 2, 0);
  headLayout->addWidget(reportEquation_, 2, 1, 1, 5);
  headLayout->addWidget(new QLabel(QStringLiteral("相关系数")), 2, 6);
  headLayout->addWidget(reportCorrelation_, 2, 7);
  layout->addLayout(headLayout);
  // Starts with the Endotoxin headings; showGrid replaces them with the headings of the opened
  // run's item.
  grid_ = Table(kGridRows, GridHeadings(ProductItem::Endotoxin), {34, 160, 80, 65, 110, 60, 70, 70, 85, 85, 0, 110});
  grid_->setToolTip(QStringLiteral("名称列双击有效无效转换！"));
  connect(grid_, &QTableWidget::cellDoubleClicked, this, [this](int row, int column) {
    // Only the name column toggles a tube's validity; double-clicks elsewhere do nothing.
    if (column == G::Name) toggleRow(row);
  });
  layout->addWidget(grid_);
  QHBoxLayout* printing = printRow(RunReport, QStringLiteral("打印报告"), QStringLiteral("打印检测报告"), ReportTabScale);
  // Stays hidden until showLostReadings finds a tube with lost readings.
  lostNote_ = new QLabel(kLostReadingsNote);
  lostNote_->setWordWrap(true);
  lostNote_->hide();
  printing->addWidget(lostNote_, 1);
  printing->addStretch();
  layout->addLayout(printing);
  return tab;
}

// The sample list takes three parts of the width and the form two. form_ holds, in order: sample
// number, category, hospital, department, tester, reviewer and review date.
QWidget* TInstrExamFrm2::buildSampleTab() {
  auto* tab = new QWidget;
  auto* layout = new QHBoxLayout(tab);
  samples_ = Table(0, {"序号", "样品类别 ", "样品编号/批号 ", "稀释/浓度", "检测结果", "回收率"}, {35, 250, 200, 150, 120, 90});
  samples_->setSelectionBehavior(QAbstractItemView::SelectRows);
  connect(samples_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { chooseSample(row); });
  layout->addWidget(samples_, 3);
  auto* form = new QGridLayout;
  const QStringList captions = {"样本条码/编号（批号）：", "样本类别：", "医院名称：", "科室名称：",
                                "检验者：", "审核者：", "审核日期："};
  for (int i = 0; i < 7; ++i) {
    form_[size_t(i)] = new QLineEdit;
    form->addWidget(new QLabel(captions[i]), i, 0);
    form->addWidget(form_[size_t(i)], i, 1);
  }
  sampled_ = new QDateTimeEdit;
  received_ = new QDateTimeEdit;
  for (QDateTimeEdit* picker : {sampled_, received_}) picker->setDisplayFormat("yyyy-MM-dd HH:mm");
  form->addWidget(new QLabel(QStringLiteral("采样时间：")), 7, 0);
  form->addWidget(sampled_, 7, 1);
  form->addWidget(new QLabel(QStringLiteral("接收日期：")), 8, 0);
  form->addWidget(received_, 8, 1);
  // The header is hidden and row 0 holds fixed captions, so sampleReportPages prints captions and
  // results together as a 2 × 3 block. Row 1, column 0 holds the item name, and chooseSample fills
  // the result and recovery cells.
  resultTable_ = Table(2, {"", "", ""}, {140, 150, 120});
  resultTable_->horizontalHeader()->hide();
  const QStringList first = {"项     目", "检测结果（EU/mL） ", "回收率（%） "};
  for (int c = 0; c < 3; ++c) SetCell(resultTable_, 0, c, first[c]);
  SetCell(resultTable_, 1, 0, QStringLiteral("细菌内毒素检测"));
  resultTable_->setFixedHeight(48);
  form->addWidget(resultTable_, 9, 0, 1, 2);
  notes_ = new QPlainTextEdit(kNotes.join('\n'));
  form->addWidget(notes_, 10, 0, 1, 2);
  storeResults_ = new QPushButton(QStringLiteral("结果入库"));
  storeResults_->setToolTip(QStringLiteral("打印检测报告"));
  // Enabled by prepareSampleForm once a valid run date is shown.
  storeResults_->setEnabled(false);
  connect(storeResults_, &QPushButton::clicked, this, &TInstrExamFrm2::storeResults);
  form->addWidget(storeResults_, 11, 1);
  form->addLayout(printRow(SampleReport, QStringLiteral("打印"), QStringLiteral("打印单样品报告"), -1), 11, 0);
  layout->addLayout(form, 2);
  return tab;
}

// Curves on the left; tube map and display buttons in the middle; threshold, axis scales and print
// on the right.
QWidget* TInstrExamFrm2::buildKineticTab() {
  auto* tab = new QWidget;
  auto* layout = new QHBoxLayout(tab);
  kineticPicture_ = new QLabel;
  kineticPicture_->setFixedSize(kProductCurvePlotSize);
  layout->addWidget(kineticPicture_);
  auto* right = new QVBoxLayout;
  right->addWidget(new QLabel(QStringLiteral("试管内容示意图")));
  // 16 rows × 8 columns. MapCellOfTube and TubeAtMapCell translate between cells and tube numbers.
  tubeMap_ = Table(16, {"A", "B", "C", "D", "E", "F", "G", "H"}, {28, 28, 28, 28, 28, 28, 28, 28});
  tubeMap_->verticalHeader()->show();
  tubeMap_->verticalHeader()->setDefaultSectionSize(18);
  tubeMap_->setFixedSize(270, 318);
  connect(tubeMap_, &QTableWidget::cellDoubleClicked, this, &TInstrExamFrm2::mapDoubleClicked);
  right->addWidget(tubeMap_);
  auto* display = new QGroupBox(QStringLiteral("曲线显示与擦除"));
  auto* displayLayout = new QGridLayout(display);
  const QStringList captions = {"全部显示", "全部擦除", "指定显示", "指定擦除"};
  for (int i = 0; i < 4; ++i) {
    displayButtons_[size_t(i)] = new QPushButton(captions[i]);
    displayButtons_[size_t(i)]->setEnabled(false);
    displayLayout->addWidget(displayButtons_[size_t(i)], i / 2, i % 2);
    // The button's index 0–3 is the display mode passed to chooseDisplay.
    connect(displayButtons_[size_t(i)], &QPushButton::clicked, this, [this, i] { chooseDisplay(i); });
  }
  previous_ = new QPushButton(QStringLiteral("上一条"));
  next_ = new QPushButton(QStringLiteral("下一条"));
  previous_->setEnabled(false);
  next_->setEnabled(false);
  connect(previous_, &QPushButton::clicked, this, [this] { stepTube(-1); });
  connect(next_, &QPushButton::clicked, this, [this] { stepTube(+1); });
  displayLayout->addWidget(previous_, 2, 0);
  displayLayout->addWidget(next_, 2, 1);
  right->addWidget(display);
  right->addStretch();
  layout->addLayout(right);
  // The threshold, the scales and the print beside the map: stacked under it they would make
  // the window taller than a 768-pixel screen.
  auto* controls = new QVBoxLayout;
  auto* thresholdRow = new QHBoxLayout;
  // 85–98 percent, default 95. It reaches the analysis only when the OK button is pressed or a run
  // is opened.
  threshold_ = Spin(85, 98, 95);
  thresholdOk_ = new QPushButton(QStringLiteral("确定"));
  thresholdRow->addWidget(new QLabel(QStringLiteral("达限时间")));
  thresholdRow->addWidget(threshold_);
  thresholdRow->addWidget(thresholdOk_);
  // Re-analyses at the new threshold. Without an opened run only the stored threshold changes.
  connect(thresholdOk_, &QPushButton::clicked, this, [this] {
    analysis_.setThresholdPercent(threshold_->value());
    analyseAgain();
  });
  controls->addLayout(thresholdRow);
  auto* scaleGroup = new QGroupBox(QStringLiteral("坐标缩放控制"));
  auto* scaleLayout = new QGridLayout(scaleGroup);
  // Time from/to in minutes and transmittance from/to in percent. The boxes do not stop a "from"
  // value above its "to" value.
  scale_ = {Spin(0, 1430, 0), Spin(10, 1440, 60), Spin(0, 100, 40), Spin(10, 110, 110)};
  scaleLayout->addWidget(new QLabel(QStringLiteral("时间")), 0, 0);
  scaleLayout->addWidget(scale_[0], 0, 1);
  scaleLayout->addWidget(new QLabel(QStringLiteral("到")), 0, 2);
  scaleLayout->addWidget(scale_[1], 0, 3);
  scaleLayout->addWidget(new QLabel(QStringLiteral("分")), 0, 4);
  scaleLayout->addWidget(new QLabel(QStringLiteral("透光度")), 1, 0);
  scaleLayout->addWidget(scale_[2], 1, 1);
  scaleLayout->addWidget(new QLabel(QStringLiteral("% ,到")), 1, 2);
  scaleLayout->addWidget(scale_[3], 1, 3);
  auto* apply = new QPushButton(QStringLiteral("确定"));
  auto* restore = new QPushButton(QStringLiteral("还原"));
  scaleLayout->addWidget(apply, 2, 1);
  scaleLayout->addWidget(restore, 2, 3);
  // The axis ranges change only here. Without an opened run analyseAgain does nothing, so the new
  // ranges show at the next draw.
  auto applyScale = [this] {
    ranges_ = {double(scale_[0]->value()), double(scale_[1]->value()), double(scale_[2]->value()),
               double(scale_[3]->value())};
    analyseAgain();
  };
  connect(apply, &QPushButton::clicked, this, applyScale);
  connect(restore, &QPushButton::clicked, this, [this, applyScale] {
    // The same values as the boxes' starting values.
    const int defaults[] = {0, 60, 40, 110};
    for (int i = 0; i < 4; ++i) scale_[size_t(i)]->setValue(defaults[i]);
    applyScale();
  });
  controls->addWidget(scaleGroup);
  controls->addLayout(printRow(KineticSheet, QStringLiteral("打印曲线"), QStringLiteral("打印动态曲线"), KineticTabScale));
  controls->addStretch();
  layout->addLayout(controls);
  return tab;
}

QWidget* TInstrExamFrm2::buildHistoryTab() {
  auto* tab = new QWidget;
  auto* layout = new QVBoxLayout(tab);
  layout->addWidget(new QLabel(QStringLiteral("本次试验及其样品、试管的修改记录（审计追踪，时间为本机时间）")));
  history_ = new AuditHistoryView;
  layout->addWidget(history_);
  return tab;
}

// Bundles what every audited change needs (DeleteRun, ToggleTube, StoreJudgedRun): database,
// prompter, change reasons, clock and the logged-in user.
ProductChangeContext TInstrExamFrm2::changeContext() { return {db_, prompter_, reasons_, *clock_, loginUser_}; }

// Shows an empty list when no run is open or reading fails, so records of a previous run never
// stay on screen. A failure is also reported through the prompter.
void TInstrExamFrm2::showHistory() {
  std::vector<AuditRecord> records;
  if (analysis_.hasRun()) {
    try {
      records = RunHistory(db_, analysis_.identity());
    } catch (const SqliteError& e) {
      prompter_.error(QStringLiteral("修改记录读取失败：") + e.text());
    }
  }
  history_->showRecords(records);
}

// Refills each box from the database and keeps the earlier choice when it is still offered. When
// it is gone, findText returns -1 and std::max selects index 0.
void TInstrExamFrm2::fillFilters() {
  const RunFilterChoices choices = ProductRunFilterChoices(db_);
  const QStringList* lists[] = {&choices.months, &choices.operators, &choices.standardLots, &choices.reagentLots};
  for (int i = 0; i < 4; ++i) {
    QComboBox* box = filters_[size_t(i)];
    const QString current = box->currentText();
    box->clear();
    box->addItems(*lists[i]);
    box->setCurrentIndex(std::max(0, box->findText(current)));
  }
}

// The four filter texts select the runs; the list is resized to match runs_, and setRowCount drops
// rows beyond the new count.
void TInstrExamFrm2::queryRuns() {
  RunFilter filter{filters_[MonthFilter]->currentText(), filters_[OperatorFilter]->currentText(),
                   filters_[StandardLotFilter]->currentText(), filters_[ReagentLotFilter]->currentText()};
  runs_ = ProductRuns(db_, filter);
  runList_->setRowCount(int(runs_.size()));
  for (int r = 0; r < runs_.size(); ++r) {
    SetCell(runList_, r, 0, runs_[r].head[HeadField::TestDate]);
    SetCell(runList_, r, 1, runs_[r].head[HeadField::Operator]);
  }
}

// Only right-clicks over the run list open the menu. Dismissing the menu returns no action, so
// nothing runs.
void TInstrExamFrm2::contextMenuEvent(QContextMenuEvent* event) {
  if (!runList_->underMouse()) return;
  QMenu menu(this);
  QAction* analyse = menu.addAction(QStringLiteral("分析"));
  QAction* remove = menu.addAction(QStringLiteral("删除"));
  QAction* chosen = menu.exec(event->globalPos());
  if (chosen) runCommand(chosen == analyse ? 0 : chosen == remove ? 1 : -1);
}

// 0 opens the selected run and 1 deletes it; any other value does nothing.
void TInstrExamFrm2::runCommand(int which) {
  if (which == 0) openSelectedRun();
  if (which == 1) deleteSelectedRun();
}

void TInstrExamFrm2::openSelectedRun() {
  if (runs_.isEmpty()) {
    prompter_.error(QStringLiteral("空库，没有记录可供分析！"));
    return;
  }
  // With no current row (-1) the first run is opened.
  const int row = std::max(0, runList_->currentRow());
  // The run may have been deleted by another window since the list was read.
  const std::optional<TestHeadRow> stored = FindTestHead(db_, runs_[row].testId);
  if (!stored) {
    prompter_.error(QStringLiteral("该记录已被删除！"));
    queryRuns();
    return;
  }
  // The previous run leaves the window before this one is read: when its file cannot be read,
  // nothing of the old run is left to be taken for this one, stored or printed.
  analysis_.clear();
  // Clears the sample form and sample limits, and showAnalysis with the cleared analysis empties
  // every tab. If loading fails below, the window is left empty.
  forgetSampleForm();
  verdicts_->setSampleLimits({});
  showAnalysis();
  const std::optional<LoadedProductRun> loaded = LoadProductRun(db_, paths_, *stored, prompter_);
  if (!loaded) return;
  // The analysis uses the threshold shown in the box, not one from an earlier run or item.
  analysis_.setThresholdPercent(threshold_->value());
  analysis_.open(loaded->records, RunIdentityOf(loaded->row));
  // A run stored before keeps the limits its samples were judged against.
  verdicts_->setSampleLimits(LimitsOfStoredRows(StoredResults(db_, analysis_.head()[HeadField::TestDate])));
  meanRegression_->setEnabled(true);
  showAnalysis();
}

// Needs a real selected row, unlike openSelectedRun, which falls back to row 0. After any outcome
// other than Cancelled the filters are refilled, since the deleted run may have been the last one
// with a given month, operator or lot; then the list and the history are refreshed.
void TInstrExamFrm2::deleteSelectedRun() {
  const int row = runList_->currentRow();
  if (row < 0 || row >= runs_.size()) return;
  if (DeleteRun(changeContext(), runs_[row]) == ChangeOutcome::Cancelled) return;
  fillFilters();
  queryRuns();
  showHistory();
}

// Does nothing without an opened run.
void TInstrExamFrm2::analyseAgain() {
  if (!analysis_.hasRun()) return;
  analysis_.reanalyse();
  showAnalysis();
}

// Rebuilds every view from analysis_, so calling it on a cleared analysis empties them all. Mean
// regression can be switched only for a run whose curve is fitted from its own data.
void TInstrExamFrm2::showAnalysis() {
  showHead();
  showGrid();
  equation_->setText(analysis_.equationText());
  correlation_->setText(analysis_.correlationText());
  reportEquation_->setText(analysis_.equationText());
  reportCorrelation_->setText(analysis_.correlationText());
  storeCurve_->setEnabled(analysis_.canStoreCurve());
  meanRegression_->setEnabled(analysis_.hasRun() && analysis_.curveSource() == CurveSource::Run);
  for (QPushButton* b : displayButtons_) b->setEnabled(analysis_.hasRun());
  enablePrinting();
  drawStandardCurve();
  drawKineticCurves();
  verdicts_->refresh();
  showHistory();
  showRunWarnings();
}

// Without a run or warnings the label is empty. With three warnings it reads "运行预警 3 项" and its
// tooltip lists the three lines, each with its time.
void TInstrExamFrm2::showRunWarnings() {
  QStringList lines;
  if (analysis_.hasRun())
    for (const StoredRunWarning& w : StoredRunWarnings(db_, kProductRunMode, analysis_.head()[HeadField::TestDate]))
      lines << WarningTimeText(w.atSeconds) + QStringLiteral("  ") + w.text;
  runWarnings_->setText(lines.isEmpty() ? QString() : QStringLiteral("运行预警 %1 项").arg(lines.size()));
  runWarnings_->setToolTip(lines.join(u'\n'));
}

// The boxes follow kHeadCaptions, which differs from the report head's order: box 3 takes the
// sensitivity straight from the run head, and the report head's item 3 goes to the last box.
void TInstrExamFrm2::showHead() {
  const RunReportHead h = MakeRunReportHead(analysis_.head());
  const QString texts[] = {h[0], h[1], h[2], analysis_.head()[HeadField::Sensitivity], h[4], h[5], h[6], h[7], h[8], h[3]};
  for (int i = 0; i < 10; ++i) head_[size_t(i)]->setText(texts[i]);
}

// Headings are set first for the run's item; the lost-reading marks then overwrite the tube-number
// column.
void TInstrExamFrm2::showGrid() {
  grid_->setHorizontalHeaderLabels(GridHeadings(analysis_.item()));
  for (int r = 0; r < kGridRows; ++r)
    for (int c = 0; c < kGridColumns; ++c) SetCell(grid_, r, c, analysis_.grid()[size_t(r)][size_t(c)]);
  showLostReadings();
}

// Tubes with readings the instrument never gave are marked before their number, as the
// printed report marks them, and the note says what the mark means.
void TInstrExamFrm2::showLostReadings() {
  // The number is taken from the analysis grid, not the widget, so repeated calls never stack the
  // mark. A tube with lost readings and number "5" shows the mark followed by "5".
  const std::array<int, kGridRows> lost = analysis_.lostReadingCounts();
  bool any = false;
  for (int r = 0; r < kGridRows; ++r) {
    const bool marked = lost[size_t(r)] > 0;
    any = any || marked;
    const QString number = analysis_.grid()[size_t(r)][G::TubeNo];
    SetCell(grid_, r, G::TubeNo, marked ? kLostReadingsMark + number : number);
    // The item exists because SetCell has just created or updated it.
    grid_->item(r, G::TubeNo)->setToolTip(marked ? kLostReadingsNote : QString());
  }
  lostNote_->setVisible(any);
}

// Without a curve, nothing is drawn and the panel stays blank.
void TInstrExamFrm2::drawStandardCurve() {
  const std::optional<StandardCurvePlot> plot = standardPlot();
  curvePicture_->setPixmap(Picture(QSize(650, 450), [&](Canvas& canvas) {
    if (plot) DrawStandardCurve(canvas, *plot);
  }));
}

// Any curve source other than the run counts as a file curve, and only a run-fitted curve carries
// fitted points.
std::optional<StandardCurvePlot> TInstrExamFrm2::standardPlot() const {
  if (!analysis_.curve()) return std::nullopt;
  StandardCurvePlot plot;
  plot.curve = *analysis_.curve();
  plot.fileCurve = analysis_.curveSource() != CurveSource::Run;
  if (!plot.fileCurve) plot.points = analysis_.fittedPoints();
  plot.longestOnsetSeconds = analysis_.longestStandardOnset();
  plot.tminSeconds = analysis_.fileTmin();
  return plot;
}

// Tubes are numbered from 1 while shown_ and the grid rows start at 0. The readings pointers are
// used only during the draw inside this call. The tube map is redrawn with the curves.
void TInstrExamFrm2::drawKineticCurves() {
  std::vector<PlottedTube> tubes;
  if (analysis_.hasRun())
    for (int tube = 1; tube <= kGridRows; ++tube)
      if (shown_[size_t(tube - 1)])
        tubes.push_back({tube, IsExcluded(analysis_.grid()[size_t(tube - 1)]), &analysis_.readings(tube)});
  kineticPicture_->setPixmap(Picture(kProductCurvePlotSize, [&](Canvas& canvas) {
    DrawProductCurves(canvas, ranges_, tubes, analysis_.intervalSeconds());
  }));
  showTubeMap();
}

// Each tube writes its symbol into its own map cell. Cells that no tube maps to keep whatever text
// they had.
void TInstrExamFrm2::showTubeMap() {
  const QString standardWord = StandardWord(analysis_.item());
  for (int tube = 1; tube <= kGridRows; ++tube) {
    const MapCell cell = MapCellOfTube(tube);
    SetCell(tubeMap_, cell.row, cell.column, TubeSymbol(analysis_.grid()[size_t(tube - 1)], standardWord));
  }
}

// The headers name the item's standard and unit at once; the numbers follow at the next analysis.
void TInstrExamFrm2::chooseItem(int item) {
  // The analysis holds a threshold per item, and the box is set to the new item's value.
  analysis_.setItem(ProductItem(item));
  threshold_->setValue(analysis_.thresholdPercent());
  grid_->setHorizontalHeaderLabels(GridHeadings(analysis_.item()));
}

// The view is refreshed only when the change was actually made.
void TInstrExamFrm2::toggleRow(int row) {
  if (ToggleTube(changeContext(), analysis_, row) != ChangeOutcome::Done) return;
  showAnalysis();
}

FileAudit TInstrExamFrm2::curveFileAudit() const {
  return {db_, loginUser_, *clock_, paths_.changeReasonsFile()};
}

// The curve file is stored under the standard folder with the run's reagent and standard lots, and
// the write is recorded through curveFileAudit.
void TInstrExamFrm2::storeCurve() {
  if (!analysis_.canStoreCurve()) return;
  const ProductHead& head = analysis_.head();
  StoreCurveFile(prompter_, curveFileAudit(), paths_.standardFolder(), head[HeadField::ReagentLot],
                 head[HeadField::StandardLot],
                 analysis_.curveFileHead(), *analysis_.curve(), analysis_.curvePoints());
}

// Needs an opened run. A cancelled file choice (empty path) or a failed load leaves the analysis
// unchanged.
void TInstrExamFrm2::loadCurve() {
  if (!analysis_.hasRun()) return;
  const QString path =
      prompter_.openFile(QStringLiteral("调用已有标准曲线"), paths_.standardFolder(), QStringLiteral("标准曲线 (*.std)"));
  if (path.isEmpty() || !analysis_.loadCurveFile(path)) return;
  showAnalysis();
}

// Works on the chosen file without an opened run, passing today's date.
void TInstrExamFrm2::encryptCurves() {
  const QString path =
      prompter_.openFile(QStringLiteral("加密"), paths_.standardFolder(), QStringLiteral("标准曲线 (*.std)"));
  if (!path.isEmpty()) EncryptCurveFolder(path, prompter_, curveFileAudit(), QDate::currentDate());
}

// Modal: the curve tab waits until the merge window closes.
void TInstrExamFrm2::openMerge() {
  TMergeStdFrm window(paths_, prompter_, curveFileAudit(), this);
  window.exec();
}

// The date is taken from the report head box, so with no run shown the form is left as it is.
// Sampled and received times both start at the assay time and the review date at the current time.
// The sample number, category and reviewer keep what the user typed.
void TInstrExamFrm2::prepareSampleForm() {
  const QString testDate = head_[0]->text();
  if (testDate.isEmpty()) return;
  const std::optional<QDateTime> when = AssayDateTime(testDate);
  if (!when) {
    prompter_.error("“" + testDate + "”不是有效的日期时间");
    return;
  }
  storeResults_->setEnabled(true);
  print_[SampleReport]->setEnabled(false);  // the chosen row belonged to the list being replaced
  form_[2]->setText(hospital_);
  form_[3]->clear();
  sampled_->setDateTime(*when);
  received_->setDateTime(*when);
  form_[4]->setText(head_[1]->text());
  form_[6]->setText(QDateTime::currentDateTime().toString("yyyy-MM-dd HH:mm:ss"));
  const QList<SampleListRow> rows = SampleRows(analysis_.grid());
  samples_->setRowCount(int(rows.size()));
  for (int r = 0; r < rows.size(); ++r) {
    const QStringList cells = {rows[r].number, rows[r].name, rows[r].lot, rows[r].dilution, rows[r].result,
                               rows[r].recovery};
    for (int c = 0; c < 6; ++c) SetCell(samples_, r, c, cells[c]);
  }
}

// The sample list and the chosen sample belong to the run they were made from.
void TInstrExamFrm2::forgetSampleForm() {
  // Clears the form fields filled from a chosen sample and disables both actions until the form is
  // prepared again.
  samples_->setRowCount(0);
  form_[0]->clear();
  form_[1]->clear();
  SetCell(resultTable_, 1, 1, {});
  SetCell(resultTable_, 1, 2, {});
  storeResults_->setEnabled(false);
  print_[SampleReport]->setEnabled(false);
}

// Columns: 1 category, 2 number/lot, 4 result, 5 recovery. A missing cell gives an empty string,
// and printing is allowed once a sample is chosen.
void TInstrExamFrm2::chooseSample(int row) {
  auto text = [&](int column) { return samples_->item(row, column) ? samples_->item(row, column)->text() : QString(); };
  form_[0]->setText(text(2));
  form_[1]->setText(text(1));
  SetCell(resultTable_, 1, 1, text(4));
  SetCell(resultTable_, 1, 2, text(5));
  print_[SampleReport]->setEnabled(true);
}

void TInstrExamFrm2::storeResults() {
  // Disabled at once so a second click cannot store the same run twice.
  storeResults_->setEnabled(false);
  if (!analysis_.hasRun()) return;
  const QString date = analysis_.identity().assayDate;
  const StoreOutcome outcome =
      StoreJudgedRun(changeContext(), {analysis_.identity(), ReportRows(SampleRows(analysis_.grid()), date),
                                       verdicts_->verdicts(), verdicts_->sampleLimits(), ExcludedTubes(analysis_.grid())});
  showHistory();
  // Nothing stored for want of a reason: the user may give one later.
  storeResults_->setEnabled(outcome == StoreOutcome::NotStored);
}

// The overall verdict stays in sight whichever tab is shown.
void TInstrExamFrm2::showVerdictStatus() {
  // The label is cleared when no run is open.
  if (!analysis_.hasRun()) {
    verdictStatus_->clear();
    return;
  }
  const RunVerdicts v = verdicts_->verdicts();
  const VerdictHead head = VerdictHeadOf(v);
  verdictStatus_->setText(VerdictHeadText(head) + "    " + CriteriaHeadText(head));
  // Green for a pass, red for a fail, amber for any other verdict.
  const QColor colour = v.overall == Verdict::Pass ? QColor(0, 128, 0)
                        : v.overall == Verdict::Fail ? QColor(192, 0, 0)
                                                     : QColor(160, 100, 0);
  QPalette palette = verdictStatus_->palette();
  palette.setColor(QPalette::WindowText, colour);
  verdictStatus_->setPalette(palette);
}

void TInstrExamFrm2::chooseDisplay(int which) {
  // Modes: 0 shows all curves, 1 erases all, 2 shows a chosen tube, 3 erases one. Modes 2 and 3
  // only record the mode; it takes effect at the next map double-click or step.
  displayMode_ = which;
  if (which < 2) {
    shown_.fill(which == 0);
    previous_->setEnabled(false);
    next_->setEnabled(false);
    drawKineticCurves();
  }
}

void TInstrExamFrm2::applyToTube(int tube) {
  // tube is numbered from 1. In modes 0 and 1 the tube is only remembered for stepping and its
  // curve is not shown or hidden.
  chosenTube_ = tube;
  if (displayMode_ >= 2) shown_[size_t(tube - 1)] = displayMode_ == 2;
  previous_->setEnabled(true);
  next_->setEnabled(true);
  drawKineticCurves();
}

void TInstrExamFrm2::mapDoubleClicked(int row, int column) {
  const QTableWidgetItem* item = tubeMap_->item(row, column);
  // Empty cells hold no tube and are ignored. The cell is passed to TubeAtMapCell as {column,
  // row}.
  if (!item || item->text().trimmed().isEmpty()) return;
  applyToTube(TubeAtMapCell(analysis_.grid(), {column, row}));
}

void TInstrExamFrm2::stepTube(int delta) {
  // chosenTube_ 0 means no tube has been picked yet. Stepping is clamped: from tube 1, a step of
  // -1 stays on tube 1.
  if (chosenTube_ == 0) return;
  applyToTube(std::clamp(chosenTube_ + delta, 1, kGridRows));
}

// QDialog routes close and reject through done, so the print scales are saved however the dialog
// ends.
void TInstrExamFrm2::done(int result) {
  savePrintScales();
  QDialog::done(result);
}

void TInstrExamFrm2::enablePrinting() {
  // The standard sheet depends on a curve that can be stored rather than only on an opened run.
  print_[RunReport]->setEnabled(analysis_.hasRun());
  print_[KineticSheet]->setEnabled(analysis_.hasRun());
  print_[StandardSheet]->setEnabled(analysis_.canStoreCurve());
}

// Built at print time from the analysis, the notes editor and the report scale box. Verdict pages
// and the run's stored warning pages are appended after the report.
PageSource TInstrExamFrm2::runReportPages() const {
  ProductRunReport report;
  report.hospital = hospital_;
  report.head = MakeRunReportHead(analysis_.head());
  report.equation = analysis_.equationText();
  report.correlation = analysis_.correlationText();
  report.headers = GridHeadings(analysis_.item());
  report.grid = analysis_.grid();
  report.lostReadings = analysis_.lostReadingCounts();
  report.glucan = analysis_.item() == ProductItem::Glucan;
  report.notes = notes_->toPlainText().split(QLatin1Char('\n'));
  report.scalePercent = printScale_[ReportTabScale]->value();
  const RunVerdicts verdicts = verdicts_->verdicts();
  report.verdict = VerdictHeadOf(verdicts);
  AddVerdictPages(report, verdicts);
  AddWarningPages(report, StoredRunWarnings(db_, kProductRunMode, analysis_.head()[HeadField::TestDate]));
  return ProductRunReportPages(report);
}

// Reads the form as it stands at print time. The verdict is added only when a run is open, and the
// scale comes from the kinetic tab's box because this tab has none.
PageSource TInstrExamFrm2::sampleReportPages() const {
  const QString shown = QStringLiteral("yyyy-MM-dd HH:mm:ss");
  ProductSampleReport report;
  report.siteName = hospital_;
  report.lot = form_[0]->text();
  report.sampleName = form_[1]->text();
  report.hospital = form_[2]->text();
  report.department = form_[3]->text();
  report.sampledAt = sampled_->dateTime().toString(shown);
  report.receivedAt = received_->dateTime().toString(shown);
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 3; ++c)
      report.resultTable << (resultTable_->item(r, c) ? resultTable_->item(r, c)->text() : QString());
  report.notes = notes_->toPlainText().split(QLatin1Char('\n'));
  report.tester = form_[4]->text();
  report.reviewer = form_[5]->text();
  report.reviewDate = form_[6]->text();
  if (analysis_.hasRun()) report.verdict = VerdictHeadOf(verdicts_->verdicts());
  report.scalePercent = printScale_[KineticTabScale]->value();
  return ProductSampleReportPages(report);
}

// Prints the same tubes that shown_ selects on screen, using the current axis ranges, the run's
// temperatures and the kinetic scale.
PageSource TInstrExamFrm2::kineticSheetPages() const {
  ProductKineticSheet sheet;
  sheet.head = analysis_.head();
  sheet.printedAt = Now();
  if (analysis_.hasRun()) sheet.verdict = VerdictHeadOf(verdicts_->verdicts());
  sheet.ranges = ranges_;
  for (int tube = 1; tube <= kGridRows; ++tube)
    if (shown_[size_t(tube - 1)])
      sheet.tubes.push_back({tube, IsExcluded(analysis_.grid()[size_t(tube - 1)]), analysis_.readings(tube)});
  sheet.intervalSeconds = analysis_.intervalSeconds();
  sheet.temperatures = analysis_.temperatures();
  sheet.scalePercent = printScale_[KineticTabScale]->value();
  return ProductKineticSheetPages(sheet);
}

PageSource TInstrExamFrm2::standardSheetPages() const {
  const std::optional<StandardCurvePlot> plot = standardPlot();
  // Without a curve the result is an empty page source.
  if (!plot) return {};
  return ProductStandardSheetPages({analysis_.head()[HeadField::TestDate], *plot, analysis_.equationText(),
                                    analysis_.correlationText(), Now(), printScale_[CurveTabScale]->value()});
}

}  // namespace tubalyx::ui
