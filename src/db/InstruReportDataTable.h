#pragma once
// InstruReportData: the stored results of a product run's samples, one row per sample. Every
// row stored writes its audit row in the same transaction.
#include <QList>
#include <QString>
#include <utility>

#include "db/AuditTrail.h"
#include "db/Sqlite.h"

namespace tubalyx {

struct InstruReportRow {
  QString sampleName, assayDate, sampleLot, dilution, type = QStringLiteral("细菌内毒素"), originConc, recovery;
  // The endotoxin limit given for the sample and its unit ("EU/mL", "EU/mg", "EU/unit");
  // empty without one, as every row stored before limits were kept reads.
  QString endotoxinLimit, limitUnit;
};

inline const QString kAlreadyStoredMessage = QStringLiteral("本数据已入库！");

// A product run as the audit trail names it: its raw-data file in the stored form and its
// 检验日期 (the key of its stored results).
struct ProductRunIdentity {
  QString runFile;    // "\Instr\201705\2017-05-03_094107.dat"
  QString assayDate;  // "2017-05-03_09:41:07"
  bool operator==(const ProductRunIdentity&) const = default;
};

// The record key of a product run, or of one of its samples or tubes (`item`), in the audit
// trail ("\Instr\201705\2017-05-03_094107.dat 2017-05-03_09:41:07 样品A L1 10×"). Every change
// of a run writes it and the run's history is read back by it.
QString ProductAuditKey(const ProductRunIdentity& run, const QString& item = {});
// A stored sample row by name, lot and dilution: "样品A L1 10×".
QString SampleAuditItem(const InstruReportRow& row);
// A tube by its number and its name without the exclusion mark: "管3 内毒素标准".
QString TubeAuditItem(const QString& tubeNo, const QString& name);
// Values as the audit trail keeps a whole row: "column=value" joined by "; " in the order
// given, empty values left out.
QString AuditValuesText(const QList<std::pair<QString, QString>>& values);
// What one stored sample row holds, in its columns' words.
QString ResultAuditValues(const InstruReportRow& row);

// True when rows of the run (its 检验日期) are stored already.
bool HasStoredResults(Database& db, const QString& assayDate);
// All rows or none, with their audit rows, in one transaction; false (and nothing written)
// when the run's rows are stored already.
bool StoreResults(Database& db, const ProductRunIdentity& run, const QList<InstruReportRow>& rows,
                  const AuditActor& actor);
// The inserts, each with its creation row in the audit trail (the row's values, the actor's
// reason), inside a caller's transaction.
void InsertResultRows(Database& db, const ProductRunIdentity& run, const QList<InstruReportRow>& rows,
                      const AuditActor& actor);
QList<InstruReportRow> StoredResults(Database& db, const QString& assayDate);

}  // namespace tubalyx
