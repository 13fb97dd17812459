/*
 * Keeps the report window's query state. Every query passes through select, which replaces the
 * selection and resets the current row to 0, or to -1 when nothing was found. The count at
 * activation lets showReportPage refuse a listing of the whole filter. countTaken_ is set at
 * construction, by a name search and by a page change, and only the backup advice reads it.
 */
#include "clinical/ReportBrowser.h"

#include "base/Clock.h"
#include "base/Prompter.h"
#include "clinical/ClinicalAnalysis.h"

namespace tubalyx {

namespace {
// The box text "不限" becomes an empty string, which the filter takes as no limit.
QString limitOf(const QString& box) { return box == kNoLimit ? QString() : box; }
}  // namespace

ReportBrowser::ReportBrowser(Database& db, Prompter& prompter, const Clock& clock)
    : db_(db), prompter_(prompter), clock_(clock) {
  // The first selection has no filter, and its size seeds the count the backup advice looks at.
  select(SelectReportRows(db_, {}, ReportOrder::NewestFirst));
  countTaken_ = selection_.size();
  testTimes_ = DistinctTestTimes(db_);
  examiners_ = DistinctReportValues(db_, "检验员");
  items_ = DistinctReportValues(db_, "检测项目");
}

ReportFilter ReportBrowser::FilterFromBoxes(const QString& testTime, const QString& examiner, const QString& item) {
  return {limitOf(testTime), limitOf(examiner), limitOf(item), {}};
}

void ReportBrowser::select(QList<CliniExamListRow> rows) {
  selection_ = std::move(rows);
  current_ = selection_.isEmpty() ? -1 : 0;
}

void ReportBrowser::activate(const ReportFilter& filter) {
  select(SelectReportRows(db_, filter, ReportOrder::NewestFirst));
  // showReportPage compares later selections with this size. If activation found 500 rows and a
  // filter narrowed them to 120, the page is shown. If all 500 remain and the test time is
  // unlimited, the page is refused with a warning.
  activationCount_ = selection_.size();
  reportDate_ = clock_.now().toString("yyyy-MM-dd hh:mm:ss");
  sheet_.reportDate = reportDate_;
}

void ReportBrowser::filterChanged(const ReportFilter& filter) {
  select(SelectReportRows(db_, filter, ReportOrder::OldestFirst));
  // The advice looks at countTaken_, not at the new selection's size. It appears only above 200000
  // rows.
  adviseBackupIfLarge();
}

void ReportBrowser::adviseBackupIfLarge() {
  if (countTaken_ > kBackupAdviceCount) prompter_.information("数据量大，建议进入系统设置进行数据备份！");
}

void ReportBrowser::searchName(const QString& namePart) {
  select(SelectRowsByName(db_, namePart));
  countTaken_ = selection_.size();
}

QString ReportBrowser::openPatient(int row) {
  // An out-of-range row returns an empty name and leaves the selection as it is.
  if (row < 0 || row >= selection_.size()) return {};
  const QString name = selection_[row].value("姓名");
  // The selection becomes that name's results, so earlier row numbers no longer apply.
  searchName(name);
  return name;
}

// The same particulars line as the analysis window's, the missing-readings note included.
QString ReportBrowser::details(int row) const {
  if (row < 0 || row >= selection_.size()) return {};
  return ParticularsText(selection_[row]);
}

void ReportBrowser::pageChanged() { countTaken_ = selection_.size(); }

void ReportBrowser::setCurrentRow(int row) {
  // An out-of-range row is ignored and the current row stays.
  if (row >= 0 && row < selection_.size()) current_ = row;
}

bool ReportBrowser::showReportPage(bool testTimeUnlimited) {
  if (selection_.size() >= activationCount_ && testTimeUnlimited) {
    prompter_.warning("请选择需要分析的数据！");
    return false;
  }
  list_.fill(selection_);
  listFilled_ = true;
  // An empty selection clears the sheet but keeps the report date of the last activation.
  if (current_ < 0) {
    listTestDate_.clear();
    sheet_ = ResultSheet{};
    sheet_.reportDate = reportDate_;
    return true;
  }
  listTestDate_ = selection_[current_].value("送检日期");
  choosePatient(current_);
  return true;
}

QStringList ReportBrowser::patientNames() const {
  QStringList names;
  for (const CliniExamListRow& row : selection_) names << row.value("姓名");
  return names;
}

void ReportBrowser::choosePatient(int row) {
  setCurrentRow(row);
  // When setCurrentRow ignored the row, the sheet is rebuilt from the row that was already
  // current.
  if (current_ < 0) return;
  sheet_ = MakeResultSheet(selection_[current_], reportDate_);
}

}  // namespace tubalyx
