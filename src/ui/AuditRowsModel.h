#pragma once
// The audit rows a filter picked, as a read-only table model: texts are made only for the cells
// on screen, so ten thousand rows show as quickly as ten.
#include <QAbstractTableModel>
#include <QStringList>
#include <vector>

#include "db/AuditQuery.h"

namespace tubalyx::ui {

class AuditRowsModel final : public QAbstractTableModel {
 public:
  explicit AuditRowsModel(QObject* parent = nullptr);

  // The rows stay the caller's; call again whenever they change.
  void showRows(const std::vector<AuditRecord>* rows);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  const std::vector<AuditRecord>* rows_ = nullptr;
  QStringList captions_;
};

}  // namespace tubalyx::ui
