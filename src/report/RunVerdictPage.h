#pragma once
// The validity section of the printed run report: the criteria set, the overall verdict and
// one line per criterion (value, limit, verdict) with its reason underneath, on pages of their
// own after the table pages. Report units at 100 % like the table pages.
#include <QString>

#include "product/JudgeRun.h"
#include "report/ProductRunReportPage.h"

namespace tubalyx {

class Canvas;

struct RunVerdictReport {
  QString hospital;
  QString testDate;
  RunVerdicts verdicts;
  int scalePercent = 150;
};

inline constexpr int kVerdictsPerPage = 20;

int RunVerdictPageCount(const RunVerdicts& verdicts);
void DrawRunVerdictPage(Canvas& canvas, const RunVerdictReport& report, int page);
// Adds the validity pages to the run report's further pages (hospital and test date from its
// head, its print scale).
void AddVerdictPages(ProductRunReport& report, const RunVerdicts& verdicts);

}  // namespace tubalyx
