#pragma once
#include <QDialog>

class QTableWidget;

namespace tubalyx {
class OperationLog;
}

namespace tubalyx::ui {

// Read-only view of the operation log, newest entry first, as it stands when opened.
class TCULog : public QDialog {
  Q_OBJECT
 public:
  TCULog(OperationLog& log, QWidget* parent = nullptr);
  int rowCount() const;
  QString cell(int row, int column) const;

 private:
  QTableWidget* grid_;
};

}  // namespace tubalyx::ui
