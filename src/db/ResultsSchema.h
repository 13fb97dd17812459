#pragma once
// The current layout of the results database: seven tables, their columns in order, and how
// each column is declared in SQLite. Every non-key value is text (declared TEXT, so "007"
// stays "007", default ''); the only yes/no column, UserList.Rights, is an INTEGER 0/1, and
// the only count, UserList.FailedLogins, an INTEGER that starts at 0.
#include <QList>
#include <QString>
#include <QStringList>

namespace tubalyx {

struct ColumnDef {
  enum class Kind { Text, RequiredText, YesNo, Key, Count };
  QString name;
  Kind kind = Kind::Text;
  bool addedByUpgrade = false;  // not in the creation statement (InstruReportData.D_Type)

  QString declaration() const;  // e.g. "\"试剂批号\" TEXT NOT NULL DEFAULT ''"
};

struct TableDef {
  QString name;
  QList<ColumnDef> columns;  // in table order, key included

  const ColumnDef* find(const QString& column) const;  // letter case ignored
  QString key() const;
  // "CREATE TABLE name (...)" with the creation columns, or with every current column.
  QString createStatement(const QString& asName, bool withUpgradeColumns) const;
};

// In creation order: CliniExamList, CliniExamStd, InstruReportData, InstruReportHead,
// TestDataList, TestHeadList, UserList.
const QList<TableDef>& ResultsTables();
const TableDef& ResultsTable(const QString& name);

}  // namespace tubalyx
