#pragma once
// The monthly quality-control chart of the positive control samples (rows whose 姓名 contains
// "质控阳性"): the remembered targets (zk.txt), month keys and days of a 送检日期, the value of
// a result, the daily values of a month, and the window's choices without the window.
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

#include "db/CliniExamListTable.h"

namespace tubalyx {

class Database;
class Prompter;

// zk.txt: target and SD of each item and the print scale, five plain lines.
struct QcSettings {
  QString glucanTarget = "200";
  QString glucanSd = "25";
  QString endotoxinTarget = "0.25";
  QString endotoxinSd = "0.05";
  int printScale = 300;

  // Missing file or missing lines keep the defaults; a print scale that is not a non-zero whole
  // number reads as 300. Never fails.
  static QcSettings read(const QString& path);
  bool write(const QString& path, QString* error = nullptr) const;
  // Target and SD of an item ("真菌葡聚糖" or "脂多糖").
  QString target(const QString& item) const;
  QString sd(const QString& item) const;
  void setTargetAndSd(const QString& item, const QString& target, const QString& sd);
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
  QList<CliniExamListRow> qcRows_;
  QList<QStringList> exportTable_;
  bool drawEnabled_ = false;
};

}  // namespace tubalyx
