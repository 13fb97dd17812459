/*
 * Builds the audit-trail dialog: a filter row, a table view backed by AuditRowsModel, and a row
 * with the summary, print, export and close buttons. The browser object runs each query and holds
 * the resulting rows, cells, summary and problem text. The table, printout and export all read
 * from the browser. The constructor creates the vertical layout before the two build steps,
 * because both add their rows to layout(). It runs the default query once before the dialog is
 * shown.
 */
#include "ui/AuditTrailFrm.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <iterator>

#include "base/Prompter.h"
#include "ui/AuditRowsModel.h"
#include "ui/PagePrinting.h"

namespace tubalyx::ui {

namespace {

const QString kEvery = QStringLiteral("全部");
// This also caps the record filter box, so no typed filter is longer than the printed head can
// carry.
constexpr int kRecordTextLength = 100;  // the printed head has room for this much

QDateEdit* DateBox(QWidget* parent, const QDate& date) {
  auto* box = new QDateEdit(date, parent);
  box->setDisplayFormat("yyyy-MM-dd");
  box->setCalendarPopup(true);
  return box;
}

// "全部" first (no value), then one entry per name, the name as its value: a user who happens
// to be called "全部" is still told apart from every user.
QComboBox* PickerOf(QWidget* parent, const QStringList& names) {
  auto* box = new QComboBox(parent);
  box->addItem(kEvery, QString());
  for (const QString& name : names) box->addItem(name, name);
  box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  return box;
}

QPushButton* PlainButton(const QString& text, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setAutoDefault(false);  // Enter runs the query, never prints, exports or closes
  return button;
}

}  // namespace

// Order matters here: the layout must exist before buildFilters, and the summary label must exist
// before buildButtons places it. runQuery comes last, so the dialog opens with the browser's
// default filter already applied.
TAuditTrailFrm::TAuditTrailFrm(Database& db, const Clock& clock, Prompter& prompter, QWidget* parent)
    : QDialog(parent), browser_(db, clock), prompter_(prompter) {
  setWindowTitle("审计追踪");
  setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
  resize(1280, 640);
  auto* rows = new QVBoxLayout(this);
  buildFilters();
  table_ = new QTableView(this);
  model_ = new AuditRowsModel(table_);
  table_->setModel(model_);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setWordWrap(false);
  table_->verticalHeader()->setDefaultSectionSize(22);
  table_->horizontalHeader()->setStretchLastSection(true);
  // Starting widths for the first ten columns, in pixels. The last column still stretches to the
  // window's width.
  const int widths[] = {60, 140, 80, 100, 100, 110, 280, 90, 140, 140};
  for (int column = 0; column < int(std::size(widths)); ++column) table_->setColumnWidth(column, widths[column]);
  summary_ = new QLabel(this);
  rows->addWidget(table_, 1);
  buildButtons();
  runQuery();
}

TAuditTrailFrm::~TAuditTrailFrm() = default;

void TAuditTrailFrm::buildFilters() {
  auto* row = new QHBoxLayout;
  // Both date boxes start from the browser's default range.
  const AuditTrailChoice start = browser_.defaultChoice();
  from_ = DateBox(this, start.from);
  to_ = DateBox(this, start.to);
  user_ = PickerOf(this, browser_.users());
  action_ = PickerOf(this, AuditTrailBrowser::actions());
  record_ = new QLineEdit(this);
  record_->setMaxLength(kRecordTextLength);
  record_->setPlaceholderText("记录中的文字");
  query_ = new QPushButton("查询", this);
  query_->setDefault(true);
  connect(query_, &QPushButton::clicked, this, &TAuditTrailFrm::runQuery);
  for (auto [caption, box] : std::initializer_list<std::pair<const char*, QWidget*>>{
           {"从", from_}, {"至", to_}, {"用户", user_}, {"操作", action_}, {"记录", record_}}) {
    row->addWidget(new QLabel(caption, this));
    // Only the record text box takes the spare width of the filter row.
    row->addWidget(box, box == record_ ? 1 : 0);
  }
  row->addWidget(query_);
  // The cast relies on the constructor having given the dialog a QVBoxLayout.
  static_cast<QVBoxLayout*>(layout())->addLayout(row);
}

void TAuditTrailFrm::buildButtons() {
  auto* row = new QHBoxLayout;
  print_ = PlainButton("打印", this);
  // The page source is asked for at print time, so it prints whatever the latest query left in the
  // browser.
  OfferPrinting(print_, [this] { return browser_.pages(); }, prompter_, "审计追踪.pdf");
  export_ = PlainButton("导出至Excel", this);
  connect(export_, &QPushButton::clicked, this, &TAuditTrailFrm::exportRows);
  close_ = PlainButton("返  回", this);
  connect(close_, &QPushButton::clicked, this, &QDialog::reject);
  row->addWidget(summary_, 1);
  row->addWidget(print_);
  row->addWidget(export_);
  row->addWidget(close_);
  static_cast<QVBoxLayout*>(layout())->addLayout(row);
}

// The "全部" entries carry an empty value, so an empty user or action here means no filter on it.
// The record text is trimmed of surrounding spaces.
AuditTrailChoice TAuditTrailFrm::choice() const {
  return {from_->date(), to_->date(), user_->currentData().toString(), action_->currentData().toString(),
          record_->text().trimmed()};
}

void TAuditTrailFrm::runQuery() {
  const bool ran = browser_.query(choice());
  showRows();
  // The constructor's query runs before the dialog is visible, so a failure there shows no message
  // box, only the red summary.
  if (!ran && isVisible()) prompter_.warning(browser_.problem());
}

void TAuditTrailFrm::showRows() {
  // The model points at the browser's own row vector, a member that lives as long as this dialog.
  // Calling it again after every query resets the view.
  model_->showRows(&browser_.rows());
  summary_->setText(browser_.summary());
  // A shortened list or a failure must not pass for the whole answer.
  const bool incomplete = browser_.truncated() || !browser_.problem().isEmpty();
  summary_->setStyleSheet(incomplete ? "color: red" : "");
}

void TAuditTrailFrm::exportRows() {
  // The export takes the browser's cells for the current query, so it matches what the table
  // shows.
  ExportToSpreadsheet(this, browser_.cells(), prompter_, "审计追踪.xlsx", opener_, "审计追踪");
}

}  // namespace tubalyx::ui
