/*
 * Stores a judged product run with its verdicts. StoreJudgedRun first checks whether results for
 * the assay date exist, and asks for a reason when the run did not pass. It then attaches each
 * sample's limit to its report rows and stores rows and verdicts together. A database error at
 * either step ends with the store-failed message and the NotStored outcome.
 */
#include "product/VerdictStorage.h"

#include <optional>

#include "base/InputText.h"
#include "base/Prompter.h"
#include "kinetics/NumberText.h"

namespace tubalyx {

namespace {

constexpr int kStoreReasonLength = 200;

// The reason the user gives, checked like every typed text; none when cancelled or refused
// (the refusal told).
std::optional<QString> AskStoreReason(Prompter& prompter, const RunVerdicts& verdicts) {
  const std::optional<QString> typed = prompter.askText(kStoreReasonTitle, StoreReasonQuestion(verdicts));
  if (!typed) return std::nullopt;
  // Invisible marks are removed before trimming, so a reason made only of them counts as empty.
  const QString reason = WithoutInvisibleMarks(*typed).trimmed();
  if (reason.isEmpty()) {
    prompter.error(kNoStoreReasonMessage);
    return std::nullopt;
  }
  if (const QString problem = InputTextProblem(QStringLiteral("入库原因"), reason, kStoreReasonLength);
      !problem.isEmpty()) {
    prompter.error(problem);
    return std::nullopt;
  }
  return reason;
}

}  // namespace

StoredRunVerdicts VerdictsForStorage(const RunVerdicts& verdicts, const QString& storeReason) {
  StoredRunVerdicts stored;
  stored.criteriaSet = verdicts.criteriaName;
  stored.storeReason = storeReason;
  // The overall verdict comes first, without measured value or limit, then one row per criterion
  // in their order.
  stored.rows << StoredVerdict{kOverallCriterion, {}, {}, VerdictText(verdicts.overall), verdicts.overallReason};
  for (const CriterionVerdict& v : verdicts.items)
    stored.rows << StoredVerdict{v.criterion, v.measured, v.limit, VerdictText(v.verdict), v.reason};
  return stored;
}

bool NeedsStoreReason(const RunVerdicts& verdicts) { return verdicts.overall != Verdict::Pass; }

QString StoreReasonQuestion(const RunVerdicts& verdicts) {
  return "本次试验判定为“" + VerdictText(verdicts.overall) + "”（" + verdicts.overallReason +
         "）。\n仍要入库，请填写原因：";
}

void AttachLimits(QList<InstruReportRow>& rows, const SampleLimits& limits) {
  for (InstruReportRow& row : rows) {
    const std::optional<SampleLimit> limit = limits.find(row.sampleName, row.sampleLot);
    // A sample with no limit for its name and lot gets both cells emptied, which clears any
    // earlier values.
    row.endotoxinLimit = limit ? LimitValueText(limit->value) : QString();
    row.limitUnit = limit ? LimitUnitText(limit->unit) : QString();
  }
}

SampleLimits LimitsOfStoredRows(const QList<InstruReportRow>& rows) {
  SampleLimits limits;
  for (const InstruReportRow& row : rows) {
    const std::optional<double> value = ParseDecimal(row.endotoxinLimit.trimmed());
    const std::optional<LimitUnit> unit = LimitUnitOf(row.limitUnit);
    // Only positive parsed values with a known unit are kept, so rows with blank or unreadable
    // limits add nothing.
    if (value && *value > 0 && unit) limits.set({row.sampleName, row.sampleLot, *value, *unit});
  }
  return limits;
}

StoreOutcome StoreJudgedRun(const ProductChangeContext& c, RunToStore store) {
  try {
    // Checking first spares the user a reason prompt for a run that cannot be stored again.
    if (HasStoredResults(c.db, store.run.assayDate)) {
      c.prompter.information(kAlreadyStoredMessage);
      return StoreOutcome::AlreadyStored;
    }
  } catch (const SqliteError& e) {
    c.prompter.error(kStoreFailedMessage + e.text());
    return StoreOutcome::NotStored;
  }
  QString reason;
  if (NeedsStoreReason(store.verdicts)) {
    const std::optional<QString> given = AskStoreReason(c.prompter, store.verdicts);
    if (!given) return StoreOutcome::NotStored;
    reason = *given;
  }
  // store is a copy, so the attached limits change only the rows stored here.
  AttachLimits(store.rows, store.limits);
  try {
    // Another workstation may have stored the run while the question was open.
    if (!StoreRunResults(c.db, store.run, store.rows, VerdictsForStorage(store.verdicts, reason), c.actor(),
                         store.excluded)) {
      c.prompter.information(kAlreadyStoredMessage);
      return StoreOutcome::AlreadyStored;
    }
  } catch (const SqliteError& e) {
    c.prompter.error(kStoreFailedMessage + e.text());
    return StoreOutcome::NotStored;
  }
  return StoreOutcome::Stored;
}

}  // namespace tubalyx
