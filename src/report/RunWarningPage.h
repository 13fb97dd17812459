#pragma once
// The early warnings a product run raised while it went on, printed after the run report's
// other pages: when and what, one line each. A run without warnings prints no such page.
// Report units at 100 % like the table pages.
#include <QList>
#include <QString>

#include "db/RunWarningTable.h"
#include "report/ProductRunReportPage.h"

namespace tubalyx {

class Canvas;

struct RunWarningReport {
  QString hospital;
  QString testDate;
  QList<StoredRunWarning> warnings;
  int scalePercent = 150;
};

inline constexpr int kWarningsPerPage = 25;

// 0 for a run without warnings.
int RunWarningPageCount(const QList<StoredRunWarning>& warnings);
void DrawRunWarningPage(Canvas& canvas, const RunWarningReport& report, int page);
// Adds the warning pages to the run report's further pages (hospital and test date from its
// head, its print scale).
void AddWarningPages(ProductRunReport& report, const QList<StoredRunWarning>& warnings);

// "00:12:30" of a warning's run time.
QString WarningTimeText(int seconds);

}  // namespace tubalyx
