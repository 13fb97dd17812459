#include "clinical/ResultList.h"

#include "clinical/ResultJudgement.h"

namespace tubalyx {

namespace {

constexpr int kMarkColumn = 9;
constexpr int kPrintedColumns = 9;

QStringList listRow(int number, const CliniExamListRow& result, const Judgement& judgement) {
  const QString value = result.value("实测值");
  const QString lot = result.value("试剂批号");
  return {QString::number(number),      result.value("姓名"),
          result.value("稀释倍数"),     value.left(value.size() - 6),
          value.right(5),               result.value("变异系数"),
          result.value("检测项目"),     judgement.mark,
          lot.isEmpty() ? "No" : lot,   kPrintMark};
}

}  // namespace

const QStringList& ResultList::header() {
  static const QStringList titles = {"序号",     " 姓名 ",   "稀释倍数", "检测值",   "单位",
                                     "变异系数", "检测项目", "检测结果", "试剂批号", " 打印"};
  return titles;
}

void ResultList::fill(const QList<CliniExamListRow>& rows) {
  rows_.clear();
  unreadable_.clear();
  for (const CliniExamListRow& result : rows) {
    const Judgement judgement = JudgeResult(result.value("实测值"));
    if (!judgement.readable) unreadable_ << result.value("姓名");
    rows_.append(listRow(size() + 1, result, judgement));
  }
}

void ResultList::toggleMark(int i) {
  QString& mark = rows_[i][kMarkColumn];
  mark = mark == kPrintMark ? kLeaveOutMark : kPrintMark;
}

QList<QStringList> ResultList::printTable() const {
  QList<QStringList> table{header().mid(0, kPrintedColumns)};
  for (QString& title : table.first()) title = title.trimmed();
  for (int i = 0; i < size() && i < kPrintedResultsMax; ++i) {
    QStringList printed;
    if (rows_[i][kMarkColumn] != kLeaveOutMark)
      for (int c = 0; c < kPrintedColumns; ++c) printed << rows_[i][c].trimmed();
    table.append(printed);
  }
  return table;
}

QList<QStringList> ResultList::cells() const { return QList<QStringList>{header()} + rows_; }

}  // namespace tubalyx
