/*
 * Runs the self-test window: a temperature chart tab and a 16×8 grid holding 128 wells, with
 * model, temperature, time, status, print scale and four buttons below. SelfTestRun run_ does the
 * testing. Its cycleDone signal redraws the grid and chart through showCycle, and its stopped
 * signal re-enables the buttons. The print scale is read from entry kScaleLine of the print-scale
 * file when the window opens and written back when it closes. The window refuses to close while a
 * test runs. Printing builds a SelfTestReport from the window's state at the moment of the click.
 */
#include "ui/Ttest.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/PrintScales.h"
#include "base/Prompter.h"
#include "log/TextLog.h"
#include "report/PainterCanvas.h"
#include "report/SelfTestChart.h"
#include "ui/PagePrinting.h"

namespace tubalyx::ui {

namespace {

constexpr int kScaleLine = 3;  // print-scale line 4: the self-test report
const QString kLinkLostMessage = QStringLiteral("仪器连接已断开，自检停止！");

// Created without a parent; the layout that receives it takes ownership.
QLineEdit* ReadOnly() {
  auto* box = new QLineEdit;
  box->setReadOnly(true);
  return box;
}

// Stretch 1 gives the content all the height the heading leaves.
QWidget* Page(const QString& heading, QWidget* content) {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(new QLabel(heading));
  layout->addWidget(content, 1);
  return page;
}

}  // namespace

Ttest::Ttest(const DataPaths& paths, RunState& state, SerialLink& link, Prompter& prompter, const QString& model,
             QWidget* parent, const Clock& clock)
    : QDialog(parent), paths_(paths), state_(state), prompter_(prompter), clock_(clock), model_(model),
      run_(state, link) {
  setWindowTitle(QStringLiteral("Tubalyx（Tubalyx）系统自检"));
  setFixedSize(887, 538);
  auto* tabs = new QTabWidget;
  chart_ = new QLabel;
  chart_->setFixedSize(kSelfTestChartSize);
  tabs->addTab(Page(QStringLiteral("仪器自检：仪器温度变化曲线"), chart_), QStringLiteral("温度"));
  grid_ = new QTableWidget(16, 8);
  grid_->horizontalHeader()->hide();
  grid_->verticalHeader()->hide();
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->horizontalHeader()->setDefaultSectionSize(104);
  grid_->verticalHeader()->setDefaultSectionSize(19);
  tabs->addTab(Page(QStringLiteral("仪器自检：仪器光密度变化一览表"), grid_), QStringLiteral("光密度"));

  modelBox_ = ReadOnly();
  modelBox_->setText(model);
  temperature_ = ReadOnly();
  time_ = ReadOnly();
  status_ = ReadOnly();
  scale_ = new QSpinBox;
  scale_->setRange(0, 500);
  scale_->setSingleStep(10);
  PrintScales scales;
  scales.read(paths_.printScaleFile());
  // A missing or non-numeric value reads as 0, and the spin box clamps to 0–500, so "650" shows as
  // 500.
  scale_->setValue(scales.values[kScaleLine].toInt());
  start_ = new QPushButton(QStringLiteral("开始测试"));
  stop_ = new QPushButton(QStringLiteral("停止测试"));
  print_ = new QPushButton(QStringLiteral("打印报告"));
  end_ = new QPushButton(QStringLiteral("结束自检"));
  stop_->setEnabled(false);

  auto* bottom = new QGridLayout;
  bottom->addWidget(new QLabel(QStringLiteral("仪器型号")), 0, 0);
  bottom->addWidget(modelBox_, 0, 1);
  bottom->addWidget(new QLabel(QStringLiteral("反应器温度")), 0, 2);
  bottom->addWidget(temperature_, 0, 3);
  bottom->addWidget(new QLabel(QStringLiteral("测试时间")), 0, 4);
  bottom->addWidget(time_, 0, 5);
  bottom->addWidget(status_, 1, 0, 1, 2);
  bottom->addWidget(new QLabel(QStringLiteral("打印比例%")), 1, 2);
  bottom->addWidget(scale_, 1, 3);
  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {start_, stop_, print_, end_}) buttons->addWidget(b);
  bottom->addLayout(buttons, 1, 4, 1, 2);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tabs, 1);
  layout->addLayout(bottom);

  connect(start_, &QPushButton::clicked, this, &Ttest::startTest);
  connect(stop_, &QPushButton::clicked, &run_, &SelfTestRun::stop);
  // The factory runs on each menu click, so the report uses the readings and scale of that moment.
  OfferPrinting(print_, [this] { return SelfTestReportPages(report()); }, prompter_, QStringLiteral("自检报告.pdf"));
  // Enter in the scale box must not press a button.
  for (QPushButton* b : {start_, stop_, print_, end_}) b->setAutoDefault(false);
  // Goes through closeEvent, which refuses to close while a test runs.
  connect(end_, &QPushButton::clicked, this, &QDialog::close);
  connect(&run_, &SelfTestRun::cycleDone, this, &Ttest::showCycle);
  connect(&run_, &SelfTestRun::stopped, this, &Ttest::stopped);
  showCycle();
}

Ttest::~Ttest() = default;

void Ttest::startTest() {
  // End is disabled along with Start so the window cannot be closed from its own button mid-test.
  start_->setEnabled(false);
  end_->setEnabled(false);
  stop_->setEnabled(true);
  temperature_->clear();
  time_->clear();
  status_->setText(kSelfTestStartedText);
  run_.start();
  showCycle();
}

void Ttest::stopped(bool linkLost) {
  status_->setText(kSelfTestStoppedText);
  start_->setEnabled(true);
  end_->setEnabled(true);
  stop_->setEnabled(false);
  // The status text and buttons change before the blocking error box opens.
  if (linkLost) prompter_.error(kLinkLostMessage);
}

void Ttest::showChart() {
  QImage image(kSelfTestChartSize, QImage::Format_RGB32);
  QPainter painter(&image);
  PainterCanvas canvas(painter);
  DrawSelfTestChart(canvas, run_.test().temperatures());
  // The painter must finish before the image is converted to a pixmap.
  painter.end();
  chart_->setPixmap(QPixmap::fromImage(image));
}

void Ttest::showCycle() {
  const SelfTest& test = run_.test();
  if (test.cycles() > 0) {
    temperature_->setText(test.temperatureText());
    time_->setText(test.timeText());
  }
  const std::vector<int> flagged = test.flaggedWells();
  // Well k sits at row (k-1)/8, column (k-1)%8: well 9 is row 1, column 0, and well 128 is row 15,
  // column 7.
  for (int k = 1; k <= 128; ++k) {
    auto* item = new QTableWidgetItem(test.well(k).cell);
    if (std::find(flagged.begin(), flagged.end(), k) != flagged.end()) item->setForeground(Qt::red);
    // setItem deletes the cell's previous item, so each refresh replaces all 128.
    grid_->setItem((k - 1) / 8, (k - 1) % 8, item);
  }
  showChart();
}

SelfTestReport Ttest::report() const {
  SelfTestReport r;
  r.cells = run_.test().cells();
  r.model = model_;
  r.temperature = temperature_->text();
  r.testTime = time_->text();
  r.date = clock_.today().toString(QStringLiteral("yyyy-MM-dd"));
  r.flaggedWells = run_.test().flaggedWells();
  r.flagLimitPerMille = SelfTest::kFlagLimitPerMille;
  r.scalePercent = scale_->value();
  return r;
}

void Ttest::closeEvent(QCloseEvent* event) {
  if (run_.running()) {
    event->ignore();
    return;
  }
  PrintScales scales;
  scales.read(paths_.printScaleFile());
  // The file is read again so its other entries are written back unchanged; only the self-test
  // scale is replaced.
  scales.values[kScaleLine] = QString::number(scale_->value());
  QString error;
  // A failed write is only logged; the window still closes.
  if (!scales.write(paths_.printScaleFile(), &error)) AppendErrorLine(error);
  // Accepted here: the dialog's own close handling would go through reject() and back.
  event->accept();
}

}  // namespace tubalyx::ui
