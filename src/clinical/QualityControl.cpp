/*
 * Reads and writes the remembered targets, parses the dates and results of quality-control rows,
 * and computes chart statistics and new-lot targets. QcBrowser drives the chart window's choices,
 * and its calls run in order. chooseItem rereads the settings and lists months, chooseMonth lists
 * reagent lots, and chooseLot loads the month's rows and their notes and picks the first level.
 * Points, charts, targets and the export table are all derived from those loaded rows (qcRows_)
 * and notes_.
 */
#include "clinical/QualityControl.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "base/NarrowText.h"
#include "base/Prompter.h"
#include "db/ClinicalReportQueries.h"
#include "kinetics/AssayItems.h"
#include "log/TextLog.h"

namespace tubalyx {

namespace {

bool isGlucan(const QString& item) { return item == kGlucanItem; }

// Keeps only rows whose month key equals month exactly; "2017-5" and "2017-05" are different keys,
// so rows written both ways fall into different months.
QList<CliniExamListRow> inMonth(const QList<CliniExamListRow>& rows, const QString& month) {
  QList<CliniExamListRow> kept;
  for (const CliniExamListRow& row : rows)
    if (MonthKey(row.value("送检日期")) == month) kept.append(row);
  return kept;
}

std::optional<double> numberOf(const QString& text) {
  bool ok = false;
  const double value = text.trimmed().toDouble(&ok);
  // Text that does not parse, or parses to infinity or NaN, gives no value.
  return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

// The tab joins item and level the same way the settings file's level lines separate them, so
// reading and lookup share one key.
QString LevelKey(const QString& item, const QString& level) { return item + '\t' + level; }

QString LevelOf(const CliniExamListRow& row) { return row.value("姓名").trimmed(); }

QList<qint64> IdsOf(const QList<CliniExamListRow>& rows) {
  QList<qint64> ids;
  for (const CliniExamListRow& row : rows) ids << row.value("Clini_ID").toLongLong();
  return ids;
}

QcDayPoint PointOf(const CliniExamListRow& row, const QMap<qint64, QcPointNote>& notes) {
  const qint64 id = row.value("Clini_ID").toLongLong();
  // A result that is not a number becomes value 0, a date without a usable day gives day 0, and a
  // row without a stored note gets a default-constructed QcPointNote.
  return {DayOf(row.value("送检日期")), id,          row.value("送检日期"), LevelOf(row), row.value("样品批号").trimmed(),
          QcValue(row.value("实测值")), notes.value(id)};
}

// Mean and SD (n − 1) of the values.
std::pair<double, double> MeanAndSd(const QList<double>& values) {
  if (values.isEmpty()) return {0, 0};
  double sum = 0;
  for (double v : values) sum += v;
  const double mean = sum / values.size();
  // A single value gives its mean with SD 0; for example {1, 3} gives mean 2 and SD √(2/1) ≈
  // 1.414.
  if (values.size() < 2) return {mean, 0};
  double squares = 0;
  for (double v : values) squares += (v - mean) * (v - mean);
  return {mean, std::sqrt(squares / (values.size() - 1))};
}

}  // namespace

QcSettings QcSettings::read(const QString& path) {
  QcSettings settings;
  QString problem;
  // A read problem is only logged; whatever lines came back are still used, and missing ones keep
  // the defaults.
  const QStringList lines = NarrowText::readLines(path, nullptr, &problem, kSmallFileCap);
  if (!problem.isEmpty()) AppendErrorLine(problem);
  QString* fields[] = {&settings.glucanTarget, &settings.glucanSd, &settings.endotoxinTarget, &settings.endotoxinSd};
  // Only the first four lines map to fields, in the order of the array above; a blank line keeps
  // its default.
  for (int i = 0; i < 4 && i < lines.size(); ++i)
    if (!lines[i].trimmed().isEmpty()) *fields[i] = lines[i].trimmed();
  bool ok = false;
  const int scale = lines.value(4).trimmed().toInt(&ok);
  // A scale of 0 or a non-number falls back to 300; any other whole number, negative included, is
  // kept.
  settings.printScale = ok && scale != 0 ? scale : 300;
  // Level lines start at the sixth line. Each needs exactly four tab-separated fields and a
  // non-blank level or it is skipped, and a later line for the same item and level replaces an
  // earlier one.
  for (int i = 5; i < lines.size(); ++i) {
    const QStringList fields = lines[i].split('\t');
    if (fields.size() == 4 && !fields[1].trimmed().isEmpty())
      settings.levelTargets.insert(LevelKey(fields[0].trimmed(), fields[1].trimmed()),
                                   {fields[2].trimmed(), fields[3].trimmed()});
  }
  return settings;
}

bool QcSettings::write(const QString& path, QString* error) const {
  // The five plain lines come first, so readers of only those lines still find them; the level
  // lines follow in the map's sorted key order.
  QStringList lines{glucanTarget, glucanSd, endotoxinTarget, endotoxinSd, QString::number(printScale)};
  for (auto it = levelTargets.cbegin(); it != levelTargets.cend(); ++it)
    lines << it.key() + '\t' + it.value().first + '\t' + it.value().second;
  return NarrowText::writeLines(path, lines, error);
}

bool QcSettings::hasLevelLine(const QString& item, const QString& level) const {
  return levelTargets.contains(LevelKey(item, level));
}

QString QcSettings::target(const QString& item, const QString& level) const {
  return hasLevelLine(item, level) ? levelTargets.value(LevelKey(item, level)).first : target(item);
}

QString QcSettings::sd(const QString& item, const QString& level) const {
  return hasLevelLine(item, level) ? levelTargets.value(LevelKey(item, level)).second : sd(item);
}

void QcSettings::setLevelTargetAndSd(const QString& item, const QString& level, const QString& target,
                                     const QString& sd) {
  levelTargets.insert(LevelKey(item, level), {target, sd});
}

QString QcSettings::target(const QString& item) const { return isGlucan(item) ? glucanTarget : endotoxinTarget; }
QString QcSettings::sd(const QString& item) const { return isGlucan(item) ? glucanSd : endotoxinSd; }

void QcSettings::setTargetAndSd(const QString& item, const QString& target, const QString& sd) {
  (isGlucan(item) ? glucanTarget : endotoxinTarget) = target;
  (isGlucan(item) ? glucanSd : endotoxinSd) = sd;
}

// Index 6 holds the second "-" only when the month has one digit; the key is then six characters
// long, otherwise seven.
QString MonthKey(const QString& testDate) { return testDate.mid(6, 1) == "-" ? testDate.left(6) : testDate.left(7); }

// The day is the number between the last "-" and the "_" of the date, whether written with
// one digit or two, so the fifth of a month is plotted on day 5.
int DayOf(const QString& testDate) {
  const QString date = testDate.section('_', 0, 0);
  bool ok = false;
  const int day = date.section('-', -1).toInt(&ok);
  // Anything outside 1..31 or not a number gives 0, which callers treat as no day; for example,
  // "20170512_09:00" has no "-" and reads as one large number.
  return ok && day >= 1 && day <= 31 ? day : 0;
}

// Only the text before the first blank is read: "0.30 EU/mL" gives 0.30, while "<0.025" fails to
// parse and gives 0.
double QcValue(const QString& result) { return numberOf(result.section(' ', 0, 0)).value_or(0); }

DailyValues DailyValuesOf(const QList<CliniExamListRow>& rows) {
  DailyValues daily{};
  for (const CliniExamListRow& row : rows) {
    const int day = DayOf(row.value("送检日期"));
    // Rows later in the list overwrite earlier ones of the same day, and rows without a day are
    // dropped.
    if (day > 0) daily[day - 1] = QcValue(row.value("实测值"));
  }
  return daily;
}

QcStatistics QcStatisticsOf(const QcChartData& chart) {
  QcStatistics statistics;
  QList<double> used;
  for (int day = 0; day < 31; ++day) {
    // A zero value means no result that day, so it counts neither as used nor as excluded.
    if (chart.daily[day] == 0) continue;
    if (chart.excluded[day])
      ++statistics.excluded;
    else
      used << chart.daily[day];
  }
  statistics.count = static_cast<int>(used.size());
  std::tie(statistics.mean, statistics.sd) = MeanAndSd(used);
  // CV uses the absolute mean, so a negative mean still gives a positive percentage; mean 0.255
  // and SD 0.029 give 11.37, printed as 11.4.
  statistics.cv = statistics.mean != 0 ? 100 * statistics.sd / std::abs(statistics.mean) : 0;
  return statistics;
}

QString QcStatisticsLine(const QcStatistics& statistics) {
  QString line = QStringLiteral("n=%1  均值=%2  SD=%3  CV=%4%")
                     .arg(statistics.count)
                     .arg(QcNumberText(statistics.mean), QcNumberText(statistics.sd),
                          QString::number(statistics.cv, 'f', 1));
  if (statistics.excluded > 0) line += QStringLiteral("  排除%1点").arg(statistics.excluded);
  return line;
}

QcLotTarget LotTargetOf(const QList<QcDayPoint>& resultsInOrder) {
  QList<double> used;
  for (const QcDayPoint& result : resultsInOrder) {
    // Stops after kLotTargetCount usable results, so later results of the lot never affect the
    // target.
    if (used.size() == kLotTargetCount) break;
    // value > 0 skips results parsed as 0, as well as negative ones.
    if (!result.note.excluded && result.value > 0) used << result.value;
  }
  const auto [mean, sd] = MeanAndSd(used);
  return {mean, sd, static_cast<int>(used.size()), {}};
}

QString QcNumberText(double value) {
  if (value == 0 || !std::isfinite(value)) return QStringLiteral("0");
  const int magnitude = static_cast<int>(std::floor(std::log10(std::abs(value))));
  // Four significant digits: 0.255 has magnitude −1 and gets four decimals ("0.2550"), and 200
  // gets one ("200.0"). 12345 clamps to no decimals, and 0.0001234 is capped at six ("0.000123").
  return QString::number(value, 'f', std::clamp(3 - magnitude, 0, 6));
}

QcBrowser::QcBrowser(Database& db, Prompter& prompter, QString settingsPath)
    : db_(db), prompter_(prompter), settingsPath_(std::move(settingsPath)) {}

QStringList QcBrowser::chooseItem(const QString& item) {
  item_ = item;
  month_ = kMonthPrompt;
  lot_ = kLotPrompt;
  // Settings are reread on every item choice, and month and lot go back to their prompts, so later
  // choices start fresh.
  settings_ = QcSettings::read(settingsPath_);
  QStringList months{kMonthPrompt};
  for (const CliniExamListRow& row : SelectItemRows(db_, item)) {
    const QString key = MonthKey(row.value("送检日期"));
    // Months keep the order in which they first appear in the rows, after the prompt.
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
  // Rows are reloaded only when a month is chosen; otherwise qcRows_ keeps what it held.
  if (month_ != kMonthPrompt)
    qcRows_ = inMonth(SelectQualityControlRows(db_, item_, month_, lot), month_);
  else
    prompter_.information("请选择检测月份！");
  // level_ becomes the first level in the rows' order, or an empty string when no rows are loaded.
  level_ = levels().value(0);
  reloadNotes();
  drawEnabled_ = true;
}

QStringList QcBrowser::levels() const {
  QStringList levels;
  for (const CliniExamListRow& row : qcRows_)
    if (!levels.contains(LevelOf(row))) levels << LevelOf(row);
  return levels;
}

void QcBrowser::chooseLevel(const QString& level) {
  if (levels().contains(level)) level_ = level;
}

QString QcBrowser::rememberedTarget() const { return settings_.target(item_, level_); }
QString QcBrowser::rememberedSd() const { return settings_.sd(item_, level_); }

void QcBrowser::reloadNotes() { notes_ = ReadQcPointNotes(db_, IdsOf(qcRows_)); }

QList<CliniExamListRow> QcBrowser::levelRows() const {
  QList<CliniExamListRow> rows;
  for (const CliniExamListRow& row : qcRows_)
    if (LevelOf(row) == level_) rows << row;
  return rows;
}

QList<QcDayPoint> QcBrowser::pointsOf(const QString& level) const {
  std::array<std::optional<QcDayPoint>, 31> lastOfDay;
  for (const CliniExamListRow& row : qcRows_) {
    if (LevelOf(row) != level) continue;
    const QcDayPoint point = PointOf(row, notes_);
    // A later row of the same day replaces an earlier one, so each day plots its last result. Days
    // whose value is 0 are then dropped, and the list comes out in day order.
    if (point.day > 0) lastOfDay[point.day - 1] = point;
  }
  QList<QcDayPoint> points;
  for (const auto& point : lastOfDay)
    if (point && point->value != 0) points << *point;
  return points;
}

QList<QcDayPoint> QcBrowser::points() const { return pointsOf(level_); }

QcChartData QcBrowser::chartOf(const QString& level, double target, double sd) const {
  QcChartData chart{target, sd, {}, {}, {}, {}};
  for (const QcDayPoint& point : pointsOf(level)) {
    // point.day is 1..31 here because pointsOf drops day 0, so the index stays in range.
    chart.daily[point.day - 1] = point.value;
    chart.excluded[point.day - 1] = point.note.excluded;
    chart.controlLots[point.day - 1] = point.controlLot;
    chart.comments[point.day - 1] = point.note.comment;
  }
  return chart;
}

std::vector<QcLevelChart> QcBrowser::levelCharts() const {
  const QStringList names = levels();
  // Fewer than two levels, or any level without a numeric target and a positive SD, yields an
  // empty list, so the combined chart needs every level scorable.
  if (names.size() < 2) return {};
  std::vector<QcLevelChart> charts;
  for (const QString& level : names) {
    const std::optional<double> t = numberOf(settings_.target(item_, level)), s = numberOf(settings_.sd(item_, level));
    if (!t || !s || !(*s > 0)) return {};
    charts.push_back({level, chartOf(level, *t, *s)});
  }
  return charts;
}

// A level of a two-level laboratory keeps its own line, so one level's target never
// overwrites the other's; a single-level laboratory keeps the five lines as they always were.
void QcBrowser::saveTargets(const QString& target, const QString& sd, int printScale) {
  // The file is reread first, so the write starts from what is stored now rather than from the
  // copy read at chooseItem.
  settings_ = QcSettings::read(settingsPath_);
  if (levels().size() > 1 || settings_.hasLevelLine(item_, level_))
    settings_.setLevelTargetAndSd(item_, level_, target, sd);
  else
    settings_.setTargetAndSd(item_, target, sd);
  settings_.printScale = printScale;
  QString error;
  if (!settings_.write(settingsPath_, &error)) prompter_.error("质控设置无法保存：" + error);
}

std::optional<QcLotTarget> QcBrowser::setTargetFromNewLot() {
  const QList<QcDayPoint> month = points();
  // The lot comes from the last plotted day of the chosen level.
  const QString lot = month.isEmpty() ? QString() : month.last().controlLot;
  if (lot.isEmpty()) {
    prompter_.information(QStringLiteral("本月质控结果没有质控品批号（样品批号），无法按新批号定靶！"));
    return std::nullopt;
  }
  const QList<CliniExamListRow> rows =
      LoadCliniExamList(db_, {{"样品批号", lot, CliniExamListFilter::Match::Equal},
                              {"检测项目", "%" + item_ + "%", CliniExamListFilter::Match::Like}});
  QList<CliniExamListRow> ofLevel;
  for (const CliniExamListRow& row : rows)
    if (LevelOf(row) == level_) ofLevel << row;
  const QMap<qint64, QcPointNote> notes = ReadQcPointNotes(db_, IdsOf(ofLevel));
  QList<QcDayPoint> results;
  for (const CliniExamListRow& row : ofLevel) results << PointOf(row, notes);
  QcLotTarget lotTarget = LotTargetOf(results);
  lotTarget.lot = lot;
  // The zero-SD check can only fire once enough results were found, for example twenty identical
  // values; both refusals leave the settings untouched.
  if (lotTarget.enough() && !(lotTarget.sd > 0)) {
    prompter_.information(QStringLiteral("质控品批号 %1 的前%2个结果完全相同，SD为0，不能作为靶值和SD！")
                              .arg(lot)
                              .arg(kLotTargetCount));
    return std::nullopt;
  }
  if (!lotTarget.enough()) {
    prompter_.information(QStringLiteral("质控品批号 %1 只有%2个可用结果，需要前%3个结果才能计算靶值和SD！")
                              .arg(lot)
                              .arg(lotTarget.usable)
                              .arg(kLotTargetCount));
    return std::nullopt;
  }
  // The saved texts are the four-significant-digit forms, and the print scale stays as it was.
  saveTargets(QcNumberText(lotTarget.mean), QcNumberText(lotTarget.sd), settings_.printScale);
  return lotTarget;
}

std::optional<QcChartData> QcBrowser::draw(const QString& target, const QString& sd, int printScale) {
  std::optional<QcChartData> chart;
  const std::optional<double> t = numberOf(target), s = numberOf(sd);
  if (item_ == kItemPrompt || month_ == kMonthPrompt || lot_ == kLotPrompt) {
    prompter_.information("请选择检测项目、月份以及试剂批号！");
  } else if (!t || !s || *s == 0) {
    prompter_.error("靶值和SD必须是数字，SD不能为0！");
  } else {
    saveTargets(target.trimmed(), sd.trimmed(), printScale);
    chart = chartOf(level_, *t, *s);
  }
  // The export table is rebuilt from the loaded rows whichever branch ran.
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
    // Dates come from the first and last loaded rows, cut to ten characters; the lot is the last
    // row's reagent lot.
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
    // The last five characters are taken as the unit: "0.30 EU/mL" splits into "0.30" and "EU/mL".
    exportTable_.append({row.value("送检日期"), value.left(value.size() - 5).trimmed(), value.right(5)});
  }
}

}  // namespace tubalyx
