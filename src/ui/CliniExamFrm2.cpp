/*
 * Builds the clinical data analysis dialog: a result grid over a ClinicalAnalysis selection, a
 * curve page, and a third tab that only closes the window. The dialog keeps no result data of its
 * own. The grid model reads rows from the analysis whenever they are painted, and each control
 * handler calls one analysis method and then redraws what that call changed: the model, the curve
 * list, the details text, the history or the plot. The analysis is activated on the first show,
 * and every way of closing goes through done(), which tells the analysis first.
 */
#include "ui/CliniExamFrm2.h"

#include <QAbstractTableModel>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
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
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

#include "db/RunWarningTable.h"
#include "report/RunWarningPage.h"
#include "base/SiteSettings.h"
#include "db/Sqlite.h"
#include "report/PainterCanvas.h"
#include "ui/AuditHistoryView.h"
#include "ui/EditCliniDataFrm.h"

namespace tubalyx::ui {

namespace {

// One result-grid column: the CliniExamList field read from each row, its header caption and its
// starting width in pixels.
struct GridColumn {
  const char* column;   // CliniExamList column (样品批号 is shown as 标本编号)
  const char* caption;
  int width;
};

// Array order is the model's column order and the order of the widths set in buildDataPage, so
// adding an entry widens both.
const GridColumn kGridColumns[] = {{"姓名", "姓名", 181},         {"性别", "性别", 40},         {"年龄", "年龄", 40},
                                   {"病历号", "病历号", 130},     {"样品批号", "标本编号", 130}, {"稀释倍数", "稀释倍数", 60},
                                   {"检测项目", "检测项目", 140}, {"实测值", "实测值", 120},     {"变异系数", "变异系数", 60},
                                   {"读数缺失", "读数缺失", 120}};
// Derived from the array so that columnCount, data and the width loop always agree.
constexpr int kGridColumnCount = int(std::size(kGridColumns));

// Shown in the details box until a row is chosen.
const QString kFirstDetails = QStringLiteral("上表单击显示详细信息。");

}  // namespace

// The result grid over the engine's selection; rows are read when they are shown.
class ResultGridModel : public QAbstractTableModel {
 public:
  // Keeps a reference to the dialog's analysis, so counts and cells are always live; after the
  // analysis changes its selection, the view must be told through reset().
  explicit ResultGridModel(const ClinicalAnalysis& analysis) : analysis_(analysis) {}
  // A flat table: a valid parent has no children.
  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : analysis_.count(); }
  int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : kGridColumnCount; }
  QVariant data(const QModelIndex& index, int role) const override {
    if (role != Qt::DisplayRole || !index.isValid()) return {};
    try {
      // Asks the analysis for the whole row on every painted cell and picks the field by its
      // column name.
      return analysis_.row(index.row()).value(QString::fromUtf8(kGridColumns[index.column()].column));
    } catch (const SqliteError&) {
      return {};  // a database that cannot be read shows an empty cell; the action that failed said why
    }
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (role != Qt::DisplayRole) return {};
    // Row headers count from 1, so section 0 is shown as 1.
    if (orientation == Qt::Vertical) return section + 1;
    return QString::fromUtf8(kGridColumns[section].caption);
  }
  // An empty reset makes every view drop its cache and ask rowCount and data again.
  void reset() {
    beginResetModel();
    endResetModel();
  }

 private:
  const ClinicalAnalysis& analysis_;
};

TCliniExamFrm2::TCliniExamFrm2(Database& db, const DataPaths& paths, SiteSettings& settings, Prompter& prompter,
                               const QString& user, QWidget* parent)
    : QDialog(parent),
      db_(db),
      paths_(paths),
      settings_(settings),
      prompter_(prompter),
      analysis_(db, paths, settings, prompter, user) {
  setWindowTitle(QStringLiteral("临床检查数据分析"));
  tabs_ = new QTabWidget;
  tabs_->setTabPosition(QTabWidget::South);
  // Tab indices 0, 1 and 2 are relied on by tabChosen; the empty third page acts as a close
  // button.
  tabs_->addTab(buildDataPage(), QStringLiteral("临床数据编辑"));
  tabs_->addTab(buildCurvePage(), QStringLiteral("动态曲线分析"));
  tabs_->addTab(new QWidget, QStringLiteral("返    回"));
  // Connected only after the tabs are added, so the change to index 0 when the first tab is added
  // does not reach tabChosen.
  connect(tabs_, &QTabWidget::currentChanged, this, &TCliniExamFrm2::tabChosen);
  // Narrow margins: the curve page's plot and range controls take nearly the height a small
  // screen leaves.
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addWidget(tabs_);
  resize(1080, 680);
}

TCliniExamFrm2::~TCliniExamFrm2() = default;

QWidget* TCliniExamFrm2::buildDataPage() {
  auto* page = new QWidget;
  auto* choice = new QGroupBox(QStringLiteral("数据选择"));
  auto* row = new QHBoxLayout(choice);
  testTimes_ = new QComboBox;
  testTimes_->setObjectName(QStringLiteral("检测时间"));
  // The test-time list is filled once, here, from the analysis.
  testTimes_->addItems(analysis_.testTimes());
  testTimes_->setMinimumWidth(220);
  total_ = new QLineEdit;
  total_->setObjectName(QStringLiteral("总数据"));
  total_->setReadOnly(true);
  total_->setMaximumWidth(90);
  row->addWidget(new QLabel(QStringLiteral("检测时间")));
  row->addWidget(testTimes_);
  row->addSpacing(30);
  row->addWidget(new QLabel(QStringLiteral("总数据")));
  row->addWidget(total_);
  // The early warnings the chosen run raised while it went on; each is listed in the tip.
  runWarnings_ = new QLabel;
  runWarnings_->setObjectName(QStringLiteral("运行预警"));
  runWarnings_->setStyleSheet(QStringLiteral("color: red"));
  row->addSpacing(30);
  row->addWidget(runWarnings_);
  row->addStretch();
  // activated fires only on a user choice, not on addItems or programmatic index changes.
  connect(testTimes_, &QComboBox::activated, this, &TCliniExamFrm2::testTimeChosen);

  model_ = new ResultGridModel(analysis_);
  // Parented to the dialog so it is deleted with it.
  model_->setParent(this);
  grid_ = new QTableView;
  grid_->setObjectName(QStringLiteral("结果"));
  grid_->setModel(model_);
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  grid_->verticalHeader()->setDefaultSectionSize(22);
  for (int c = 0; c < kGridColumnCount; ++c) grid_->setColumnWidth(c, kGridColumns[c].width);
  grid_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(grid_, &QTableView::clicked, this, [this](const QModelIndex& index) { rowClicked(index.row()); });
  // Moving through the grid by keyboard chooses the row as a click does.
  connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& index) {
    if (index.isValid()) rowClicked(index.row());
  });
  connect(grid_, &QTableView::customContextMenuRequested, this, &TCliniExamFrm2::showGridMenu);
  gridMenu_ = new QMenu(this);
  // All three actions work on analysis_.current(), which showGridMenu sets before the menu opens.
  gridMenu_->addAction(QStringLiteral("编辑本行"), this, &TCliniExamFrm2::editRow);
  gridMenu_->addAction(QStringLiteral("删除本行"), this, &TCliniExamFrm2::deleteRow);
  gridMenu_->addAction(QStringLiteral("重新计算"), this, &TCliniExamFrm2::recalculateRow);

  details_ = new QPlainTextEdit(kFirstDetails);
  details_->setObjectName(QStringLiteral("详细信息"));
  details_->setReadOnly(true);
  details_->setMaximumHeight(70);

  auto* historyBox = new QGroupBox(QStringLiteral("修改历史"));
  auto* historyLayout = new QVBoxLayout(historyBox);
  historyLayout->setContentsMargins(4, 4, 4, 4);
  history_ = new AuditHistoryView;
  history_->setMaximumHeight(140);
  historyLayout->addWidget(history_);

  auto* layout = new QVBoxLayout(page);
  layout->addWidget(choice);
  layout->addWidget(grid_, 1);
  layout->addWidget(details_);
  layout->addWidget(historyBox);
  return page;
}

QWidget* TCliniExamFrm2::buildCurvePage() {
  auto* page = new QWidget;
  auto* curves = new QGroupBox(QStringLiteral("动态曲线"));
  auto* curvesLayout = new QVBoxLayout(curves);
  plot_ = new QLabel;
  plot_->setObjectName(QStringLiteral("曲线"));
  // Same size as the image drawn in showCurves, so the pixmap fills the label exactly.
  plot_->setFixedSize(kAnalysisPlotSize);
  curvesLayout->addWidget(plot_);

  auto* ranges = new QGroupBox(QStringLiteral("坐标缩放控制"));
  auto* rangeRow = new QHBoxLayout(ranges);
  const auto spin = [](int low, int high, int value, const char* name) {
    auto* box = new QSpinBox;
    box->setRange(low, high);
    box->setValue(value);
    box->setObjectName(QString::fromUtf8(name));
    return box;
  };
  // Times are in minutes (0 to 1440) and levels in transmittance percent; the defaults show 0–75
  // min and 40–110 %. Each lower box tops out 10 below its upper box's maximum, but the boxes do
  // not force from < to.
  timeFrom_ = spin(0, 1430, 0, "时间从");
  timeTo_ = spin(10, 1440, 75, "时间到");
  levelFrom_ = spin(0, 100, 40, "透光度从");
  levelTo_ = spin(10, 110, 110, "透光度到");
  auto* confirm = new QPushButton(QStringLiteral("确定"));
  auto* restore = new QPushButton(QStringLiteral("还原"));
  for (QWidget* w : std::initializer_list<QWidget*>{new QLabel(QStringLiteral("时间")), timeFrom_,
                                                    new QLabel(QStringLiteral("到")), timeTo_,
                                                    new QLabel(QStringLiteral("分")), new QLabel(QStringLiteral("透光度")),
                                                    levelFrom_, new QLabel(QStringLiteral("% ,到")), levelTo_, confirm, restore})
    rangeRow->addWidget(w);
  rangeRow->addStretch();
  connect(confirm, &QPushButton::clicked, this, &TCliniExamFrm2::confirmRanges);
  connect(restore, &QPushButton::clicked, this, &TCliniExamFrm2::restoreRanges);

  curveList_ = new QTableWidget(0, 2);
  curveList_->setObjectName(QStringLiteral("曲线列表"));
  curveList_->setHorizontalHeaderLabels({QStringLiteral("姓名"), QStringLiteral("试管编号")});
  curveList_->setColumnWidth(0, 120);
  curveList_->setColumnWidth(1, 70);
  curveList_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  curveList_->setSelectionBehavior(QAbstractItemView::SelectRows);
  curveList_->verticalHeader()->setDefaultSectionSize(20);
  curveList_->setFixedWidth(230);
  connect(curveList_, &QTableWidget::cellClicked, this, [this](int row, int) { curveListClicked(row); });

  auto* modeBox = new QGroupBox(QStringLiteral("曲线显示与擦除"));
  auto* modeLayout = new QGridLayout(modeBox);
  modes_ = new QButtonGroup(this);
  // The button id is the index here and is cast to ClinicalAnalysis::CurveMode in modeChosen, so
  // this order must follow that enum.
  const QStringList names = {"全部显示", "全部擦除", "指定显示", "指定擦除"};
  for (int i = 0; i < names.size(); ++i) {
    auto* button = new QRadioButton(names[i]);
    modes_->addButton(button, i);
    // Two per row: ids 0 and 1 on the first row, 2 and 3 on the second.
    modeLayout->addWidget(button, i / 2, i % 2);
  }
  // setChecked emits no idClicked, so this only moves the radio mark.
  modes_->button(0)->setChecked(true);
  connect(modes_, &QButtonGroup::idClicked, this, &TCliniExamFrm2::modeChosen);

  auto* side = new QVBoxLayout;
  side->addWidget(curveList_, 1);
  side->addWidget(modeBox);
  auto* left = new QVBoxLayout;
  left->addWidget(curves);
  left->addWidget(ranges);
  auto* layout = new QHBoxLayout(page);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->addLayout(left);
  layout->addLayout(side);
  return page;
}

void TCliniExamFrm2::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Repeated shows do not reactivate the analysis or reset the selection.
  if (activated_) return;
  activated_ = true;
  analysis_.activate();
  showSelection();
  tabs_->setCurrentIndex(0);
}

// Closing, Escape and the "返    回" page all end here.
void TCliniExamFrm2::done(int result) {
  // The analysis hears of the close before QDialog ends the exec loop.
  analysis_.closed();
  QDialog::done(result);
}

// Redisplays after the analysis's selection changed: the grid is reset, the history cleared, and
// the total shown. The curve list is rebuilt only when the analysis reports a specific selection;
// otherwise it stays empty.
void TCliniExamFrm2::showSelection() {
  model_->reset();
  history_->showRecords({});
  total_->setText(QString::number(analysis_.count()));
  curveList_->setRowCount(0);
  if (!analysis_.specific()) return;
  curveList_->setRowCount(analysis_.count());
  for (int i = 0; i < analysis_.count(); ++i) {
    const CliniExamListRow row = analysis_.row(i);
    curveList_->setItem(i, 0, new QTableWidgetItem(row.value("姓名")));
    curveList_->setItem(i, 1, new QTableWidgetItem(row.value("试管编号")));
  }
}

void TCliniExamFrm2::testTimeChosen(int index) {
  // The analysis must change its selection before showSelection reads it.
  analysis_.chooseTestTime(testTimes_->itemText(index));
  modes_->button(0)->setChecked(true);
  showSelection();
  showRunWarnings(testTimes_->itemText(index));
}

void TCliniExamFrm2::showRunWarnings(const QString& testTime) {
  QStringList lines;
  // Warnings are looked up in the database by the clinical run mode and the test-time text.
  for (const StoredRunWarning& w : StoredRunWarnings(db_, kClinicalRunMode, testTime))
    lines << WarningTimeText(w.atSeconds) + QStringLiteral("  ") + w.text;
  // Empty when there are none; with three warnings the label reads "运行预警 3 项", and the tooltip
  // lists each warning's time and text on its own line.
  runWarnings_->setText(lines.isEmpty() ? QString() : QStringLiteral("运行预警 %1 项").arg(lines.size()));
  runWarnings_->setToolTip(lines.join(u'\n'));
}

void TCliniExamFrm2::rowClicked(int row) {
  // Set before particulars and showHistory, which both read the current row.
  analysis_.setCurrent(row);
  try {
    details_->setPlainText(analysis_.particulars(row));
  } catch (const SqliteError&) {
    details_->clear();  // a database that cannot be read now; the grid shows the same
  }
  showHistory();
}

void TCliniExamFrm2::showHistory() { history_->showRecords(analysis_.history(analysis_.current())); }

void TCliniExamFrm2::showGridMenu(const QPoint& at) {
  const QModelIndex index = grid_->indexAt(at);
  // Right-clicking a row makes it current. Right-clicking empty space leaves the earlier current
  // row, which the menu actions then use.
  if (index.isValid()) {
    grid_->selectRow(index.row());
    analysis_.setCurrent(index.row());
  }
  gridMenu_->exec(grid_->viewport()->mapToGlobal(at));
}

void TCliniExamFrm2::editRow() {
  // The analysis decides whether the current row may be edited.
  if (!analysis_.mayEdit()) return;
  TEditCliniDataFrm editor(db_, paths_, settings_, prompter_, analysis_, this);
  editor.exec();
  // The editor works on the same analysis, so the grid is reset afterwards. The editor's status
  // replaces the details only when it is non-empty.
  model_->reset();
  grid_->selectRow(analysis_.current());
  if (!editor.engine().status().isEmpty()) details_->setPlainText(editor.engine().status());
  showHistory();
}

void TCliniExamFrm2::deleteRow() {
  // A refused delete changes nothing on screen. A delete that succeeds changes the count, so the
  // whole selection, including the curve list, is redisplayed.
  if (!analysis_.deleteCurrent()) return;
  showSelection();
  grid_->selectRow(analysis_.current());
  showHistory();
}

void TCliniExamFrm2::recalculateRow() {
  const QString status = analysis_.recalculateCurrent();
  model_->reset();
  grid_->selectRow(analysis_.current());
  // An empty status keeps the details already shown.
  if (!status.isEmpty()) details_->setPlainText(status);
  showHistory();
}

void TCliniExamFrm2::tabChosen(int index) {
  if (index == 2) {
    // close() ends in done(), so the analysis is told.
    close();
    return;
  }
  if (index != 1) return;
  // If the analysis refuses the curve page, the grid tab is brought back. That change arrives here
  // again with index 0 and returns early.
  if (!analysis_.showCurvePage(boxRanges())) {
    tabs_->setCurrentIndex(0);
    return;
  }
  modes_->button(0)->setChecked(true);
  showCurves();
}

CurveRanges TCliniExamFrm2::boxRanges() const {
  // Field order is timeFrom, timeTo, levelFrom, levelTo, as in restoreRanges.
  return {timeFrom_->value(), timeTo_->value(), levelFrom_->value(), levelTo_->value()};
}

void TCliniExamFrm2::confirmRanges() {
  analysis_.confirmRanges(boxRanges());
  modes_->button(0)->setChecked(true);
  showCurves();
}

void TCliniExamFrm2::restoreRanges() {
  analysis_.restoreRanges();
  // The analysis picks the restored ranges; the spin boxes are only brought back in step with
  // them.
  const CurveRanges& r = analysis_.ranges();
  timeFrom_->setValue(r.timeFrom);
  timeTo_->setValue(r.timeTo);
  levelFrom_->setValue(r.levelFrom);
  levelTo_->setValue(r.levelTo);
  modes_->button(0)->setChecked(true);
  showCurves();
}

void TCliniExamFrm2::modeChosen(int mode) {
  // Works because button ids follow the CurveMode order set in buildCurvePage.
  analysis_.setCurveMode(static_cast<ClinicalAnalysis::CurveMode>(mode));
  showCurves();
}

void TCliniExamFrm2::curveListClicked(int row) {
  // The row is a curve-list row, which showSelection filled in the analysis's row order.
  analysis_.resultClicked(row);
  showCurves();
}

void TCliniExamFrm2::showCurves() {
  // Drawn fresh at the plot label's fixed size on each call; the painter is ended before the image
  // is turned into a pixmap.
  QImage image(kAnalysisPlotSize, QImage::Format_RGB32);
  QPainter painter(&image);
  PainterCanvas canvas(painter);
  analysis_.drawCurves(canvas);
  painter.end();
  plot_->setPixmap(QPixmap::fromImage(image));
}

}  // namespace tubalyx::ui
