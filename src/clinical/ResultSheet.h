#pragma once
// The per-patient result sheet of the clinical report: the patient's particulars, the one-row
// result table with judgement and reference value, and the item's notes.
#include <QList>
#include <QString>
#include <QStringList>

#include "db/CliniExamListTable.h"

namespace tubalyx {

// One printable particular: its check box caption, its printed label and the column it shows.
struct SheetParticular {
  QString box;
  QString label;
  QString column;
};

// The twelve particulars in print order: three to a line, four lines.
const QList<SheetParticular>& SheetParticulars();
inline const QString kNotesBox = QStringLiteral("备  注");
inline const QString kTestDateBox = QStringLiteral("检验日期");

struct ResultSheet {
  CliniExamListRow row;
  // " 序号", "检测项目", "检测值", "单位", "样品品种", "检测结果", "参考值"
  QStringList resultCells;
  QStringList notes;
  QString receiver;    // editable before printing
  QString receivedAt;  // editable before printing
  QString reportDate;  // "YYYY-MM-DD hh:nn:ss" when the window was activated
  QString missingReadings;  // the row's missing-readings note, printed under the result

  QString testDate() const { return row.value("送检日期"); }
};

// The line printed under the result for a row with a missing-readings note ("" without one).
QString MissingReadingsLine(const ResultSheet& sheet);

const QStringList& ResultTableHeader();
ResultSheet MakeResultSheet(const CliniExamListRow& row, const QString& reportDate);

}  // namespace tubalyx
