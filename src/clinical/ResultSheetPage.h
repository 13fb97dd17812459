#pragma once
// The printed result sheet of one patient ("检验报告单"): the ticked particulars, the result
// table with judgement and reference value, the notes, and the receiving and report times.
#include <QSet>
#include <QString>

#include "clinical/ResultSheet.h"
#include "report/PageSource.h"

namespace tubalyx {

class Canvas;

struct ResultSheetPrint {
  QString title;             // institution name + "检验报告单"
  ResultSheet sheet;
  QSet<QString> unticked;    // captions of the check boxes that are not ticked
  int scale = 150;
};

void DrawResultSheet(Canvas& canvas, const ResultSheetPrint& print);
PageSource ResultSheetPages(const ResultSheetPrint& print);

}  // namespace tubalyx
