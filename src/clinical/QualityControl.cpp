#include "clinical/QualityControl.h"

#include <cmath>

#include "base/NarrowText.h"
#include "base/Prompter.h"
#include "db/ClinicalReportQueries.h"
#include "kinetics/AssayItems.h"
#include "log/TextLog.h"

namespace tubalyx {

namespace {

bool isGlucan(const QString& item) { return item == kGlucanItem; }

QList<CliniExamListRow> inMonth(const QList<CliniExamListRow>& rows, const QString& month) {
  QList<CliniExamListRow> kept;
  for (const CliniExamListRow& row : rows)
    if (MonthKey(row.value("送检日期")) == month) kept.append(row);
  return kept;
}

std::optional<double> numberOf(const QString& text) {
  bool ok = false;
  const double value = text.trimmed().toDouble(&ok);
  return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

}  // namespace

QcSettings QcSettings::read(const QString& path) {
  QcSettings settings;
  QString problem;
  const QStringList lines = NarrowText::readLines(path, nullptr, &problem, kSmallFileCap);
  if (!problem.isEmpty()) AppendErrorLine(problem);
  QString* fields[] = {&settings.glucanTarget, &settings.glucanSd, &settings.endotoxinTarget, &settings.endotoxinSd};
  for (int i = 0; i < 4 && i < lines.size(); ++i)
    if (!lines[i].trimmed().isEmpty()) *fields[i] = lines[i].trimmed();
  bool ok = false;
  const int scale = lines.value(4).trimmed().toInt(&ok);
  settings.printScale = ok && scale != 0 ? scale : 300;
  return settings;
}

bool QcSettings::write(const QString& path, QString* error) const {
  return NarrowText::writeLines(
      path, {glucanTarget, glucanSd, endotoxinTarget, endotoxinSd, QString::number(printScale)}, error);
}

QString QcSettings::target(const QString& item) const { return isGlucan(item) ? glucanTarget : endotoxinTarget; }
QString QcSettings::sd(const QString& item) const { return isGlucan(item) ? glucanSd : endotoxinSd; }

void QcSettings::setTargetAndSd(const QString& item, const QString& target, const QString& sd) {
  (isGlucan(item) ? glucanTarget : endotoxinTarget) = target;
  (isGlucan(item) ? glucanSd : endotoxinSd) = sd;
}

QString MonthKey(const QString& testDate) { return testDate.mid(6, 1) == "-" ? testDate.left(6) : testDate.left(7); }

// The day is the number between the last "-" and the "_" of the date, whether written with
// one digit or two, so the fifth of a month is plotted on day 5.
int DayOf(const QString& testDate) {
  const QString date = testDate.section('_', 0, 0);
  bool ok = false;
  const int day = date.section('-', -1).toInt(&ok);
  return ok && day >= 1 && day <= 31 ? day : 0;
}

double QcValue(const QString& result) { return numberOf(result.section(' ', 0, 0)).value_or(0); }

DailyValues DailyValuesOf(const QList<CliniExamListRow>& rows) {
  DailyValues daily{};
  for (const CliniExamListRow& row : rows) {
    const int day = DayOf(row.value("送检日期"));
    if (day > 0) daily[day - 1] = QcValue(row.value("实测值"));
  }
  return daily;
}

QcBrowser::QcBrowser(Database& db, Prompter& prompter, QString settingsPath)
    : db_(db), prompter_(prompter), settingsPath_(std::move(settingsPath)) {}

QStringList QcBrowser::chooseItem(const QString& item) {
  item_ = item;
  month_ = kMonthPrompt;
  lot_ = kLotPrompt;
  settings_ = QcSettings::read(settingsPath_);
  QStringList months{kMonthPrompt};
  for (const CliniExamListRow& row : SelectItemRows(db_, item)) {
    const QString key = MonthKey(row.value("送检日期"));
    if (!months.contains(key)) months << key;
  }
  return months;
}

QStringList QcBrowser::chooseMonth(const QString& month) {
  month_ = month;
  lot_ = kLotPrompt;
  QStringList lots{kLotPrompt};
  if (item_ == kItemPrompt) {
    prompter_.information("请选择检测项目！");
    return lots;
  }
  for (const CliniExamListRow& row : inMonth(SelectItemRowsFrom(db_, item_, month), month)) {
    const QString lot = row.value("试剂批号");
    if (!lots.contains(lot)) lots << lot;
  }
  return lots;
}

void QcBrowser::chooseLot(const QString& lot) {
  lot_ = lot;
  if (month_ != kMonthPrompt)
    qcRows_ = inMonth(SelectQualityControlRows(db_, item_, month_, lot), month_);
  else
    prompter_.information("请选择检测月份！");
  drawEnabled_ = true;
}

std::optional<QcChartData> QcBrowser::draw(const QString& target, const QString& sd, int printScale) {
  std::optional<QcChartData> chart;
  const std::optional<double> t = numberOf(target), s = numberOf(sd);
  if (item_ == kItemPrompt || month_ == kMonthPrompt || lot_ == kLotPrompt) {
    prompter_.information("请选择检测项目、月份以及试剂批号！");
  } else if (!t || !s || *s == 0) {
    prompter_.error("靶值和SD必须是数字，SD不能为0！");
  } else {
    settings_ = QcSettings::read(settingsPath_);
    settings_.setTargetAndSd(item_, target.trimmed(), sd.trimmed());
    settings_.printScale = printScale;
    QString error;
    if (!settings_.write(settingsPath_, &error)) prompter_.error("质控设置无法保存：" + error);
    chart = QcChartData{*t, *s, DailyValuesOf(qcRows_)};
  }
  rebuildExportTable();
  return chart;
}

bool QcBrowser::mayPrint() const {
  if (item_ != kItemPrompt && month_ != kMonthPrompt) return true;
  prompter_.information("请选择检测项目和月份！");
  return false;
}

QcHeading QcBrowser::heading(const QString& unitName, const QString& target, const QString& sd) const {
  QcHeading heading{unitName, item_, {}, {}, {}, target, sd};
  if (!qcRows_.isEmpty()) {
    heading.firstDate = qcRows_.first().value("送检日期").left(10);
    heading.lastDate = qcRows_.last().value("送检日期").left(10);
    heading.lot = qcRows_.last().value("试剂批号");
  }
  return heading;
}

void QcBrowser::rebuildExportTable() {
  exportTable_.clear();
  for (const CliniExamListRow& row : qcRows_) {
    const QString value = row.value("实测值");
    exportTable_.append({row.value("送检日期"), value.left(value.size() - 5).trimmed(), value.right(5)});
  }
}

}  // namespace tubalyx
