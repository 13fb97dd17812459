#pragma once
// The changes a user makes to a product run from the analysis window beside storing its
// results (VerdictStorage.h): excluding a tube from the results or taking it back, and deleting
// the run. Each is asked, made and recorded in the audit trail together; a change whose audit
// rows cannot be written is not made. Also the run's history as the trail holds it.
#include <QList>
#include <vector>

#include "db/AuditQuery.h"
#include "db/InstruReportDataTable.h"
#include "db/RunVerdictTable.h"
#include "db/TestHeadListTable.h"
#include "product/AnalysisGrid.h"
#include "product/ProductChangeContext.h"

namespace tubalyx {

class ProductAnalysis;

inline const QString kDeleteRunQuestion = QStringLiteral("是否真的删除当前记录? ");
inline const QString kRunGoneMessage = QStringLiteral("该记录已被删除！");

enum class ChangeOutcome { Done, Refused, Cancelled };

// The tube of a grid row as the audit trail names it: "管3 内毒素标准" (without the exclusion mark).
QString TubeItemOf(const GridRow& row);
// The named tubes excluded in the grid, in tube order.
QList<ExcludedTube> ExcludedTubes(const AnalysisGridRows& grid);

// A double click on a tube's name in the grid: excludes the tube or takes the exclusion back.
// While the run's results are not stored the toggle only decides what will be stored (the
// store records the tubes then excluded). Once they are stored, the toggle changes what the
// window shows against them: it asks a reason first (cancel: no toggle) and records the
// exclusion or its undo. Refused (told by the analysis) as the analysis refuses a toggle.
ChangeOutcome ToggleTube(const ProductChangeContext& c, ProductAnalysis& analysis, int row);

// "删除" of a run: confirmed by kDeleteRunQuestion, then a reason (No or cancel: nothing is
// deleted); the run's rows go with an audit row each holding their old values. A run deleted
// meanwhile is told kRunGoneMessage.
ChangeOutcome DeleteRun(const ProductChangeContext& c, const TestHeadRow& run);

// Every audit row of the run and of its samples and tubes, oldest first.
std::vector<AuditRecord> RunHistory(Database& db, const ProductRunIdentity& run);

}  // namespace tubalyx
