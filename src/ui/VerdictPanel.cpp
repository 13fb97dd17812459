#include "ui/VerdictPanel.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "base/Prompter.h"
#include "base/SiteSettings.h"
#include "clinical/SiteSettingsFile.h"
#include "kinetics/NumberText.h"
#include "log/OperationLog.h"
#include "log/TextLog.h"
#include "product/CriteriaFile.h"
#include "product/ProductAnalysis.h"

namespace tubalyx::ui {

namespace {

// The set named in the site settings file.
QString ChosenSetId(const DataPaths& paths) {
  SiteSettings settings;
  ReadSiteSettings(settings, paths.settingsFile());
  return settings.criteriaSetId();
}

// Names `id` in the program's site settings and rewrites their file, so a later write of the
// settings keeps the choice. False with *error (and the settings unchanged) on failure.
bool ChooseCriteriaSet(SiteSettings& settings, const QString& path, const QString& id, QString* error) {
  SiteSettings changed = settings;
  changed.criteriaSetId() = id;
  if (!WriteSiteSettings(changed, path, error)) return false;
  settings = changed;
  return true;
}

QColor VerdictColour(Verdict verdict) {
  switch (verdict) {
    case Verdict::Pass: return QColor(0, 128, 0);
    case Verdict::Fail: return QColor(192, 0, 0);
    case Verdict::Undecided: break;
  }
  return QColor(160, 100, 0);
}

// The laboratory limits an administrator edits, in the order of the editor's boxes.
struct LabField {
  const char* caption;
  double RunCriteria::*real;
  int RunCriteria::*whole;
};
const LabField kLabFields[] = {
    {"|r| ≥", &RunCriteria::minAbsR, nullptr},
    {"浓度数 ≥", nullptr, &RunCriteria::minLevels},
    {"平行管 ≥", nullptr, &RunCriteria::minReplicates},
    {"验证平行管 ≥", nullptr, &RunCriteria::validationReplicates},
    {"回收率 % ≥", &RunCriteria::recoveryLow, nullptr},
    {"回收率 % ≤", &RunCriteria::recoveryHigh, nullptr},
    {"CV % ≤", &RunCriteria::maxCvPercent, nullptr},
};

QString LabFieldText(const RunCriteria& set, const LabField& f) {
  return f.real ? FormatGeneral(set.*f.real) : QString::number(set.*f.whole);
}

// "修改实验室判定标准：|r| ≥ 0.98 → 0.99；CV % ≤ 10 → 7.5" (empty when nothing changed).
QString LaboratoryChangeText(const RunCriteria& before, const RunCriteria& after) {
  QStringList changes;
  for (const LabField& f : kLabFields)
    if (LabFieldText(before, f) != LabFieldText(after, f))
      changes << QString::fromUtf8(f.caption) + " " + LabFieldText(before, f) + " → " + LabFieldText(after, f);
  return changes.isEmpty() ? QString() : "修改实验室判定标准：" + changes.join("；");
}

}  // namespace

VerdictPanel::VerdictPanel(const ProductAnalysis& analysis, const DataPaths& paths, Prompter& prompter, QWidget* parent)
    : QWidget(parent),
      analysis_(analysis),
      paths_(paths),
      prompter_(prompter),
      choice_(LoadCriteriaChoice(paths_, ChosenSetId(paths_))) {
  sets_ = new QComboBox;
  for (const RunCriteria& set : choice_.sets) sets_->addItem(set.name, set.id);
  sets_->setCurrentIndex(std::max(0, sets_->findData(choice_.chosenId)));
  sets_->setEnabled(false);
  connect(sets_, &QComboBox::activated, this, &VerdictPanel::chooseSet);
  applied_ = new QLabel;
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
  top->addWidget(applied_);
  top->addSpacing(20);
  top->addWidget(new QLabel(QStringLiteral("内毒素限值:")));
  top->addWidget(limit_);
  top->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(buildLaboratoryEditor());
  layout->addWidget(overall_);
  layout->addWidget(table_);
}

QWidget* VerdictPanel::buildLaboratoryEditor() {
  labEditor_ = new QWidget;
  auto* row = new QHBoxLayout(labEditor_);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(new QLabel(QStringLiteral("实验室标准:")));
  for (size_t i = 0; i < labBoxes_.size(); ++i) {
    row->addWidget(new QLabel(QString::fromUtf8(kLabFields[i].caption)));
    labBoxes_[i] = new QLineEdit;
    labBoxes_[i]->setMaximumWidth(60);
    row->addWidget(labBoxes_[i]);
  }
  labSave_ = new QPushButton(QStringLiteral("保存"));
  connect(labSave_, &QPushButton::clicked, this, &VerdictPanel::saveLaboratorySet);
  row->addWidget(labSave_);
  row->addStretch();
  labEditor_->setVisible(false);
  return labEditor_;
}

void VerdictPanel::allowChoice(SiteSettings* settings, const QString& administrator) {
  settings_ = settings;
  administrator_ = administrator;
  sets_->setEnabled(settings != nullptr);
  showLaboratorySet();
}

// Only an administrator with the laboratory set in force sees its limits to edit.
void VerdictPanel::showLaboratorySet() {
  const RunCriteria lab = ChosenCriteria(choice_.sets, kLaboratorySetId);
  for (size_t i = 0; i < labBoxes_.size(); ++i) {
    const LabField& f = kLabFields[i];
    labBoxes_[i]->setText(LabFieldText(lab, f));
  }
  labEditor_->setVisible(settings_ && choice_.chosenId == kLaboratorySetId);
}

void VerdictPanel::saveLaboratorySet() {
  RunCriteria lab = ChosenCriteria(choice_.sets, kLaboratorySetId);
  for (size_t i = 0; i < labBoxes_.size(); ++i) {
    const LabField& f = kLabFields[i];
    const std::optional<double> v = ParseDecimal(labBoxes_[i]->text());
    if (!v) {
      prompter_.error("实验室标准 “" + QString::fromUtf8(f.caption) + "” 不是数字：" + labBoxes_[i]->text());
      return;
    }
    if (f.real)
      lab.*f.real = *v;
    else
      lab.*f.whole = std::floor(*v) == *v && std::fabs(*v) <= 1e6 ? int(*v) : -1;  // -1 is refused on saving
  }
  QString error;
  if (!SaveLaboratoryCriteria(CriteriaFilePath(paths_), lab, &error)) {
    prompter_.error("实验室标准无法保存：" + error);
    return;
  }
  const RunCriteria before = ChosenCriteria(choice_.sets, kLaboratorySetId);
  choice_ = LoadCriteriaChoice(paths_, choice_.chosenId);
  if (const QString change = LaboratoryChangeText(before, ChosenCriteria(choice_.sets, kLaboratorySetId));
      !change.isEmpty())
    AddLogEntry(administrator_, change);
  showLaboratorySet();
  refresh();
}

RunCriteria VerdictPanel::criteria() const {
  RunCriteria criteria = CriteriaForItem(choice_.chosen(), analysis_.analysedItem());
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
  applied_->setText(v.criteriaName == choice_.chosen().name ? QString() : "本项目适用：" + v.criteriaName);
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
  if (id != choice_.chosenId)
    AddLogEntry(administrator_, "选择判定标准：" + choice_.chosen().name + " → " + ChosenCriteria(choice_.sets, id).name);
  choice_.chosenId = id;
  showLaboratorySet();
  refresh();
}

}  // namespace tubalyx::ui
