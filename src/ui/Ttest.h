#pragma once
// The self-test window "Tubalyx（Tubalyx）系统自检": 30 minutes of temperature and well readings,
// the temperature chart, each well's baseline and deviations, and the printed self-test
// report. The rules live in SelfTest / SelfTestRun; this window shows them.
#include <QDialog>

#include "base/Clock.h"
#include "base/DataPaths.h"
#include "instrument/SelfTestRun.h"
#include "report/SelfTestReportPage.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace tubalyx {
class Prompter;
class SerialLink;
struct RunState;
}  // namespace tubalyx

namespace tubalyx::ui {

class Ttest : public QDialog {
  Q_OBJECT
 public:
  // `model` is the instrument number the product window shows.
  Ttest(const DataPaths& paths, RunState& state, SerialLink& link, Prompter& prompter, const QString& model,
        QWidget* parent = nullptr, const Clock& clock = SystemClock::instance());
  ~Ttest() override;

  SelfTestRun& run() { return run_; }
  QTableWidget* wellGrid() const { return grid_; }
  QPushButton* startButton() const { return start_; }
  QPushButton* stopButton() const { return stop_; }
  QPushButton* printButton() const { return print_; }
  QPushButton* endButton() const { return end_; }
  QLineEdit* statusBox() const { return status_; }
  QLineEdit* modelBox() const { return modelBox_; }
  QLineEdit* temperatureBox() const { return temperature_; }
  QLineEdit* timeBox() const { return time_; }
  QSpinBox* scaleBox() const { return scale_; }
  // The report page as "打印报告" prints it.
  SelfTestReport report() const;

 protected:
  void closeEvent(QCloseEvent* event) override;
  // Esc closes through closeEvent too, so a running test keeps its window.
  void reject() override { close(); }

 private:
  void startTest();
  void stopped(bool linkLost);
  void showCycle();
  void showChart();

  DataPaths paths_;
  RunState& state_;
  Prompter& prompter_;
  const Clock& clock_;
  QString model_;
  SelfTestRun run_;
  QLabel* chart_ = nullptr;
  QTableWidget* grid_ = nullptr;
  QLineEdit* modelBox_ = nullptr;
  QLineEdit* temperature_ = nullptr;
  QLineEdit* time_ = nullptr;
  QLineEdit* status_ = nullptr;
  QSpinBox* scale_ = nullptr;
  QPushButton* start_ = nullptr;
  QPushButton* stop_ = nullptr;
  QPushButton* print_ = nullptr;
  QPushButton* end_ = nullptr;
};

}  // namespace tubalyx::ui
