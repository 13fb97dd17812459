#pragma once
// The verdicts of a run in the form the results database keeps them, and storing a run's sample
// results with them: a run not judged valid is stored only with the reason the user gives.
#include <QList>
#include <QString>

#include "db/InstruReportDataTable.h"
#include "db/RunVerdictTable.h"
#include "product/JudgeRun.h"
#include "product/ProductChangeContext.h"
#include "product/SampleLimit.h"

namespace tubalyx {

class Prompter;

inline const QString kOverallCriterion = QStringLiteral("总体结论");
inline const QString kStoreReasonTitle = QStringLiteral("结果入库");
inline const QString kStoreFailedMessage = QStringLiteral("结果入库失败，未存入任何数据：");
inline const QString kNoStoreReasonMessage = QStringLiteral("未填写入库原因，结果未入库！");

// The overall verdict first, then each criterion in the order judged.
StoredRunVerdicts VerdictsForStorage(const RunVerdicts& verdicts, const QString& storeReason = {});

// True for a run judged 不符合 or 无法判断: its results are stored only with a reason.
bool NeedsStoreReason(const RunVerdicts& verdicts);
// The question asking for it, naming the overall verdict.
QString StoreReasonQuestion(const RunVerdicts& verdicts);

// Each stored row of a sample with a limit carries it.
void AttachLimits(QList<InstruReportRow>& rows, const SampleLimits& limits);
// The limits kept with a run's stored rows (rows without one, or with an unreadable one, give none).
SampleLimits LimitsOfStoredRows(const QList<InstruReportRow>& rows);

enum class StoreOutcome { Stored, AlreadyStored, NotStored };

// What "结果入库" keeps of a run.
struct RunToStore {
  ProductRunIdentity run;
  QList<InstruReportRow> rows;  // the sample list's rows
  RunVerdicts verdicts;
  SampleLimits limits;
  QList<ExcludedTube> excluded;  // the tubes left out of the results as they are stored
};

// Stores the run's rows (with their samples' limits) and its verdicts, all or nothing, with
// their audit rows (each sample row, each verdict, each excluded tube; the store reason on
// each). A run stored already is told "本数据已入库！" before anything is asked. A run not
// judged valid asks for the reason first; cancelling, or a reason that is empty or cannot be
// kept, stores nothing. A store that cannot be written, audit rows included, is told and
// leaves nothing behind.
StoreOutcome StoreJudgedRun(const ProductChangeContext& c, RunToStore store);

}  // namespace tubalyx
