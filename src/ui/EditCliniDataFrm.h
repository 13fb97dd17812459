/*
 * A modal dialog that edits the particulars of one clinical result through a RecordEdit engine,
 * which it owns by value, so the engine lives exactly as long as the window. readFields gathers
 * the controls into one EditorFields value. engine() and okButton() hand callers the engine and
 * the OK button, so code outside the window can reach both directly.
 */
#pragma once
// The record editor "编辑临床检查数据": corrects the particulars of the analysis window's current
// result. The rules live in the RecordEdit engine; this window binds it to controls.
#include <QDialog>

#include "clinical/RecordEdit.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace tubalyx::ui {

class TEditCliniDataFrm : public QDialog {
  Q_OBJECT
 public:
  TEditCliniDataFrm(Database& db, const DataPaths& paths, SiteSettings& settings, Prompter& prompter,
                    ClinicalAnalysis& analysis, QWidget* parent = nullptr);

  RecordEdit& engine() { return engine_; }
  QPushButton* okButton() const { return ok_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void buildControls();
  void showFields();
  EditorFields readFields() const;
  void itemChosen();
  void save();

  // Held by value, not by pointer: it is built in the constructor's initializer list and destroyed
  // with the dialog.
  RecordEdit engine_;
  bool activated_ = false;

  QLineEdit* name_ = nullptr;
  QComboBox* sex_ = nullptr;
  QLineEdit* age_ = nullptr;
  QLineEdit* caseNumber_ = nullptr;
  QLineEdit* department_ = nullptr;
  QLineEdit* inpatient_ = nullptr;
  QLineEdit* bed_ = nullptr;
  QLineEdit* sampleNumber_ = nullptr;
  QLineEdit* dilution_ = nullptr;
  QComboBox* sampleKind_ = nullptr;
  QComboBox* item_ = nullptr;
  QComboBox* lot_ = nullptr;
  QLineEdit* validity_ = nullptr;
  QLineEdit* qcPotency_ = nullptr;
  QLabel* unit_ = nullptr;
  QLineEdit* operator_ = nullptr;
  QComboBox* doctor_ = nullptr;
  QSpinBox* tube_ = nullptr;
  QLineEdit* sequence_ = nullptr;
  QLineEdit* testTime_ = nullptr;
  QLineEdit* instrument_ = nullptr;
  QComboBox* lis_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
};

}  // namespace tubalyx::ui
