/*
 * Builds the audit-trail texts for clinical curve rows: a key from item, kit lot and threshold,
 * and one line summarising the stored values, each numeric one passed through Plain.
 * CurveImportRows and CurveDeletionRows wrap these texts into one AuditEntry per row. Import
 * entries put the source plus the values in the last text slot of AuditRow, and deletion entries
 * put the values in the slot before it.
 */
#include "curves/ClinicalCurveAudit.h"

#include "db/AuditActions.h"
#include "kinetics/NumberText.h"
#include "kinetics/Scramblers.h"

namespace tubalyx {

namespace {

// Transposed blocks come back padded ("95.0000"): a number is shown in its shortest form, so the
// same curve reads the same whether it came from a file or a scanned code.
QString Plain(const QString& stored) {
  // Trimming happens only after unscrambling, since the padding comes from the transposed block;
  // plain stored text is parsed as it is.
  const QString text = IsBlockScrambled(stored) ? BlockUnscramble(stored).trimmed() : stored;
  bool isNumber = false;
  const double value = text.toDouble(&isNumber);
  // Text that does not parse as a number, an empty field included, is returned unchanged.
  return isNumber ? FormatGeneral(value) : text;
}

}  // namespace

QString ClinicalCurveKey(const CliniExamStdRow& row) {
  return QStringLiteral("%1 %2 达限值%3").arg(row.item, row.kitLot, Plain(row.threshold));
}

QString ClinicalCurveValues(const CliniExamStdRow& row) {
  return QStringLiteral("检测时间 %1 检验员 %2 试剂批号 %3 a=%4 b=%5 c=%6 相关系数 %7 浓度%8–%9")
      .arg(row.date, row.operatorName, row.lot, Plain(row.a), Plain(row.b), Plain(row.c), Plain(row.correlation),
           Plain(row.minConc), Plain(row.maxConc));
}

std::vector<AuditEntry> CurveImportRows(const AuditActor& actor, const QList<CliniExamStdRow>& rows,
                                        const QStringList& sources) {
  std::vector<AuditEntry> entries;
  for (int i = 0; i < rows.size(); ++i)
    entries.push_back(AuditRow(actor, audit::kImportCurve, kClinicalCurveTable, ClinicalCurveKey(rows[i]), {}, {},
                               QStringLiteral("来源 %1 ").arg(sources.value(i)) + ClinicalCurveValues(rows[i])));
  return entries;
}

std::vector<AuditEntry> CurveDeletionRows(const AuditActor& actor, const QList<CliniExamStdRow>& rows) {
  std::vector<AuditEntry> entries;
  for (const CliniExamStdRow& row : rows)
    entries.push_back(AuditRow(actor, audit::kDeleteCurve, kClinicalCurveTable, ClinicalCurveKey(row), {},
                               ClinicalCurveValues(row), {}));
  return entries;
}

}  // namespace tubalyx
