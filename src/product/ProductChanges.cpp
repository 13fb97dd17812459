/*
 * Makes the user's changes to a product run against the results database. A tube toggle on a run
 * whose results are stored first needs a reason and an audit row committed, and only then is
 * applied. A run deletion must be confirmed and given a reason before DeleteProductRun. Database
 * errors are caught as SqliteError and shown after kAuditWriteFailedMessage, with nothing changed.
 * RunHistory reads the trail under the run's key.
 */
#include "product/ProductChanges.h"

#include "base/ChangeReasons.h"
#include "base/Prompter.h"
#include "db/AuditActions.h"
#include "db/ProductRunList.h"
#include "product/ProductAnalysis.h"

namespace tubalyx {

namespace G = GridColumn;

QString TubeItemOf(const GridRow& row) {
  // The exclusion mark is removed from a copy, so the item names the same tube whether or not it
  // is excluded.
  return TubeAuditItem(row[G::TubeNo], QString(row[G::Name]).remove(kInvalidMark));
}

QList<ExcludedTube> ExcludedTubes(const AnalysisGridRows& grid) {
  QList<ExcludedTube> tubes;
  for (const GridRow& row : grid)
    if (!row[G::Name].isEmpty() && IsExcluded(row)) tubes << ExcludedTube{TubeItemOf(row), row[G::Name]};
  return tubes;
}

ChangeOutcome ToggleTube(const ProductChangeContext& c, ProductAnalysis& analysis, int row) {
  // Checked before the database is touched, so a refused toggle asks nothing.
  if (!analysis.toggleAllowed(row)) return ChangeOutcome::Refused;
  const ProductRunIdentity& run = analysis.identity();
  bool stored = false;
  try {
    stored = HasStoredResults(c.db, run.assayDate);
  } catch (const SqliteError& e) {
    c.prompter.error(kAuditWriteFailedMessage + e.text());
    return ChangeOutcome::Refused;
  }
  // While results are not stored, no reason or audit row is needed and the toggle is applied
  // directly.
  if (!stored) {
    analysis.toggleValid(row);
    return ChangeOutcome::Done;
  }
  const GridRow& cells = analysis.grid()[size_t(row)];
  // Read before toggleValid renames the row, so before and after are the name as shown now and as
  // it will be.
  const bool excluding = !IsExcluded(cells);
  const QString item = TubeItemOf(cells);
  const QString before = cells[G::Name];
  const QString after = ToggledTubeName(before);
  const std::optional<QString> reason = c.prompter.askReason(
      (excluding ? QStringLiteral("排除试管 ") : QStringLiteral("撤销排除试管 ")) + item + QStringLiteral("（结果已入库）"),
      c.reasons);
  if (!reason) return ChangeOutcome::Cancelled;
  // The toggle itself lives in the open analysis and cannot fail once allowed: its record is
  // committed first, so a toggle is never shown without it.
  try {
    Transaction transaction(c.db);
    AppendAuditRows(c.db, {AuditRow(c.actor(*reason), excluding ? audit::kExcludeTube : audit::kRestoreTube,
                                    QStringLiteral("TestDataList"), ProductAuditKey(run, item),
                                    QStringLiteral("试管名称"), before, after)});
    transaction.commit();
  } catch (const SqliteError& e) {
    c.prompter.error(kAuditWriteFailedMessage + e.text());
    return ChangeOutcome::Refused;
  }
  // Applied only after the commit; a failed write returns above with the grid unchanged.
  analysis.toggleValid(row);
  return ChangeOutcome::Done;
}

ChangeOutcome DeleteRun(const ProductChangeContext& c, const TestHeadRow& run) {
  if (!c.prompter.question(kDeleteRunQuestion)) return ChangeOutcome::Cancelled;
  const std::optional<QString> reason =
      c.prompter.askReason(QStringLiteral("删除试验 ") + ProductAuditKey(RunIdentityOf(run)), c.reasons);
  if (!reason) return ChangeOutcome::Cancelled;
  try {
    // False here means the run was no longer in the database.
    if (!DeleteProductRun(c.db, run.testId, c.actor(*reason))) {
      c.prompter.error(kRunGoneMessage);
      return ChangeOutcome::Refused;
    }
  } catch (const SqliteError& e) {
    c.prompter.error(kAuditWriteFailedMessage + e.text());
    return ChangeOutcome::Refused;
  }
  return ChangeOutcome::Done;
}

std::vector<AuditRecord> RunHistory(Database& db, const ProductRunIdentity& run) {
  const QString key = ProductAuditKey(run);
  // An empty key returns no history rather than querying under an empty key.
  if (key.isEmpty()) return {};
  return AuditHistoryUnder(db, key);
}

}  // namespace tubalyx
