#pragma once
#include <QDialog>

class QLabel;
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
  // Why the log could not be read (shown above the grid); empty when it was read.
  QString readError() const;

 private:
  QTableWidget* grid_;
  QLabel* readError_;
};

}  // namespace tubalyx::ui
