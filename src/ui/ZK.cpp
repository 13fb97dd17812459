#include "ui/ZK.h"

#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QSpinBox>

#include "base/SiteSettings.h"
#include "report/PainterCanvas.h"
#include "clinical/QcChartDrawing.h"
#include "clinical/QcChartRules.h"
#include "ui/PagePrinting.h"
#include "ui/PlacedWidgets.h"

namespace tubalyx::ui {

namespace {

void resetList(QComboBox* list, const QStringList& entries) {
  QSignalBlocker block(list);
  list->clear();
  list->addItems(entries);
  list->setCurrentIndex(0);
}

}  // namespace

TZK::TZK(Database& db, const DataPaths& paths, const SiteSettings& settings, Prompter& prompter, QWidget* parent)
    : QDialog(parent), settings_(settings), prompter_(prompter),
      browser_(db, prompter, paths.inDatabaseFolder("zk.txt")) {
  setWindowTitle("质控分析");
  setFixedSize(1095, 455);
  item_ = Placed(new QComboBox(this), QRect(10, 12, 120, 26));
  resetList(item_, QStringList{kItemPrompt} + kQcItems);
  month_ = Placed(new QComboBox(this), QRect(140, 12, 100, 26));
  resetList(month_, {kMonthPrompt});
  lot_ = Placed(new QComboBox(this), QRect(250, 12, 120, 26));
  resetList(lot_, {kLotPrompt});
  Label(this, "靶值", QRect(382, 16, 30, 20));
  target_ = Box(this, QRect(414, 13, 70, 24));
  target_->setText("200");
  Label(this, "SD", QRect(492, 16, 20, 20));
  sd_ = Box(this, QRect(514, 13, 60, 24));
  sd_->setText("50");
  draw_ = Button(this, "绘质控图", QRect(584, 11, 90, 28));
  draw_->setEnabled(false);
  Label(this, "打印比例", QRect(684, 16, 56, 20));
  scale_ = Placed(new QSpinBox(this), QRect(742, 13, 70, 24));
  scale_->setRange(0, 500);
  scale_->setSingleStep(10);
  scale_->setValue(150);
  print_ = Button(this, "打印质控图", QRect(822, 11, 100, 28));
  print_->setEnabled(false);
  export_ = Button(this, "导出Excel", QRect(932, 11, 100, 28));
  chart_ = Placed(new QLabel(this), QRect(10, 50, kQcPictureWidth, kQcPictureHeight));
  Label(this, "质控规则", QRect(901, 50, 184, 20));
  rules_ = Placed(new QLabel(this), QRect(901, 72, 184, kQcPictureHeight - 22));
  rules_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  rules_->setWordWrap(true);
  clearChart();

  connect(item_, &QComboBox::activated, this, &TZK::itemChosen);
  connect(month_, &QComboBox::activated, this, &TZK::monthChosen);
  connect(lot_, &QComboBox::activated, this, &TZK::lotChosen);
  connect(draw_, &QPushButton::clicked, this, &TZK::drawChart);
  connect(export_, &QPushButton::clicked, this, &TZK::exportData);
  OfferPrinting(print_, [this] { return chartPages(); }, prompter_, "质控图.pdf");
  for (QPushButton* button : findChildren<QPushButton*>()) button->setAutoDefault(false);
}

void TZK::clearChart() {
  QPixmap blank(kQcPictureWidth, kQcPictureHeight);
  blank.fill(Qt::white);
  chart_->setPixmap(blank);
}

void TZK::itemChosen() {
  if (item_->currentText() == kItemPrompt) return;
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
}

void TZK::drawChart() {
  drawn_ = browser_.draw(target_->text(), sd_->text(), scale_->value());
  if (!drawn_) return;
  QImage image(kQcPictureWidth, kQcPictureHeight, QImage::Format_RGB32);
  {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    PainterCanvas canvas(painter);
    DrawQcPicture(canvas, *drawn_);
  }
  chart_->setPixmap(QPixmap::fromImage(image));
  rules_->setText(QcRuleLines(*drawn_).join("\n"));
  print_->setEnabled(true);
}

PageSource TZK::chartPages() const {
  if (!drawn_ || !browser_.mayPrint()) return {};
  return QcChartPages({*drawn_, browser_.heading(settings_.unitName(), target_->text(), sd_->text()), scale_->value()});
}

void TZK::exportData() { ExportToSpreadsheet(this, browser_.exportTable(), prompter_, "质控数据.xlsx", opener_); }

}  // namespace tubalyx::ui
