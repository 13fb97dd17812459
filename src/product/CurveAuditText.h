#pragma once
// How a standard curve file reads in the audit trail: the file as the record (its full path),
// and its values in one short line an inspector can compare ("试剂批号 … a=… b=… r=… 浓度 …–…
// 标准点 C:T, …"), never the whole file.
#include <QString>
#include <QStringList>
#include <vector>

#include "product/StandardCurve.h"
#include "product/StandardSeries.h"

namespace tubalyx {

// The table column of audit rows about curve files.
inline const QString kCurveFileAuditTable = QStringLiteral("标准曲线文件");

QString CurveFileRecordKey(const QString& path);
QString CurveValuesText(const StandardCurve& curve, const std::vector<StandardPointText>& points = {});
// The values of a curve file's lines (lot, coefficients, range, points); for lines that are no
// readable curve, their coefficient lines as they stand.
QString CurveFileValuesText(const QStringList& lines);
// What an existing file held, for the old value of a change that replaces it; empty when the
// file is not there.
QString ExistingCurveFileText(const QString& path);

}  // namespace tubalyx
