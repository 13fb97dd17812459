/*
 * Builds the result list rows from stored result rows, then derives the print table and the
 * spreadsheet cells from them. fill rebuilds every row, judging each 实测值 and collecting the names
 * it cannot judge. toggleMark flips a row's print mark, and printTable reads that mark to blank
 * the row out. Both tables start with header(), whose eleven titles follow listRow's cell order.
 */
#include "clinical/ResultList.h"

#include "clinical/ResultJudgement.h"
#include "db/MissingReadings.h"

namespace tubalyx {

namespace {

constexpr int kPrintedColumns = 9;

QStringList listRow(int number, const CliniExamListRow& result, const Judgement& judgement) {
  const QString missing = result.value(kReadingsMissingColumn);
  // A sample to be measured again has no concentration and no judgement, whatever 实测值 holds.
  const bool retest = NeedsRetest(missing);
  const QString value = retest ? QString() : result.value("实测值");
  const QString lot = result.value("试剂批号");
  // The value is split by position: "0.02 EU/mL" gives "0.02" (all but the last six characters,
  // blank included) and "EU/mL".
  return {QString::number(number),    result.value("姓名"),
          result.value("稀释倍数"),   value.left(value.size() - 6),
          value.right(5),             retest ? QString() : result.value("变异系数"),
          result.value("检测项目"),   retest ? QString() : judgement.mark,
          lot.isEmpty() ? "No" : lot, kPrintMark,
          missing};
}

}  // namespace

const QStringList& ResultList::header() {
  static const QStringList titles = {"序号",     " 姓名 ",   "稀释倍数", "检测值",   "单位",    "变异系数",
                                     "检测项目", "检测结果", "试剂批号", " 打印",    kReadingsMissingColumn};
  return titles;
}

void ResultList::fill(const QList<CliniExamListRow>& rows) {
  rows_.clear();
  unreadable_.clear();
  for (const CliniExamListRow& result : rows) {
    const Judgement judgement = JudgeResult(result.value("实测值"));
    // A retest row is left out of the unreadable names because its value is blanked in the list
    // anyway.
    if (!judgement.readable && !NeedsRetest(result.value(kReadingsMissingColumn))) unreadable_ << result.value("姓名");
    // size() grows with each append, so running numbers go 1, 2, 3 in input order.
    rows_.append(listRow(size() + 1, result, judgement));
  }
}

void ResultList::toggleMark(int i) {
  // i must be a valid row index; the cell is changed in place through the reference.
  QString& mark = rows_[i][kPrintMarkColumn];
  mark = mark == kPrintMark ? kLeaveOutMark : kPrintMark;
}

QList<QStringList> ResultList::printTable() const {
  // Only the first nine titles are kept and trimmed, so " 打印" and the note title are not printed.
  QList<QStringList> table{header().mid(0, kPrintedColumns)};
  for (QString& title : table.first()) title = title.trimmed();
  for (int i = 0; i < size() && i < kPrintedResultsMax; ++i) {
    QStringList printed;
    // A row marked "×" is still appended, as an empty list. This keeps result i at table index
    // i+1, so pages can be sliced by position.
    if (rows_[i][kPrintMarkColumn] != kLeaveOutMark) {
      for (int c = 0; c < kPrintedColumns; ++c) printed << rows_[i][c].trimmed();
      if (!rows_[i][kMissingReadingsColumn].isEmpty()) printed << rows_[i][kMissingReadingsColumn];
    }
    table.append(printed);
  }
  return table;
}

QList<QStringList> ResultList::cells() const { return QList<QStringList>{header()} + rows_; }

}  // namespace tubalyx
