#pragma once
// InstruReportData: the stored results of a product run's samples, one row per sample.
#include <QList>
#include <QString>

#include "db/Sqlite.h"

namespace tubalyx {

struct InstruReportRow {
  QString sampleName, assayDate, sampleLot, dilution, type = QStringLiteral("细菌内毒素"), originConc, recovery;
  // The endotoxin limit given for the sample and its unit ("EU/mL", "EU/mg", "EU/unit");
  // empty without one, as every row stored before limits were kept reads.
  QString endotoxinLimit, limitUnit;
};

inline const QString kAlreadyStoredMessage = QStringLiteral("本数据已入库！");

// True when rows of the run (its 检验日期) are stored already.
bool HasStoredResults(Database& db, const QString& assayDate);
// All rows or none, in one transaction; false (and nothing written) when the run's rows are
// stored already.
bool StoreResults(Database& db, const QString& assayDate, const QList<InstruReportRow>& rows);
// The inserts alone, inside a caller's transaction.
void InsertResultRows(Database& db, const QString& assayDate, const QList<InstruReportRow>& rows);
QList<InstruReportRow> StoredResults(Database& db, const QString& assayDate);

}  // namespace tubalyx
