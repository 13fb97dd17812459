#pragma once
// The history of changes of one stored result, shown beside it in the analysis windows: one line
// per audit row, oldest first, time in local time, old and new value side by side.
#include <QTableWidget>
#include <vector>

#include "db/AuditQuery.h"

namespace tubalyx::ui {

class AuditHistoryView final : public QTableWidget {
 public:
  explicit AuditHistoryView(QWidget* parent = nullptr);
  void showRecords(const std::vector<AuditRecord>& records);
};

}  // namespace tubalyx::ui
