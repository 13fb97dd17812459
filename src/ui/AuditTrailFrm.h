#pragma once
// The audit-trail window (administrators): filters by a range of dates, a user, an action and
// part of a record, "查询" shows the rows newest first with old and new value side by side, in
// local time; the shown rows print through the one print path and export as a workbook. It
// reads the trail and changes nothing.
#include <QDialog>
#include <memory>

#include "app/AuditTrailBrowser.h"
#include "ui/SpreadsheetExport.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace tubalyx {
class Clock;
class Database;
class Prompter;
}  // namespace tubalyx

namespace tubalyx::ui {

class AuditRowsModel;

class TAuditTrailFrm : public QDialog {
  Q_OBJECT
 public:
  TAuditTrailFrm(Database& db, const Clock& clock, Prompter& prompter, QWidget* parent = nullptr);
  ~TAuditTrailFrm() override;

  // "查询": the chosen filter, rows shown; a filter that cannot run is told.
  void runQuery();

  const AuditTrailBrowser& browser() const { return browser_; }
  QDateEdit* fromBox() const { return from_; }
  QDateEdit* toBox() const { return to_; }
  QComboBox* userBox() const { return user_; }
  QComboBox* actionBox() const { return action_; }
  QLineEdit* recordBox() const { return record_; }
  QPushButton* queryButton() const { return query_; }
  QPushButton* printButton() const { return print_; }
  QPushButton* exportButton() const { return export_; }
  QTableView* table() const { return table_; }
  QLabel* summary() const { return summary_; }
  void setFileOpener(FileOpener opener) { opener_ = std::move(opener); }

 private:
  void buildFilters();
  void buildButtons();
  AuditTrailChoice choice() const;
  void showRows();
  void exportRows();

  AuditTrailBrowser browser_;
  Prompter& prompter_;
  FileOpener opener_ = DesktopOpener();
  QDateEdit* from_ = nullptr;
  QDateEdit* to_ = nullptr;
  QComboBox* user_ = nullptr;
  QComboBox* action_ = nullptr;
  QLineEdit* record_ = nullptr;
  QPushButton* query_ = nullptr;
  QPushButton* print_ = nullptr;
  QPushButton* export_ = nullptr;
  QPushButton* close_ = nullptr;
  QLabel* summary_ = nullptr;
  QTableView* table_ = nullptr;
  AuditRowsModel* model_ = nullptr;
};

}  // namespace tubalyx::ui
