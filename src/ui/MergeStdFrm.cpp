/*
 * Builds the curve merging dialog, passes each button press to CurveMerge, and then mirrors the
 * merge's state into the widgets. The table has kMergeRows rows and ten fixed columns, followed by
 * a concentration and onset column pair for each of kMergeLevels levels. Loading fills rows from
 * the standard folder, the check boxes tick rows, 合成 merges the ticked rows and shows the
 * equation, and 合成曲线存储 saves into the same folder. After every step, applyStates asks CurveMerge
 * which buttons and check boxes are allowed.
 */
#include "ui/MergeStdFrm.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tubalyx::ui {

TMergeStdFrm::TMergeStdFrm(const DataPaths& paths, Prompter& prompter, FileAudit audit, QWidget* parent)
    : QDialog(parent), paths_(paths), merge_(prompter, std::move(audit)) {
  setWindowTitle(QStringLiteral("标准曲线合成"));
  QStringList headers = {"编号", "检测时间", "检验员", "鲎试剂批号", "  灵敏度", "内毒素批号", "BET水批号",
                         "      回归方程", "  相关系数", "预设限值"};
  QList<int> widths = {30, 140, 80, 80, 80, 80, 80, 240, 80, 80};
  // Two columns are added per level. For example, with 3 levels the table would have 10 + 6 = 16
  // columns.
  for (int level = 1; level <= kMergeLevels; ++level) {
    headers << "  浓度S" + QString::number(level) << "    达限时间";
    widths << 70 << 120;
  }
  table_ = new QTableWidget(kMergeRows, int(headers.size()));
  table_->setHorizontalHeaderLabels(headers);
  table_->verticalHeader()->hide();
  table_->verticalHeader()->setDefaultSectionSize(20);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  for (int c = 0; c < widths.size(); ++c) table_->setColumnWidth(c, widths[c]);
  // Column 0 holds fixed 1-based row numbers. showRows writes loaded data from column 1 onward.
  for (int r = 0; r < kMergeRows; ++r) table_->setItem(r, 0, new QTableWidgetItem(QString::number(r + 1)));

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(table_);
  auto* choices = new QHBoxLayout;
  choose_ = new QPushButton(QStringLiteral("选择"));
  choices->addWidget(choose_);
  // Each check box is labelled with its 1-based row number and sits at the same 0-based index as
  // its table row.
  for (int r = 0; r < kMergeRows; ++r) {
    checks_[size_t(r)] = new QCheckBox(QString::number(r + 1));
    choices->addWidget(checks_[size_t(r)]);
  }
  mergeButton_ = new QPushButton(QStringLiteral("合成"));
  choices->addWidget(mergeButton_);
  layout->addLayout(choices);
  auto* result = new QHBoxLayout;
  equation_ = new QLineEdit;
  correlation_ = new QLineEdit;
  equation_->setReadOnly(true);
  correlation_->setReadOnly(true);
  result->addWidget(new QLabel(QStringLiteral("回归方程")));
  result->addWidget(new QLabel(QStringLiteral("LgTg=")));
  result->addWidget(equation_, 3);
  result->addWidget(new QLabel(QStringLiteral("相关系数R=")));
  result->addWidget(correlation_, 1);
  layout->addLayout(result);
  auto* buttons = new QHBoxLayout;
  load_ = new QPushButton(QStringLiteral("提取标准曲线"));
  save_ = new QPushButton(QStringLiteral("合成曲线存储"));
  auto* back = new QPushButton(QStringLiteral("返  回"));
  for (QPushButton* b : {load_, save_, back}) buttons->addWidget(b);
  layout->addLayout(buttons);

  connect(load_, &QPushButton::clicked, this, [this] {
    merge_.loadCurve(paths_.standardFolder());
    showRows();
  });
  connect(choose_, &QPushButton::clicked, this, [this] {
    merge_.choose();
    applyStates();
  });
  connect(mergeButton_, &QPushButton::clicked, this, [this] {
    // The ticked indices are 0-based row positions in the order of the rows.
    QList<int> ticked;
    for (int r = 0; r < kMergeRows; ++r)
      if (checks_[size_t(r)]->isChecked()) ticked << r;
    merge_.merge(ticked);
    // The box's caption already reads "LgTg=".
    equation_->setText(merge_.equationText().mid(5));
    correlation_->setText(merge_.correlationText());
    applyStates();
  });
  connect(save_, &QPushButton::clicked, this, [this] {
    merge_.save(paths_.standardFolder());
    applyStates();
  });
  connect(back, &QPushButton::clicked, this, &QDialog::close);
  applyStates();
  resize(692, 473);
}

void TMergeStdFrm::showRows() {
  // Only loaded rows are overwritten; rows past rows().size() keep their earlier cells. The cells
  // line up with the headers only when head holds six entries (检测时间 to BET水批号), followed by
  // equation, correlation, threshold and then each level's concentration and comma-joined onsets.
  for (int r = 0; r < merge_.rows().size(); ++r) {
    const MergeCurveRow& row = merge_.rows()[r];
    QStringList cells = row.head;
    cells << row.equation << row.correlation << row.threshold;
    for (const MergeLevel& level : row.levels) cells << level.concentration << level.onsets.join(',');
    for (int c = 0; c < cells.size(); ++c) table_->setItem(r, c + 1, new QTableWidgetItem(cells[c]));
  }
  applyStates();
}

void TMergeStdFrm::applyStates() {
  load_->setEnabled(merge_.canLoad());
  choose_->setEnabled(merge_.canChoose());
  mergeButton_->setEnabled(merge_.canMerge());
  save_->setEnabled(merge_.canSave());
  for (int r = 0; r < kMergeRows; ++r) {
    // A box is usable only when the merge allows ticking and its row is loaded. When ticking is
    // not allowed, all boxes are unticked, so old ticks cannot reach the next merge.
    checks_[size_t(r)]->setEnabled(merge_.checksEnabled() && r < merge_.rows().size());
    if (!merge_.checksEnabled()) checks_[size_t(r)]->setChecked(false);
  }
}

}  // namespace tubalyx::ui
