/*
 * Builds the panel's widgets and keeps them in step with the analysis. refresh first shows any
 * problem SiteCriteria has noted, then rebuilds the per-sample limit rows, then the verdict table.
 * A typed limit or a chosen unit is stored in sampleLimits_ and redraws only the verdicts, so the
 * limit table is not rebuilt under the user's edit. Choosing a set or saving the laboratory set
 * goes through SiteCriteria; on success the laboratory editor is refilled and everything
 * refreshed, and a refused choice puts the combo back on the set in force. Every showVerdicts ends
 * by emitting judged.
 */
#include "ui/VerdictPanel.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "base/Prompter.h"
#include "product/ProductAnalysis.h"
#include "product/SampleCompliance.h"

namespace tubalyx::ui {

namespace {

// Pass is green and fail is red; Undecided breaks out of the switch to the amber return, as would
// any value the switch does not list.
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
    : QWidget(parent), analysis_(analysis), prompter_(prompter), criteria_(paths, prompter) {
  sets_ = new QComboBox;
  for (const RunCriteria& set : criteria_.choice().sets) sets_->addItem(set.name, set.id);
  // findData gives -1 when the chosen id is not among the sets, and std::max turns that into the
  // first entry.
  sets_->setCurrentIndex(std::max(0, sets_->findData(criteria_.choice().chosenId)));
  // Stays disabled until allowChoice finds that the user may change the criteria.
  sets_->setEnabled(false);
  // activated fires only on a user's choice, not on setCurrentIndex, so the resets here and in
  // chooseSet do not call chooseSet again.
  connect(sets_, &QComboBox::activated, this, &VerdictPanel::chooseSet);
  applied_ = new QLabel;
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
  // Only the first four columns get fixed widths; the fifth, the reason, takes the remaining width
  // through setStretchLastSection.
  for (int c = 0; c < 4; ++c) table_->setColumnWidth(c, widths[c]);
  table_->horizontalHeader()->setStretchLastSection(true);

  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel(QStringLiteral("判定标准:")));
  top->addWidget(sets_);
  top->addWidget(applied_);
  top->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(buildLaboratoryEditor());
  layout->addWidget(buildLimitTable());
  layout->addWidget(overall_);
  // Stretch factor 1 gives the verdict table all spare height; the rows above keep their own size.
  layout->addWidget(table_, 1);
}

QWidget* VerdictPanel::buildLimitTable() {
  auto* box = new QWidget;
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(0, 0, 0, 0);
  auto* caption = new QLabel(QStringLiteral("样品内毒素限值:"));
  caption->setAlignment(Qt::AlignTop);
  caption->setToolTip(QStringLiteral("每个样品的内毒素限值：用于其最大有效稀释倍数，并判断结果是否符合限值"));
  row->addWidget(caption, 0, Qt::AlignTop);
  limits_ = new QTableWidget(0, 4);
  limits_->setHorizontalHeaderLabels({"样品", "批号", "内毒素限值", "单位"});
  limits_->verticalHeader()->hide();
  const int widths[] = {220, 160, 110, 100};
  for (int c = 0; c < 4; ++c) limits_->setColumnWidth(c, widths[c]);
  limits_->setFixedSize(620, 130);
  // cellChanged also fires when code sets a cell, which is why showLimits and limitEdited block
  // the table's signals while they write.
  connect(limits_, &QTableWidget::cellChanged, this, &VerdictPanel::limitEdited);
  row->addWidget(limits_, 0, Qt::AlignTop);
  row->addStretch();
  box->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  return box;
}

// Null when the row has no widget in column 3 or that widget is not a combo box; showLimits relies
// on this to create a box only for a new row.
QComboBox* VerdictPanel::limitUnitBox(int row) const { return qobject_cast<QComboBox*>(limits_->cellWidget(row, 3)); }

void VerdictPanel::setSampleLimits(const SampleLimits& limits) {
  sampleLimits_ = limits;
  refresh();
}

// One row per sample of the open run, with the limit given for it.
void VerdictPanel::showLimits() {
  const QSignalBlocker quiet(limits_);
  // Without an open run the table is emptied to zero rows.
  const std::vector<LimitedSample> samples =
      analysis_.hasRun() ? SamplesForLimits(analysis_.grid()) : std::vector<LimitedSample>{};
  limits_->setRowCount(int(samples.size()));
  for (int r = 0; r < int(samples.size()); ++r) {
    const LimitedSample& sample = samples[size_t(r)];
    const std::optional<SampleLimit> limit = sampleLimits_.find(sample.name, sample.lot);
    // The limit cell stays empty when no limit is stored for that name and lot.
    const QString cells[] = {sample.name, sample.lot, limit ? LimitValueText(limit->value) : QString()};
    for (int c = 0; c < 3; ++c) {
      auto* cell = new QTableWidgetItem(cells[c]);
      // Name and lot are read-only because limitEdited and unitChosen read them back as the key of
      // the stored limit.
      if (c < 2) cell->setFlags(cell->flags() & ~Qt::ItemIsEditable);
      limits_->setItem(r, c, cell);
    }
    // A row keeps its choice box from one refresh to the next: a replaced box lingers on
    // screen until the event loop deletes it.
    QComboBox* unit = limitUnitBox(r);
    if (!unit) {
      unit = new QComboBox;
      unit->addItems(LimitUnitTexts());
      // The row index is captured by value when the box is made; since the box is reused, it stays
      // on that row.
      connect(unit, &QComboBox::activated, this, [this, r] { unitChosen(r); });
      limits_->setCellWidget(r, 3, unit);
    }
    // The unit enum is used directly as the box index here, and the index is cast back to the enum
    // in limitEdited and unitChosen, so LimitUnitTexts and LimitUnit must list the units in the
    // same order.
    unit->setCurrentIndex(int(limit ? limit->unit : LimitUnit::PerMl));
  }
}

// A typed limit: a positive number gives it, an empty cell takes it away; anything else is
// refused and the cell shows the limit in force again.
void VerdictPanel::limitEdited(int row, int column) {
  // Only the limit column can be edited by the user; changes in other columns are ignored.
  if (column != 2) return;
  const QString name = limits_->item(row, 0)->text();
  const QString lot = limits_->item(row, 1)->text();
  const QString typed = limits_->item(row, 2)->text().trimmed();
  const std::optional<double> value = TypedLimitValue(typed);
  if (!value) {
    prompter_.error("内毒素限值应为正数：" + typed);
    const std::optional<SampleLimit> kept = sampleLimits_.find(name, lot);
    // Blocked so that putting the old text back does not call limitEdited again.
    const QSignalBlocker quiet(limits_);
    limits_->item(row, 2)->setText(kept ? LimitValueText(kept->value) : QString());
    return;
  }
  // The unit comes from the row's box; std::max turns -1, a box with no current item, into the
  // first unit. Only the verdicts are redrawn, not the limit table being edited.
  sampleLimits_.set({name, lot, *value, LimitUnit(std::max(0, limitUnitBox(row)->currentIndex()))});
  showVerdicts();
}

void VerdictPanel::unitChosen(int row) {
  const QString name = limits_->item(row, 0)->text();
  const QString lot = limits_->item(row, 1)->text();
  std::optional<SampleLimit> limit = sampleLimits_.find(name, lot);
  if (!limit) return;  // the unit goes with the value once one is typed
  limit->unit = LimitUnit(std::max(0, limitUnitBox(row)->currentIndex()));
  sampleLimits_.set(*limit);
  showVerdicts();
}

QWidget* VerdictPanel::buildLaboratoryEditor() {
  labEditor_ = new QWidget;
  auto* row = new QHBoxLayout(labEditor_);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(new QLabel(QStringLiteral("实验室标准:")));
  const QStringList captions = LaboratoryFieldCaptions();
  // One caption and one box per laboratory field; captions.value gives an empty caption past the
  // end of the list.
  for (size_t i = 0; i < labBoxes_.size(); ++i) {
    row->addWidget(new QLabel(captions.value(int(i))));
    labBoxes_[i] = new QLineEdit;
    labBoxes_[i]->setMaximumWidth(60);
    row->addWidget(labBoxes_[i]);
  }
  labSave_ = new QPushButton(QStringLiteral("保存"));
  connect(labSave_, &QPushButton::clicked, this, &VerdictPanel::saveLaboratorySet);
  row->addWidget(labSave_);
  row->addStretch();
  // Hidden until showLaboratorySet finds that the user may edit the laboratory set.
  labEditor_->setVisible(false);
  return labEditor_;
}

void VerdictPanel::allowChoice(SiteSettings* settings, const QString& administrator, Database* db) {
  // A non-administrator passes null settings and database, and mayChange then decides whether the
  // combo is enabled.
  criteria_.allowChanges(settings, db, administrator);
  sets_->setEnabled(criteria_.mayChange());
  showLaboratorySet();
}

// Only an administrator with the laboratory set in force sees its limits to edit.
void VerdictPanel::showLaboratorySet() {
  // The boxes always show the laboratory set's values, whichever set is currently chosen.
  const QStringList texts = LaboratoryFieldTexts(ChosenCriteria(criteria_.choice().sets, kLaboratorySetId));
  for (size_t i = 0; i < labBoxes_.size(); ++i) labBoxes_[i]->setText(texts.value(int(i)));
  labEditor_->setVisible(criteria_.mayEditLaboratory());
}

void VerdictPanel::saveLaboratorySet() {
  QStringList typed;
  for (const QLineEdit* box : labBoxes_) typed << box->text();
  // When saving fails nothing is redrawn, so the boxes keep what the user typed.
  if (!criteria_.saveLaboratory(typed)) return;
  showLaboratorySet();
  refresh();
}

RunCriteria VerdictPanel::criteria() const {
  // CriteriaForItem may give another set for the analysed item, such as a lipopolysaccharide or
  // glucan run's own; the user's sample limits are then laid over it.
  RunCriteria criteria = CriteriaForItem(criteria_.choice().chosen(), analysis_.analysedItem());
  criteria.sampleLimits = sampleLimits_;
  return criteria;
}

RunVerdicts VerdictPanel::verdicts() const { return JudgeRun(analysis_, criteria()); }

void VerdictPanel::refresh() {
  if (const QString problem = criteria_.takeProblem(); !problem.isEmpty()) prompter_.warning(problem);
  showLimits();
  showVerdicts();
}

void VerdictPanel::showVerdicts() {
  const RunVerdicts v = verdicts();
  // Empty when the run is judged by the chosen set; otherwise names the set actually applied. The
  // two are compared by name.
  applied_->setText(v.criteriaName == criteria_.choice().chosen().name ? QString() : "本项目适用：" + v.criteriaName);
  // With no run the overall line is empty, though its colour is still set.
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
      // Only the verdict column is coloured, in the same colours as the overall line.
      if (c == 3) cell->setForeground(VerdictColour(item.verdict));
      table_->setItem(r, c, cell);
    }
  }
  emit judged();
}

void VerdictPanel::chooseSet(int index) {
  // A refused choice puts the combo back on the set in force, again falling back to the first
  // entry if that id is not listed.
  if (!criteria_.choose(sets_->itemData(index).toString())) {
    sets_->setCurrentIndex(std::max(0, sets_->findData(criteria_.choice().chosenId)));
    return;
  }
  showLaboratorySet();
  refresh();
}

}  // namespace tubalyx::ui
