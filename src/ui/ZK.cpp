/*
 * Lays out the quality-control dialog at fixed positions and routes each control to QcBrowser,
 * which holds the item, month, lot and level chosen and produces the chart data. The lists
 * cascade: an item fills the months, a month fills the lots, and a lot fills the levels and
 * decides whether drawing is allowed. drawChart keeps the drawn data in drawn_ and the per-level
 * charts in levels_; the picture, the rule text, the point table, printing and the Z-score toggle
 * all read these. Excluding a point or editing its comment goes through QcPointEditor, then the
 * notes are reloaded and the chart drawn again.
 */
#include "ui/ZK.h"

#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QHeaderView>
#include <QSpinBox>
#include <QTableWidget>

#include "base/Prompter.h"
#include "base/SiteSettings.h"
#include "report/PainterCanvas.h"
#include "clinical/QcChartDrawing.h"
#include "clinical/QcChartRules.h"
#include "ui/PagePrinting.h"
#include "log/OperationLog.h"
#include "ui/PlacedWidgets.h"

namespace tubalyx::ui {

namespace {

// Signals are blocked while the list is cleared and refilled; the first entry, a prompt in several
// lists, ends up selected.
void resetList(QComboBox* list, const QStringList& entries) {
  QSignalBlocker block(list);
  list->clear();
  list->addItems(entries);
  list->setCurrentIndex(0);
}

}  // namespace

TZK::TZK(Database& db, const DataPaths& paths, const SiteSettings& settings, Prompter& prompter, QWidget* parent,
         QString user, const Clock& clock)
    : QDialog(parent), settings_(settings), prompter_(prompter),
      browser_(db, prompter, paths.inDatabaseFolder("zk.txt")),
      editor_(db, prompter, paths.changeReasonsFile(), clock, user), user_(std::move(user)) {
  setWindowTitle("质控分析");
  setFixedSize(1095, 600);
  item_ = Placed(new QComboBox(this), QRect(10, 12, 120, 26));
  // The prompt comes first, so index 0 is the prompt and itemChosen ignores it.
  resetList(item_, QStringList{kItemPrompt} + kQcItems);
  month_ = Placed(new QComboBox(this), QRect(140, 12, 100, 26));
  resetList(month_, {kMonthPrompt});
  lot_ = Placed(new QComboBox(this), QRect(250, 12, 120, 26));
  resetList(lot_, {kLotPrompt});
  Label(this, "靶值", QRect(382, 16, 30, 20));
  target_ = Box(this, QRect(414, 13, 70, 24));
  // Starting target and SD, replaced by the item's stored values once an item is chosen.
  target_->setText("200");
  Label(this, "SD", QRect(492, 16, 20, 20));
  sd_ = Box(this, QRect(514, 13, 60, 24));
  sd_->setText("50");
  draw_ = Button(this, "绘质控图", QRect(584, 11, 90, 28));
  // Drawing waits until a lot is chosen and the browser allows it; printing waits for a drawn
  // chart.
  draw_->setEnabled(false);
  Label(this, "打印比例", QRect(684, 16, 56, 20));
  scale_ = Placed(new QSpinBox(this), QRect(742, 13, 70, 24));
  // Starting scale; itemChosen replaces it with the stored print scale.
  scale_->setRange(0, 500);
  scale_->setSingleStep(10);
  scale_->setValue(150);
  print_ = Button(this, "打印质控图", QRect(822, 11, 100, 28));
  print_->setEnabled(false);
  export_ = Button(this, "导出Excel", QRect(932, 11, 100, 28));
  Label(this, "质控水平", QRect(10, 48, 56, 20));
  level_ = Placed(new QComboBox(this), QRect(70, 45, 150, 26));
  level_->setEnabled(false);
  lotTarget_ = Button(this, "新批号定靶(前20个)", QRect(230, 44, 150, 28));
  lotTarget_->setEnabled(false);
  zChart_ = Button(this, "Z分数图", QRect(390, 44, 90, 28));
  zChart_->setEnabled(false);
  chart_ = Placed(new QLabel(this), QRect(10, 80, kQcPictureWidth, kQcPictureHeight));
  statistics_ = Placed(new QLabel(this), QRect(901, 80, 184, 40));
  statistics_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  statistics_->setWordWrap(true);
  Label(this, "质控规则", QRect(901, 124, 184, 20));
  rules_ = Placed(new QLabel(this), QRect(901, 146, 184, kQcPictureHeight - 66));
  rules_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  rules_->setWordWrap(true);
  points_ = Placed(new QTableWidget(0, 6, this), QRect(10, 441, kQcPictureWidth, 150));
  points_->setHorizontalHeaderLabels({"送检日期", "质控水平", "测定值", "质控品批号", "统计", "备注"});
  points_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  points_->setSelectionBehavior(QAbstractItemView::SelectRows);
  points_->setSelectionMode(QAbstractItemView::SingleSelection);
  points_->verticalHeader()->setVisible(false);
  points_->horizontalHeader()->setStretchLastSection(true);
  // Columns 2 and 4 keep the default width, and the last column stretches.
  for (int column : {0, 1, 3}) points_->setColumnWidth(column, 150);
  exclude_ = Button(this, "排除/恢复统计", QRect(901, 441, 130, 28));
  comment_ = Button(this, "备注", QRect(901, 475, 130, 28));
  // The chart area shows a white picture until the first drawing.
  clearChart();

  connect(item_, &QComboBox::activated, this, &TZK::itemChosen);
  connect(month_, &QComboBox::activated, this, &TZK::monthChosen);
  connect(lot_, &QComboBox::activated, this, &TZK::lotChosen);
  connect(level_, &QComboBox::activated, this, &TZK::levelChosen);
  connect(draw_, &QPushButton::clicked, this, &TZK::drawChart);
  connect(lotTarget_, &QPushButton::clicked, this, &TZK::setTargetFromNewLot);
  connect(zChart_, &QPushButton::clicked, this, &TZK::toggleZChart);
  connect(exclude_, &QPushButton::clicked, this, &TZK::toggleExcluded);
  connect(comment_, &QPushButton::clicked, this, &TZK::editComment);
  connect(export_, &QPushButton::clicked, this, &TZK::exportData);
  // The pages are built by a lambda at print time, so they follow the current chart; chartPages
  // returns nothing when no chart is drawn.
  OfferPrinting(print_, [this] { return chartPages(); }, prompter_, "质控图.pdf");
  // With autoDefault off, pressing Enter in the target or SD box does not click a button.
  for (QPushButton* button : findChildren<QPushButton*>()) button->setAutoDefault(false);
}

void TZK::clearChart() {
  QPixmap blank(kQcPictureWidth, kQcPictureHeight);
  blank.fill(Qt::white);
  chart_->setPixmap(blank);
}

void TZK::itemChosen() {
  if (item_->currentText() == kItemPrompt) return;
  // The new item's months replace the list, and the lots go back to their prompt until a month is
  // chosen.
  resetList(month_, browser_.chooseItem(item_->currentText()));
  resetList(lot_, {kLotPrompt});
  target_->setText(browser_.settings().target(item_->currentText()));
  sd_->setText(browser_.settings().sd(item_->currentText()));
  scale_->setValue(browser_.settings().printScale);
}

void TZK::monthChosen() { resetList(lot_, browser_.chooseMonth(month_->currentText())); }

void TZK::lotChosen() {
  browser_.chooseLot(lot_->currentText());
  draw_->setEnabled(browser_.drawEnabled());
  const QStringList levels = browser_.levels();
  resetList(level_, levels);
  // The level list is enabled only for two or more levels, and only then are the remembered target
  // and SD for the level loaded.
  level_->setEnabled(levels.size() > 1);
  if (levels.size() > 1) {
    target_->setText(browser_.rememberedTarget());
    sd_->setText(browser_.rememberedSd());
  }
}

// Another level's Levey-Jennings chart, against that level's own target and SD.
void TZK::levelChosen() {
  browser_.chooseLevel(level_->currentText());
  target_->setText(browser_.rememberedTarget());
  sd_->setText(browser_.rememberedSd());
  // Redraws only when a chart is already shown; otherwise the new values wait for the draw button.
  if (drawn_) drawChart();
}

void TZK::drawChart() {
  // An empty result leaves drawn_ empty and returns before any other widget is changed.
  drawn_ = browser_.draw(target_->text(), sd_->text(), scale_->value());
  if (!drawn_) return;
  levels_ = browser_.levelCharts();
  // The Z view survives only while there are still two or more levels; for example, Z shown with
  // two levels and a lot with one level turns it off.
  zShown_ = zShown_ && levels_.size() > 1;
  zChart_->setEnabled(levels_.size() > 1);
  lotTarget_->setEnabled(true);
  showPicture();
  fillPointTable();
  statistics_->setText(QcStatisticsLine(QcStatisticsOf(*drawn_)));
  print_->setEnabled(true);
}

void TZK::showPicture() {
  QImage image(kQcPictureWidth, kQcPictureHeight, QImage::Format_RGB32);
  {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    PainterCanvas canvas(painter);
    if (zShown_)
      DrawQcZPicture(canvas, levels_);
    else
      DrawQcPicture(canvas, *drawn_);
  }
  chart_->setPixmap(QPixmap::fromImage(image));
  // The Z view lists the rules per level; the L-J view lists the broken rules followed by the
  // notes.
  rules_->setText((zShown_ ? QcLevelRuleLines(levels_) : QcRuleLines(*drawn_) + QcNoteLines(*drawn_)).join("\n"));
  // The button is labelled with the view it switches to.
  zChart_->setText(zShown_ ? "L-J图" : "Z分数图");
}

void TZK::fillPointTable() {
  const QList<QcDayPoint> points = browser_.points();
  points_->setRowCount(static_cast<int>(points.size()));
  for (int row = 0; row < points.size(); ++row) {
    const QcDayPoint& p = points[row];
    const QStringList cells{p.testDate, p.level, QcNumberText(p.value), p.controlLot,
                            p.note.excluded ? "已排除" : "计入", p.note.comment};
    for (int column = 0; column < cells.size(); ++column)
      points_->setItem(row, column, new QTableWidgetItem(cells[column]));
  }
}

void TZK::toggleZChart() {
  // Z scores need a drawn chart and at least two levels; otherwise the button does nothing.
  if (!drawn_ || levels_.size() < 2) return;
  zShown_ = !zShown_;
  showPicture();
}

void TZK::setTargetFromNewLot() {
  const std::optional<QcLotTarget> lotTarget = browser_.setTargetFromNewLot();
  // No target from the new lot leaves the boxes and the chart as they were.
  if (!lotTarget) return;
  target_->setText(QcNumberText(lotTarget->mean));
  sd_->setText(QcNumberText(lotTarget->sd));
  // Logged after the boxes are filled, so the entry records the target and SD exactly as shown.
  AddLogEntry(user_, QStringLiteral("质控新批号定靶 %1 %2 批号%3 前%4个结果 靶值%5 SD%6")
                         .arg(item_->currentText(), browser_.level(), lotTarget->lot)
                         .arg(kLotTargetCount)
                         .arg(target_->text(), sd_->text()));
  drawChart();
}

std::optional<QcDayPoint> TZK::chosenPoint() {
  const QList<QcDayPoint> points = browser_.points();
  const int row = points_->currentRow();
  // currentRow can outlive a cleared selection, so an actual selected item is also required before
  // a point counts as chosen.
  if (!drawn_ || row < 0 || row >= points.size() || points_->selectedItems().isEmpty()) {
    prompter_.information("请先在质控点列表中选择一个质控点！");
    return std::nullopt;
  }
  return points[row];
}

void TZK::toggleExcluded() {
  const std::optional<QcDayPoint> point = chosenPoint();
  // Nothing is refreshed when no point is chosen or the editor reports that nothing was changed.
  if (!point || !editor_.setExcluded(*point, !point->note.excluded)) return;
  // The row is remembered so it can be selected again after drawChart refills the table.
  const int row = points_->currentRow();
  browser_.reloadNotes();
  drawChart();
  points_->selectRow(row);
}

void TZK::editComment() {
  const std::optional<QcDayPoint> point = chosenPoint();
  if (!point || !editor_.editComment(*point)) return;
  const int row = points_->currentRow();
  browser_.reloadNotes();
  drawChart();
  points_->selectRow(row);
}

PageSource TZK::chartPages() const {
  // Empty pages when nothing is drawn or the browser does not allow printing.
  if (!drawn_ || !browser_.mayPrint()) return {};
  return QcChartPages(
      {*drawn_, browser_.heading(settings_.unitName(), target_->text(), sd_->text()), scale_->value(), levels_});
}

void TZK::exportData() { ExportToSpreadsheet(this, browser_.exportTable(), prompter_, "质控数据.xlsx", opener_); }

}  // namespace tubalyx::ui
