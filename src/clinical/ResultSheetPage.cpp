/*
 * Draws the one-page result sheet from a ResultSheetPrint. DrawResultSheet sets a font before each
 * part, then draws the title, the particulars, the result table with its missing-readings note,
 * the notes and the footer. Captions in print.unticked suppress single particulars, the whole
 * notes block and the test time.
 */
#include "clinical/ResultSheetPage.h"

#include "base/Canvas.h"
#include "report/PrintScale.h"

namespace tubalyx {

namespace {

void drawParticulars(Canvas& canvas, const PrintScale& s, const ResultSheetPrint& print) {
  const QList<SheetParticular>& particulars = SheetParticulars();
  for (int i = 0; i < particulars.size(); ++i) {
    const SheetParticular& p = particulars[i];
    if (print.unticked.contains(p.box)) continue;
    // Three to a line: i % 3 picks x 260, 1160 or 2060, and i / 3 picks the line, 60 units apart;
    // i = 4 lands at 1160, 460. Because positions come from i, an unticked particular leaves its
    // slot empty.
    canvas.text({s(260 + 900 * (i % 3)), s(400 + 60 * (i / 3))}, p.label + print.sheet.row.value(p.column));
  }
}

void drawResultTable(Canvas& canvas, const PrintScale& s, const ResultSheet& sheet) {
  // The 样品品种 column (index 4) is not printed.
  const int columns[] = {0, 1, 2, 3, 5, 6};
  const double x[] = {360, 560, 1160, 1560, 1860, 2360};
  for (int i = 0; i < 6; ++i) {
    canvas.text({s(x[i]), s(690)}, ResultTableHeader()[columns[i]]);
    canvas.text({s(x[i]), s(780)}, sheet.resultCells.value(columns[i]));
  }
  canvas.line({s(140), s(760)}, {s(2960), s(760)});
  // Printed whatever is ticked: a result resting on lost readings must never read as complete.
  const QString note = MissingReadingsLine(sheet);
  if (!note.isEmpty()) canvas.text({s(560), s(860)}, note);
}

void drawFooter(Canvas& canvas, const PrintScale& s, const ResultSheetPrint& print) {
  const ResultSheet& sheet = print.sheet;
  canvas.setFont("宋体", s(53));
  canvas.text({s(260), s(1645)}, "接收者: " + sheet.receiver);
  canvas.text({s(1160), s(1645)}, "检验者: ");
  canvas.text({s(2060), s(1645)}, "审核者: ");
  canvas.text({s(260), s(1715)}, "接收时间: " + sheet.receivedAt);
  if (!print.unticked.contains(kTestDateBox)) canvas.text({s(1160), s(1715)}, "检验时间: " + sheet.testDate());
  canvas.text({s(2060), s(1715)}, "报告时间: " + sheet.reportDate);
  canvas.setFont("宋体", s(60));
  canvas.text({s(260), s(1775)}, "*本报告仅对所检测标本负责。");
}

}  // namespace

void DrawResultSheet(Canvas& canvas, const ResultSheetPrint& print) {
  const PrintScale s{print.scale, 100};
  canvas.setPen(Qt::black, 1);
  canvas.setFont("楷体_GB2312", s(110));
  canvas.text({s(1550 - 59 * print.title.size()), s(200)}, print.title);
  canvas.setFont("宋体", s(50));
  drawParticulars(canvas, s, print);
  canvas.setFont("宋体_GB2312", s(40));
  canvas.line({s(140), s(670)}, {s(2960), s(670)});
  drawResultTable(canvas, s, print.sheet);
  canvas.line({s(140), s(1350)}, {s(2960), s(1350)});
  if (!print.unticked.contains(kNotesBox)) {
    canvas.setFont("楷体_GB2312", s(42));
    // At most six note lines, 55 units apart from 1380; ItemTextsFor supplies four.
    for (int i = 0; i < 6 && i < print.sheet.notes.size(); ++i)
      canvas.text({s(280), s(1380 + 55 * i)}, print.sheet.notes[i]);
  }
  canvas.setFont("宋体_GB2312", s(30));
  canvas.line({s(140), s(1620)}, {s(2960), s(1620)});
  drawFooter(canvas, s, print);
}

PageSource ResultSheetPages(const ResultSheetPrint& print) {
  // Always one page; the page index is ignored.
  return {print.title, 1, [print](int, Canvas& canvas) { DrawResultSheet(canvas, print); }};
}

}  // namespace tubalyx
