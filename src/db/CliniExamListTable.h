#pragma once
// Rows of CliniExamList (one clinical sample result each) as column name -> text, so every
// reader and writer uses the columns by their established names.
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

#include "db/Sqlite.h"

namespace tubalyx {

using CliniExamListRow = QMap<QString, QString>;  // column name -> text; Clini_ID as text too

// Inserts one row, committed at once; columns not named are left empty (never NULL).
// Throws SqliteError for an unknown column. Returns Clini_ID.
qint64 InsertCliniExamList(Database& db, const CliniExamListRow& row);

// A simple filter: column (exact name) compared to a bound value with "=" or "LIKE", or a
// prefix match (the column's text begins with the value exactly: "%", "_" and quotes in the
// value are plain characters, and an index on the column serves it).
struct CliniExamListFilter {
  enum class Match { Equal, Like, Prefix };
  QString column;
  QString value;
  Match match = Match::Equal;
};

// Rows in Clini_ID order; an empty filter list reads every row. Filters are joined with AND.
QList<CliniExamListRow> LoadCliniExamList(Database& db, const QList<CliniExamListFilter>& filters = {});
// The rows whose DataFilePath is one of the given stored paths, in one pass over the table.
QList<CliniExamListRow> LoadCliniExamListOfFiles(Database& db, const QStringList& storedPaths);
// Only the Clini_IDs of the rows, oldest or newest first (cheap for the whole table).
QList<qint64> LoadCliniExamIds(Database& db, const QList<CliniExamListFilter>& filters, bool newestFirst);
// Every distinct non-empty 送检日期 (test time), newest first in text order.
QStringList LoadCliniExamTestTimes(Database& db);
// Rewrites the named columns of the row with this Clini_ID; false when no such row exists.
bool UpdateCliniExamList(Database& db, qint64 cliniId, const CliniExamListRow& values);
bool DeleteCliniExamList(Database& db, qint64 cliniId);

// Column names of CliniExamList in table order, without the key Clini_ID.
QStringList CliniExamListColumns();

}  // namespace tubalyx
