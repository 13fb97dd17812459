#pragma once
// The reason box: asked before a stored result is changed or deleted. The user picks one of the
// laboratory's common reasons or types one (and may keep a typed one in the common list, or drop
// one from it); "确定" with no reason is refused, "取消", Esc and the title bar's close cancel
// the change.
#include <QDialog>

#include "base/ChangeReasons.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace tubalyx::ui {

class ReasonDialog final : public QDialog {
  Q_OBJECT

 public:
  ReasonDialog(const QString& change, ChangeReasons& reasons, QWidget* parent = nullptr);

  QString reason() const;

  void accept() override;

 private:
  void fillList();
  void keepTyped();
  void dropChosen();

  ChangeReasons& reasons_;
  QLabel* change_;
  QListWidget* common_;
  QLineEdit* typed_;
  QLabel* problem_;
  QPushButton* keep_;
  QPushButton* drop_;
};

}  // namespace tubalyx::ui
