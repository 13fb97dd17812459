#pragma once
// The monthly quality-control chart of the positive control samples (rows whose 姓名 contains
// "质控阳性"): the remembered targets (zk.txt), month keys and days of a 送检日期, the value of
// a result, the daily values of a month, and the window's choices without the window.
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

#include "db/CliniExamListTable.h"
#include "db/QcPointNotesTable.h"

namespace tubalyx {

class Database;
class Prompter;

// zk.txt: target and SD of each item and the print scale, five plain lines. A laboratory that
// runs two control levels keeps the target and SD of each named level on a line of its own after
// the fifth ("脂多糖<TAB>质控阳性2<TAB>0.5<TAB>0.08"), which readers of the five lines never see.
struct QcSettings {
  QString glucanTarget = "200";
  QString glucanSd = "25";
  QString endotoxinTarget = "0.25";
  QString endotoxinSd = "0.05";
  int printScale = 300;
  QMap<QString, QPair<QString, QString>> levelTargets;  // "item<TAB>level" -> target, SD

  // Missing file or missing lines keep the defaults; a print scale that is not a non-zero whole
  // number reads as 300. Never fails.
  static QcSettings read(const QString& path);
  bool write(const QString& path, QString* error = nullptr) const;
  // Target and SD of an item ("真菌葡聚糖" or "脂多糖").
  QString target(const QString& item) const;
  QString sd(const QString& item) const;
  void setTargetAndSd(const QString& item, const QString& target, const QString& sd);
  // A named level's own target and SD when it has a line, else the item's.
  bool hasLevelLine(const QString& item, const QString& level) const;
  QString target(const QString& item, const QString& level) const;
  QString sd(const QString& item, const QString& level) const;
  void setLevelTargetAndSd(const QString& item, const QString& level, const QString& target, const QString& sd);
};

// "2017-05-12_..." -> "2017-05"; "2017-5-12_..." -> "2017-5".
QString MonthKey(const QString& testDate);
// The day of the month of a 送检日期 ("2017-05-12_09:00" and "2017-5-5_09:00" give 12 and 5);
// 0 when there is none.
int DayOf(const QString& testDate);
// The number before the first blank of a 实测值; 0 for bounds ("<0.025 EU/mL"), "Error!" and other texts.
double QcValue(const QString& result);

using DailyValues = std::array<double, 31>;  // index 0 = day 1; 0 = no value that day
// The last row's value of each day, in the rows' order.
DailyValues DailyValuesOf(const QList<CliniExamListRow>& rows);

struct QcChartData {
  double target = 0;
  double sd = 1;
  DailyValues daily{};
  // Days whose result a user left out of the statistics and the rule checks: still plotted
  // (hollow), but neither counted nor judged nor breaking a run of consecutive points.
  std::array<bool, 31> excluded{};
  // The control material's lot (样品批号) of each day's result; the chart marks where it changes.
  std::array<QString, 31> controlLots{};
  std::array<QString, 31> comments{};  // what a user noted about each day's result
};

// The chart's own statistics over the plotted days that are not excluded (SD with n − 1).
struct QcStatistics {
  int count = 0;
  int excluded = 0;
  double mean = 0;
  double sd = 0;  // 0 with fewer than two values
  double cv = 0;  // percent; 0 when the mean is 0
};
QcStatistics QcStatisticsOf(const QcChartData& chart);
// "n=12  均值=0.2550  SD=0.0290  CV=11.4%  排除1点", digits fixed whatever the locale.
QString QcStatisticsLine(const QcStatistics& statistics);

// One plotted result: the last control result of its day, with what a user noted about it.
struct QcDayPoint {
  int day = 0;
  qint64 cliniId = 0;
  QString testDate;
  QString level;       // 姓名 of the control ("质控阳性+")
  QString controlLot;  // 样品批号
  double value = 0;
  QcPointNote note;
};

// A new control lot's target: mean and SD (n − 1) of its first kLotTargetCount usable results in
// measuring order; excluded results and results without a value (bounds, "Error!") are skipped.
inline constexpr int kLotTargetCount = 20;
struct QcLotTarget {
  double mean = 0;
  double sd = 0;
  int usable = 0;  // usable results found (all of them when fewer than needed)
  QString lot;
  bool enough() const { return usable >= kLotTargetCount; }
};
QcLotTarget LotTargetOf(const QList<QcDayPoint>& resultsInOrder);
// Target and SD as typed into the boxes: four significant digits, "." whatever the locale.
QString QcNumberText(double value);

// One control level of a month for the combined z-score chart.
struct QcLevelChart {
  QString level;
  QcChartData chart;
};

// The heading of the printed chart.
struct QcHeading {
  QString unitName;
  QString item;
  QString firstDate;  // first 10 characters of the first row's 送检日期
  QString lastDate;
  QString lot;        // of the last row
  QString target;
  QString sd;
};

inline const QStringList kQcItems = {QStringLiteral("真菌葡聚糖"), QStringLiteral("脂多糖")};
inline const QString kItemPrompt = QStringLiteral("选择检测项目");
inline const QString kMonthPrompt = QStringLiteral("月份");
inline const QString kLotPrompt = QStringLiteral("试剂批号");

class QcBrowser {
 public:
  QcBrowser(Database& db, Prompter& prompter, QString settingsPath);

  // Each returns the new entries of the next list (prompt first).
  QStringList chooseItem(const QString& item);
  QStringList chooseMonth(const QString& month);
  void chooseLot(const QString& lot);

  // The control levels (distinct 姓名 of the chosen rows, in measuring order) and the one the
  // Levey-Jennings chart shows; with one level the list has one entry.
  QStringList levels() const;
  void chooseLevel(const QString& level);
  const QString& level() const { return level_; }
  // The chosen level's target and SD as remembered.
  QString rememberedTarget() const;
  QString rememberedSd() const;
  // The plotted results of the chosen level, day by day, with their notes.
  QList<QcDayPoint> points() const;
  // Reads the notes again (after a point was changed).
  void reloadNotes();
  // Every level of the month as z-scores against its remembered target and SD; empty with one
  // level or when a level's target or SD is not a usable number.
  std::vector<QcLevelChart> levelCharts() const;
  // The chosen level's newest control lot and the mean and SD of its first results, over every
  // month and reagent lot of the item. Tells the user and gives nothing when there is no lot or
  // fewer than kLotTargetCount usable results; otherwise remembers them as the level's target.
  std::optional<QcLotTarget> setTargetFromNewLot();

  const QcSettings& settings() const { return settings_; }
  bool drawEnabled() const { return drawEnabled_; }
  // "绘质控图": the chart to draw, or nothing (with a message) when a choice or a number is
  // missing. Saves the targets and the scale; the export table follows the selection in every case.
  std::optional<QcChartData> draw(const QString& target, const QString& sd, int printScale);
  // "打印质控图": false with the message when the item or month is not chosen.
  bool mayPrint() const;
  QcHeading heading(const QString& unitName, const QString& target, const QString& sd) const;
  // Date, value and unit of each quality-control row (no header).
  const QList<QStringList>& exportTable() const { return exportTable_; }

 private:
  void rebuildExportTable();

  Database& db_;
  Prompter& prompter_;
  QString settingsPath_;
  QcSettings settings_;
  QString item_ = kItemPrompt;
  QString month_ = kMonthPrompt;
  QString lot_ = kLotPrompt;
  QList<CliniExamListRow> levelRows() const;
  QList<QcDayPoint> pointsOf(const QString& level) const;
  QcChartData chartOf(const QString& level, double target, double sd) const;
  void saveTargets(const QString& target, const QString& sd, int printScale);

  QString level_;
  QMap<qint64, QcPointNote> notes_;
  QList<CliniExamListRow> qcRows_;
  QList<QStringList> exportTable_;
  bool drawEnabled_ = false;
};

}  // namespace tubalyx
