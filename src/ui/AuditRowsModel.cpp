/*
 * Serves audit records from a vector held by the caller as a flat, read-only table, building each
 * row's texts only when a cell is asked for.
 */
#include "ui/AuditRowsModel.h"

namespace tubalyx::ui {

AuditRowsModel::AuditRowsModel(QObject* parent) : QAbstractTableModel(parent), captions_(AuditColumnCaptions()) {}

// The model keeps only the pointer, so the vector must outlive the model or be replaced by another
// call. The reset makes attached views drop cached rows and query again.
void AuditRowsModel::showRows(const std::vector<AuditRecord>* rows) {
  beginResetModel();
  rows_ = rows;
  endResetModel();
}

int AuditRowsModel::rowCount(const QModelIndex& parent) const {
  // A flat table: a valid parent gets no children, and a null pointer shows as zero rows.
  return parent.isValid() || !rows_ ? 0 : int(rows_->size());
}

int AuditRowsModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(captions_.size()); }

QVariant AuditRowsModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || !rows_ || index.row() >= int(rows_->size())) return {};
  // A long value is cut by its column on screen; the tip shows it whole.
  if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
  // Texts are rebuilt for each request. value() turns a column beyond the record's texts into an
  // empty string instead of an out-of-range access.
  return AuditColumnTexts((*rows_)[size_t(index.row())]).value(index.column());
}

QVariant AuditRowsModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  if (orientation == Qt::Horizontal) return captions_.value(section);
  // Row headers count from 1.
  return section + 1;
}

}  // namespace tubalyx::ui
