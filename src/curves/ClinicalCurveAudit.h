#pragma once
// How a stored clinical curve reads in the audit trail: a key a person recognises (item, kit
// lot, threshold) that stays the same from its import to its deletion, and its values decoded
// into one short line (the stored texts are partly block-transposed).
#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

#include "db/AuditTrail.h"
#include "db/CliniExamStdRow.h"

namespace tubalyx {

inline const QString kClinicalCurveTable = QStringLiteral("CliniExamStd");
// Where scanned curves come from, in place of a file name.
inline const QString kScannedCodeSource = QStringLiteral("二维码");

// "真菌葡聚糖 BG26A0101 达限值95"
QString ClinicalCurveKey(const CliniExamStdRow& row);
// "检测时间 2026-11-02 检验员 QC 试剂批号 <code> a=2.812 b=-0.3125 c=0.0125 相关系数 -0.9991 浓度0.01–0.6"
QString ClinicalCurveValues(const CliniExamStdRow& row);

// One row per imported curve, its source (file name or kScannedCodeSource) leading the values.
std::vector<AuditEntry> CurveImportRows(const AuditActor& actor, const QList<CliniExamStdRow>& rows,
                                        const QStringList& sources);
// One row per deleted curve with what it held.
std::vector<AuditEntry> CurveDeletionRows(const AuditActor& actor, const QList<CliniExamStdRow>& rows);

}  // namespace tubalyx
