#pragma once
// The curve merging window "标准曲线合成": the table of up to ten loaded curve files, the
// check boxes that choose which to merge, the merged equation and its storage. The rules live
// in CurveMerge; this window binds them. A saved merge is recorded in the audit trail of `audit`.
#include <QDialog>
#include <array>

#include "base/DataPaths.h"
#include "curves/CurveMerge.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace tubalyx {
class Prompter;
}

namespace tubalyx::ui {

class TMergeStdFrm : public QDialog {
 public:
  TMergeStdFrm(const DataPaths& paths, Prompter& prompter, FileAudit audit, QWidget* parent = nullptr);

  const CurveMerge& merge() const { return merge_; }
  QTableWidget* table() const { return table_; }
  QCheckBox* check(int row) const { return checks_[size_t(row)]; }
  QPushButton* loadButton() const { return load_; }
  QPushButton* chooseButton() const { return choose_; }
  QPushButton* mergeButton() const { return mergeButton_; }
  QPushButton* saveButton() const { return save_; }
  QLineEdit* equationBox() const { return equation_; }
  QLineEdit* correlationBox() const { return correlation_; }

 private:
  void showRows();
  void applyStates();

  DataPaths paths_;
  CurveMerge merge_;
  QTableWidget* table_ = nullptr;
  std::array<QCheckBox*, kMergeRows> checks_{};
  QPushButton *load_ = nullptr, *choose_ = nullptr, *mergeButton_ = nullptr, *save_ = nullptr;
  QLineEdit *equation_ = nullptr, *correlation_ = nullptr;
};

}  // namespace tubalyx::ui
