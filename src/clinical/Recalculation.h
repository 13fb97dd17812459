#pragma once
// Recalculating a stored clinical result from the readings of its raw-data record, with the
// curves and calibration factors in force now. It differs from the judging at the end of a run
// on purpose: two reading strings at most, a dilution that must be a whole number, the
// abnormal-curve test for every result instead of the suspicion and ratio tests, a
// concentration that is no number stops instead of counting as 0, and no 95 % threshold. Only
// the three result columns are rewritten: the missing-readings note stays, and a sample that
// must be measured again is never given a result.
#include <QString>

#include "clinical/Judging.h"
#include "clinical/RunTable.h"

namespace tubalyx {

struct Recalculation {
  enum class Status { Done, NoRecord, Stopped };
  Status status = Status::Stopped;
  SampleResult result;  // Done: 平均时间, 实测值, 变异系数 to write
  QString message;      // NoRecord, Stopped: what to tell
};

inline const QString kNoMatchingRecord = QStringLiteral("无匹配数据！");
inline const QString kRetestNotRecalculated = QStringLiteral("该标本读数缺失，需复检，不能重新计算！");

Recalculation RecalculateRow(const CliniExamListRow& row, const RunTable& table,
                             const ClinicalConcentration& concentration);

}  // namespace tubalyx
