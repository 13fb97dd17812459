#pragma once
// The "有效性" panel of the product analysis window: the verdicts of the open run under the
// criteria set in force, with the endotoxin limit the user gives per sample (for its maximum
// valid dilution and its compliance). The verdicts are worked out again from the analysis at
// every refresh; the panel keeps only what the user typed. The criteria in force and an
// administrator's changes to them are app/SiteCriteria's.
#include <QWidget>
#include <array>

#include "app/SiteCriteria.h"
#include "base/DataPaths.h"
#include "product/JudgeRun.h"
#include "product/SampleLimit.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace tubalyx {
class Database;
class Prompter;
struct SiteSettings;
class ProductAnalysis;
}  // namespace tubalyx

namespace tubalyx::ui {

class VerdictPanel : public QWidget {
  Q_OBJECT
 public:
  VerdictPanel(const ProductAnalysis& analysis, const DataPaths& paths, Prompter& prompter, QWidget* parent = nullptr);

  // After every analysis of the window (open, re-analysis, exclusion toggle, curve load).
  void refresh();
  // The limits of the run just opened (those stored with its results, or none).
  void setSampleLimits(const SampleLimits& limits);
  const SampleLimits& sampleLimits() const { return sampleLimits_; }
  // Only an administrator may choose another criteria set or change the laboratory's set:
  // the program's site settings and the results database (which records every change with its
  // reason) are given for an administrator, nullptr otherwise. Every change is also written to
  // the operation log under `administrator`.
  void allowChoice(SiteSettings* settings, const QString& administrator = {}, Database* db = nullptr);
  RunVerdicts verdicts() const;
  RunCriteria criteria() const;

  QTableWidget* table() const { return table_; }
  QLabel* overallLabel() const { return overall_; }
  // One row per sample of the run: 样品, 批号, 内毒素限值 (typed), 单位 (a choice in the cell).
  QTableWidget* limitTable() const { return limits_; }
  QComboBox* limitUnitBox(int row) const;
  QComboBox* setChoice() const { return sets_; }
  // The set the open run is judged by (a lipopolysaccharide or glucan run has its own).
  QLabel* appliedSetLabel() const { return applied_; }
  QWidget* laboratoryEditor() const { return labEditor_; }
  QLineEdit* laboratoryBox(int field) const { return labBoxes_[size_t(field)]; }
  QPushButton* laboratorySaveButton() const { return labSave_; }

 signals:
  // After the verdicts were worked out again (analysis, criteria or a limit changed).
  void judged();

 private:
  QWidget* buildLaboratoryEditor();
  QWidget* buildLimitTable();
  void showLimits();
  void showVerdicts();
  void limitEdited(int row, int column);
  void unitChosen(int row);
  void chooseSet(int index);
  void showLaboratorySet();
  void saveLaboratorySet();

  const ProductAnalysis& analysis_;
  Prompter& prompter_;
  SiteCriteria criteria_;

  QComboBox* sets_ = nullptr;
  QLabel* applied_ = nullptr;
  SampleLimits sampleLimits_;
  QTableWidget* limits_ = nullptr;
  QLabel* overall_ = nullptr;
  QTableWidget* table_ = nullptr;
  QWidget* labEditor_ = nullptr;
  std::array<QLineEdit*, 7> labBoxes_{};
  QPushButton* labSave_ = nullptr;
};

}  // namespace tubalyx::ui
