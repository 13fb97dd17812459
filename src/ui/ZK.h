#pragma once
// The quality-control window "质控分析": the Levey-Jennings chart of one item, month and reagent
// lot, its printing and the export of its data. The rules live in QcBrowser and the chart
// drawing; this window binds them to controls.
#include <QDialog>
#include <optional>
#include <vector>

#include "base/Clock.h"

#include "base/DataPaths.h"
#include "clinical/QcPointEditor.h"
#include "clinical/QualityControl.h"
#include "report/PageSource.h"
#include "ui/SpreadsheetExport.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace tubalyx {
class Database;
class Prompter;
struct SiteSettings;
}  // namespace tubalyx

namespace tubalyx::ui {

class TZK : public QDialog {
  Q_OBJECT
 public:
  // `user` is who comments on or excludes a point (the audit trail and the log name them).
  TZK(Database& db, const DataPaths& paths, const SiteSettings& settings, Prompter& prompter,
      QWidget* parent = nullptr, QString user = {}, const Clock& clock = SystemClock::instance());

  void setFileOpener(FileOpener opener) { opener_ = std::move(opener); }

  QComboBox* itemList() const { return item_; }
  QComboBox* monthList() const { return month_; }
  QComboBox* lotList() const { return lot_; }
  QLineEdit* targetBox() const { return target_; }
  QLineEdit* sdBox() const { return sd_; }
  QPushButton* drawButton() const { return draw_; }
  QPushButton* printButton() const { return print_; }
  QPushButton* exportButton() const { return export_; }
  QSpinBox* printScale() const { return scale_; }
  QLabel* chart() const { return chart_; }
  QLabel* rules() const { return rules_; }
  QLabel* statistics() const { return statistics_; }
  QComboBox* levelList() const { return level_; }
  QPushButton* lotTargetButton() const { return lotTarget_; }
  QPushButton* zChartButton() const { return zChart_; }
  QTableWidget* pointTable() const { return points_; }
  QPushButton* excludeButton() const { return exclude_; }
  QPushButton* commentButton() const { return comment_; }
  PageSource chartPages() const;

 private:
  void itemChosen();
  void monthChosen();
  void lotChosen();
  void drawChart();
  void exportData();
  void clearChart();
  void levelChosen();
  void showPicture();
  void fillPointTable();
  void toggleZChart();
  void setTargetFromNewLot();
  void toggleExcluded();
  void editComment();
  std::optional<QcDayPoint> chosenPoint();

  const SiteSettings& settings_;
  Prompter& prompter_;
  QcBrowser browser_;
  FileOpener opener_ = DesktopOpener();
  std::optional<QcChartData> drawn_;
  std::vector<QcLevelChart> levels_;  // two or more when the month has two control levels
  bool zShown_ = false;
  QcPointEditor editor_;
  QString user_;

  QComboBox* item_ = nullptr;
  QComboBox* month_ = nullptr;
  QComboBox* lot_ = nullptr;
  QLineEdit* target_ = nullptr;
  QLineEdit* sd_ = nullptr;
  QPushButton* draw_ = nullptr;
  QSpinBox* scale_ = nullptr;
  QPushButton* print_ = nullptr;
  QPushButton* export_ = nullptr;
  QLabel* chart_ = nullptr;
  QLabel* rules_ = nullptr;  // the Westgard rules the drawn month breaks
  QLabel* statistics_ = nullptr;
  QComboBox* level_ = nullptr;
  QPushButton* lotTarget_ = nullptr;
  QPushButton* zChart_ = nullptr;
  QTableWidget* points_ = nullptr;
  QPushButton* exclude_ = nullptr;
  QPushButton* comment_ = nullptr;
};

}  // namespace tubalyx::ui
