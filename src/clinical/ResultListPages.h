#pragma once
// The printed result list ("检验单"): up to four pages of 32 results under the title, the test
// date and the header row; results marked "×" and rows without a name leave no gap.
#include <QList>
#include <QStringList>

#include "report/PageSource.h"

namespace tubalyx {

class Canvas;
class ResultList;

struct ResultListPrint {
  QString title;                // institution name + "检验单"
  QString testDate;             // the list's test date
  QList<QStringList> table;     // ResultList::printTable()
  QList<int> pages;             // 1-based numbers of the pages that have results in the list
  int pageTotal = 0;            // the "P" of "第 r/P 页": pages of 32 in the list, at most four
  QString printedAt;            // date, two blanks, time
  int scale = 150;              // percent
};

ResultListPrint MakeResultListPrint(const ResultList& list, const QString& unitName, const QString& testDate,
                                    const QString& printedAt, int scale);
// `index` counts the pages that are printed (0 = the first of `pages`).
void DrawResultListPage(Canvas& canvas, const ResultListPrint& print, int index);
PageSource ResultListPages(const ResultListPrint& print);

}  // namespace tubalyx
