#include "ui/VerdictPanel.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "base/Prompter.h"
#include "kinetics/NumberText.h"
#include "log/TextLog.h"
#include "product/ProductAnalysis.h"

namespace tubalyx::ui {

namespace {

QColor VerdictColour(Verdict verdict) {
  switch (verdict) {
    case Verdict::Pass: return QColor(0, 128, 0);
    case Verdict::Fail: return QColor(192, 0, 0);
    case Verdict::Undecided: break;
  }
  return QColor(160, 100, 0);
}

}  // namespace

VerdictPanel::VerdictPanel(const ProductAnalysis& analysis, const DataPaths& paths, Prompter& prompter, QWidget* parent)
    : QWidget(parent), analysis_(analysis), paths_(paths), prompter_(prompter), choice_(LoadCriteriaChoice(paths_)) {
  sets_ = new QComboBox;
  for (const RunCriteria& set : choice_.sets) sets_->addItem(set.name, set.id);
  sets_->setCurrentIndex(std::max(0, sets_->findData(choice_.chosenId)));
  sets_->setEnabled(false);
  connect(sets_, &QComboBox::activated, this, &VerdictPanel::chooseSet);
  limit_ = new QLineEdit;
  limit_->setPlaceholderText(QStringLiteral("未给出"));
  limit_->setToolTip(QStringLiteral("产品的内毒素限值，单位同样品结果（EU/mL、EU/mg ...），用于最大有效稀释倍数"));
  limit_->setMaximumWidth(120);
  connect(limit_, &QLineEdit::editingFinished, this, &VerdictPanel::refresh);
  overall_ = new QLabel;
  QFont big = overall_->font();
  big.setPointSize(big.pointSize() + 4);
  big.setBold(true);
  overall_->setFont(big);
  table_ = new QTableWidget(0, 5);
  table_->setHorizontalHeaderLabels({"判定项目", "实测值", "限值", "结论", "说明"});
  table_->verticalHeader()->hide();
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  const int widths[] = {260, 150, 300, 80};
  for (int c = 0; c < 4; ++c) table_->setColumnWidth(c, widths[c]);
  table_->horizontalHeader()->setStretchLastSection(true);

  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel(QStringLiteral("判定标准:")));
  top->addWidget(sets_);
  top->addSpacing(20);
  top->addWidget(new QLabel(QStringLiteral("内毒素限值:")));
  top->addWidget(limit_);
  top->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(overall_);
  layout->addWidget(table_);
}

void VerdictPanel::allowChoice(SiteSettings* settings) {
  settings_ = settings;
  sets_->setEnabled(settings != nullptr);
}

RunCriteria VerdictPanel::criteria() const {
  RunCriteria criteria = choice_.chosen();
  const std::optional<double> limit = ParseDecimal(limit_->text());
  if (limit && *limit > 0) criteria.endotoxinLimit = *limit;
  return criteria;
}

RunVerdicts VerdictPanel::verdicts() const { return JudgeRun(analysis_, criteria()); }

void VerdictPanel::refresh() {
  if (!choice_.problem.isEmpty() && !problemTold_) {
    problemTold_ = true;
    prompter_.warning(choice_.problem);
  }
  const RunVerdicts v = verdicts();
  overall_->setText(analysis_.hasRun() ? "总体结论：" + VerdictText(v.overall) + "（" + v.overallReason + "）" : QString());
  QPalette palette = overall_->palette();
  palette.setColor(QPalette::WindowText, VerdictColour(v.overall));
  overall_->setPalette(palette);
  table_->setRowCount(int(v.items.size()));
  for (int r = 0; r < int(v.items.size()); ++r) {
    const CriterionVerdict& item = v.items[size_t(r)];
    const QString cells[] = {item.criterion, item.measured, item.limit, VerdictText(item.verdict), item.reason};
    for (int c = 0; c < 5; ++c) {
      auto* cell = new QTableWidgetItem(cells[c]);
      if (c == 3) cell->setForeground(VerdictColour(item.verdict));
      table_->setItem(r, c, cell);
    }
  }
}

void VerdictPanel::chooseSet(int index) {
  const QString id = sets_->itemData(index).toString();
  QString error;
  if (!settings_ || !ChooseCriteriaSet(*settings_, paths_.settingsFile(), id, &error)) {
    AppendErrorLine("VerdictPanel: " + error);
    prompter_.error("判定标准无法保存：" + error);
    sets_->setCurrentIndex(std::max(0, sets_->findData(choice_.chosenId)));
    return;
  }
  choice_.chosenId = id;
  refresh();
}

}  // namespace tubalyx::ui
