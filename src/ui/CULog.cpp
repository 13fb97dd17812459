#include "ui/CULog.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

#include "log/OperationLog.h"

namespace tubalyx::ui {

TCULog::TCULog(OperationLog& log, QWidget* parent) : QDialog(parent), grid_(new QTableWidget(this)) {
  setWindowTitle("CULog");
  resize(1068, 437);
  setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  QString error;
  const QList<LogEntry> entries = log.entriesNewestFirst(&error);
  // A log that cannot be read is said so above whatever could be read.
  readError_ = new QLabel(error, this);
  readError_->setStyleSheet("color: red");
  readError_->setWordWrap(true);
  readError_->setVisible(!error.isEmpty());
  layout->addWidget(readError_);
  layout->addWidget(grid_);

  grid_->setColumnCount(4);
  grid_->setHorizontalHeaderLabels({"id", "AssayDate", "Operator", "Log"});
  grid_->setRowCount(entries.size());
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->verticalHeader()->setVisible(false);
  for (int row = 0; row < entries.size(); ++row) {
    const LogEntry& e = entries[row];
    const QStringList cells{QString::number(e.id), e.assayDate, e.operatorName, e.text};
    for (int column = 0; column < cells.size(); ++column)
      grid_->setItem(row, column, new QTableWidgetItem(cells[column]));
  }
  // The date column is wider than the classic 110 px so the time is not cut off in this font.
  const int widths[] = {40, 150, 60, 750};
  for (int column = 0; column < 4; ++column) grid_->setColumnWidth(column, widths[column]);
}

QString TCULog::readError() const { return readError_->text(); }

int TCULog::rowCount() const { return grid_->rowCount(); }

QString TCULog::cell(int row, int column) const {
  const QTableWidgetItem* item = grid_->item(row, column);
  return item ? item->text() : QString();
}

}  // namespace tubalyx::ui
