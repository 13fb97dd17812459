/*
 * Fills a plain table widget with one row per audit record, using the audit column captions and
 * texts, with editing off and whole-row selection.
 */
#include "ui/AuditHistoryView.h"

#include <QHeaderView>

namespace tubalyx::ui {

AuditHistoryView::AuditHistoryView(QWidget* parent) : QTableWidget(parent) {
  setObjectName("auditHistory");
  setColumnCount(int(AuditColumnCaptions().size()));
  setHorizontalHeaderLabels(AuditColumnCaptions());
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  verticalHeader()->hide();
  horizontalHeader()->setStretchLastSection(true);
}

// Each call rebuilds every cell. setRowCount drops or adds rows to match, and setItem replaces,
// and thereby deletes, any item already in a cell.
void AuditHistoryView::showRecords(const std::vector<AuditRecord>& records) {
  setRowCount(int(records.size()));
  for (int row = 0; row < int(records.size()); ++row) {
    const QStringList texts = AuditColumnTexts(records[size_t(row)]);
    for (int column = 0; column < texts.size(); ++column) setItem(row, column, new QTableWidgetItem(texts[column]));
  }
  // Column widths are fitted after all texts are in, so the widest record sets each width.
  resizeColumnsToContents();
}

}  // namespace tubalyx::ui
