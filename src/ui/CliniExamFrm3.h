/*
 * Declares the report dialog around a ReportBrowser. Public accessors expose its controls and the
 * browser, the clock and file opener can be injected, and listPages and sheetPages build the print
 * pages whenever they are called. The private members keep the widgets that the build methods
 * create and the event handlers read.
 */
#pragma once
// The clinical report window "临床检查报告": filters over the stored results, the result list
// with print marks, the per-patient result sheet, their printing and the spreadsheet export.
// The rules live in ReportBrowser and the page layouts; this window binds them to controls.
#include <QDialog>
#include <memory>

#include "base/Clock.h"
#include "base/DataPaths.h"
#include "clinical/ReportBrowser.h"
#include "report/PageSource.h"
#include "ui/SpreadsheetExport.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTableView;
class QTableWidget;

namespace tubalyx {
class Database;
class Prompter;
struct RunState;
struct SiteSettings;
}  // namespace tubalyx

namespace tubalyx::ui {

class ReportSelectionModel;

class TCliniExamFrm3 : public QDialog {
  Q_OBJECT
 public:
  // The clock defaults to the system clock; a fixed clock makes the printed timestamps repeatable.
  TCliniExamFrm3(Database& db, const DataPaths& paths, const RunState& state, const SiteSettings& settings,
                 Prompter& prompter, QWidget* parent = nullptr, const Clock& clock = SystemClock::instance());
  ~TCliniExamFrm3() override;

  ReportBrowser& browser() { return browser_; }
  // Replaces how an exported file is opened; the quality control window gets the same opener.
  void setFileOpener(FileOpener opener) { opener_ = std::move(opener); }

  // Controls a test drives through real events.
  QTabWidget* pages() const { return pages_; }
  QComboBox* testTimeBox() const { return testTimeBox_; }
  QComboBox* examinerBox() const { return examinerBox_; }
  QComboBox* itemBox() const { return itemBox_; }
  QLineEdit* nameBox() const { return nameBox_; }
  QPushButton* searchButton() const { return search_; }
  QPushButton* qcButton() const { return qc_; }
  QTableView* grid() const { return grid_; }
  QLabel* detailBox() const { return details_; }
  QTableWidget* listGrid() const { return list_; }
  QPushButton* printListButton() const { return printList_; }
  QPushButton* printSheetButton() const { return printSheet_; }
  QPushButton* exportButton() const { return export_; }
  QComboBox* patientChooser() const { return patient_; }
  QSpinBox* listScale() const { return listScale_; }
  QSpinBox* sheetScale() const { return sheetScale_; }
  // Returns null when no tick carries that caption.
  QCheckBox* particularBox(const QString& caption) const;

  // The pages the print buttons hand to the print path (empty when refused).
  PageSource listPages() const;
  PageSource sheetPages() const;

 protected:
  void showEvent(QShowEvent* event) override;
  void done(int result) override;

 private:
  void buildDataPage(QWidget* page);
  void buildReportPage(QWidget* page);
  void buildSheetGroup(QWidget* page);
  QComboBox* filterBox(QWidget* parent, const QString& label, const QStringList& values, QRect where);
  ReportFilter currentFilter() const;
  void filterChanged();
  void searchName();
  void gridDoubleClicked(const QModelIndex& index);
  void showSelection();
  void pageChosen(int index);
  void fillList();
  void fillSheet();
  void patientChosen(int index);
  void listDoubleClicked(int row, int column);
  void exportList();
  void openQualityControl();
  void log(const QString& text) const;

  // The database, run state, settings, prompter and clock are held by reference and must outlive
  // the dialog; paths_ is held by value.
  Database& db_;
  DataPaths paths_;
  const RunState& state_;
  const SiteSettings& settings_;
  Prompter& prompter_;
  const Clock& clock_;
  ReportBrowser browser_;
  // Starts as the desktop opener until setFileOpener replaces it.
  FileOpener opener_ = DesktopOpener();
  // Set by the first show event so that the later ones skip loading and logging.
  bool activated_ = false;

  QTabWidget* pages_ = nullptr;
  QComboBox* testTimeBox_ = nullptr;
  QComboBox* examinerBox_ = nullptr;
  QComboBox* itemBox_ = nullptr;
  QComboBox* lotBox_ = nullptr;
  QLineEdit* nameBox_ = nullptr;
  QPushButton* search_ = nullptr;
  QPushButton* qc_ = nullptr;
  QTableView* grid_ = nullptr;
  ReportSelectionModel* model_ = nullptr;
  QLabel* details_ = nullptr;
  QTableWidget* list_ = nullptr;
  QLabel* listNote_ = nullptr;
  QPushButton* printList_ = nullptr;
  QSpinBox* listScale_ = nullptr;
  QPushButton* export_ = nullptr;
  QComboBox* patient_ = nullptr;
  // One box per sheetFields entry, in the same order.
  QList<QLineEdit*> fields_;
  QLineEdit* receiver_ = nullptr;
  QLineEdit* receivedAt_ = nullptr;
  QLineEdit* reportDate_ = nullptr;
  QLineEdit* missingReadings_ = nullptr;
  QTableWidget* resultTable_ = nullptr;
  QPlainTextEdit* notes_ = nullptr;
  // Sheet particulars first, then the notes and test-date ticks, in caption order.
  QList<QCheckBox*> ticks_;
  QPushButton* printSheet_ = nullptr;
  QSpinBox* sheetScale_ = nullptr;
};

}  // namespace tubalyx::ui
