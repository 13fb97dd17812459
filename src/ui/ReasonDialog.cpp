/*
 * Builds the reason dialog over a shared ChangeReasons list. Picking a common reason copies it
 * into the edit box. Keep and drop change the stored list and then refill the view. Accept closes
 * the dialog only when the trimmed text passes IsUsableReason; otherwise it shows a red message
 * under the edit box.
 */
#include "ui/ReasonDialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace tubalyx::ui {

ReasonDialog::ReasonDialog(const QString& change, ChangeReasons& reasons, QWidget* parent)
    : QDialog(parent), reasons_(reasons) {
  setWindowTitle(QStringLiteral("修改原因"));
  setObjectName("ReasonDialog");
  change_ = new QLabel(change, this);
  change_->setWordWrap(true);
  common_ = new QListWidget(this);
  common_->setObjectName("commonReasons");
  typed_ = new QLineEdit(this);
  typed_->setObjectName("reasonEdit");
  typed_->setMaxLength(200);
  problem_ = new QLabel(this);
  problem_->setObjectName("reasonProblem");
  problem_->setStyleSheet("color: #c00000");
  keep_ = new QPushButton(QStringLiteral("加入常用原因"), this);
  keep_->setObjectName("keepReason");
  drop_ = new QPushButton(QStringLiteral("删除常用原因"), this);
  drop_->setObjectName("dropReason");
  auto* buttons = new QDialogButtonBox(this);
  buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole)->setObjectName("reasonOk");
  buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole)->setObjectName("reasonCancel");

  auto* listButtons = new QHBoxLayout;
  listButtons->addWidget(keep_);
  listButtons->addWidget(drop_);
  listButtons->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(change_);
  layout->addWidget(new QLabel(QStringLiteral("常用原因："), this));
  layout->addWidget(common_);
  layout->addLayout(listButtons);
  layout->addWidget(new QLabel(QStringLiteral("原因："), this));
  layout->addWidget(typed_);
  layout->addWidget(problem_);
  layout->addWidget(buttons);
  resize(460, 380);

  // Picking a list entry overwrites whatever was typed.
  connect(common_, &QListWidget::currentTextChanged, typed_, &QLineEdit::setText);
  connect(keep_, &QPushButton::clicked, this, [this] { keepTyped(); });
  connect(drop_, &QPushButton::clicked, this, [this] { dropChosen(); });
  connect(buttons, &QDialogButtonBox::accepted, this, &ReasonDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &ReasonDialog::reject);
  fillList();
  typed_->setFocus();
}

// Trimmed, so a box holding only spaces counts as empty here and in accept and keepTyped.
QString ReasonDialog::reason() const { return typed_->text().trimmed(); }

// The 确定 button lands here through the button box; a refused reason keeps the dialog open and puts
// focus back on the edit box.
void ReasonDialog::accept() {
  if (!IsUsableReason(reason())) {
    problem_->setText(QStringLiteral("请选择或填写修改原因！"));
    typed_->setFocus();
    return;
  }
  QDialog::accept();
}

void ReasonDialog::fillList() {
  // Signals are blocked so clearing the list does not emit currentTextChanged and wipe the typed
  // text.
  common_->blockSignals(true);
  common_->clear();
  common_->addItems(reasons_.list());
  common_->blockSignals(false);
}

void ReasonDialog::keepTyped() {
  if (!IsUsableReason(reason())) {
    problem_->setText(QStringLiteral("请先填写要加入的原因！"));
    return;
  }
  // A refused add is an error only if the reason is not already listed; adding a listed reason
  // again just clears the message.
  if (!reasons_.add(reason()) && !reasons_.list().contains(reason()))
    problem_->setText(QStringLiteral("常用原因未能保存！"));
  else
    problem_->clear();
  fillList();
}

void ReasonDialog::dropChosen() {
  // Null when no entry is selected, which includes an empty list.
  const QListWidgetItem* chosen = common_->currentItem();
  if (chosen == nullptr) {
    problem_->setText(QStringLiteral("请先选择要删除的常用原因！"));
    return;
  }
  if (!reasons_.remove(chosen->text()))
    problem_->setText(QStringLiteral("常用原因未能保存！"));
  else
    problem_->clear();
  fillList();
}

}  // namespace tubalyx::ui
