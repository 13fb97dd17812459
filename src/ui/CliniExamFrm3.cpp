/*
 * Builds the clinical report dialog from two working tabs and a closing tab, and hands every
 * control event to a ReportBrowser that holds the filter, the selection, the result list and the
 * current sheet. The data page's filter boxes, name search and double click change the browser's
 * selection, which a table model reads on demand. Moving to the report page asks the browser for
 * its list and sheet, then fills the widgets from them. The print scales are read from the scale
 * file on first show and written back in done(), where the exit is also logged. Printing and
 * export read the browser's list and sheet at the moment they are asked.
 */
#include "ui/CliniExamFrm3.h"

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>

#include "app/PrintScales.h"
#include "db/MissingReadings.h"
#include "base/SiteSettings.h"
#include "base/Prompter.h"
#include "base/RunState.h"
#include "log/OperationLog.h"
#include "clinical/ResultListPages.h"
#include "clinical/ResultSheetPage.h"
#include "ui/PagePrinting.h"
#include "ui/PlacedWidgets.h"
#include "ui/ZK.h"

namespace tubalyx::ui {

namespace {

constexpr int kListScaleLine = 4;   // PrtScale.txt line 5
constexpr int kSheetScaleLine = 5;  // PrtScale.txt line 6
// Longest text that can be typed into a filter box; filterBox applies it to each box's line edit.
constexpr int kFilterTextMax = 20;

// name is both the grid's header caption and the key that data() looks a selection row up by;
// width is the pixel width that buildDataPage gives the column.
struct GridColumn {
  const char* name;
  int width;
};
// The order here is the grid's column order, and each name must match a key carried by the
// browser's selection rows.
constexpr GridColumn kGridColumns[] = {{"姓名", 187},   {"性别", 40},     {"年龄", 40},     {"病历号", 130}, {"标本编号", 130},
                                       {"稀释倍数", 60}, {"检测项目", 140}, {"实测值", 120}, {"变异系数", 60}};
// One pixel width per result list column; the static_assert stops the build if kResultListColumns
// changes and this array does not.
constexpr int kListWidths[] = {30, 130, 80, 90, 50, 60, 120, 70, 70, 55, 110};
static_assert(std::size(kListWidths) == kResultListColumns);
// The window fits a 1366-pixel screen with its frame; the result list shows all its columns.
constexpr int kWindowWidth = 1330;
// The sheet group starts just right of the list, at kListWidth + 16, and the list note's width is
// also derived from this value.
constexpr int kListWidth = 890;
// Shared width of the data page's group, grid and detail label: 1330 - 16 = 1314.
constexpr int kPageWidth = kWindowWidth - 16;
// Widths in a 640-pixel design, one per result table column. buildSheetGroup scales each one to
// the 388-pixel table, so 160 becomes 160 * 388 / 640 = 97 by integer division. The zero belongs
// to the column that is hidden.
constexpr int kResultTableWidths[] = {40, 160, 100, 80, 0, 80, 180};

// Sheet display fields: caption and the column they show.
const QList<std::pair<QString, QString>>& sheetFields() {
  // Built once on the first call and shared by buildSheetGroup and fillSheet, so fields_[i] and
  // entry i line up by index. The caption and the row key can differ, so the second value alone
  // decides which column a box reads.
  static const QList<std::pair<QString, QString>> fields = {
      {"性别", "性别"},     {"年龄", "年龄"},         {"病历号", "病历号"},     {"科别", "科别"},
      {"住院号", "住院号"}, {"床号", "床号"},         {"样本品种", "样品品种"}, {"样本编号", "标本编号"},
      {"送检医生", "送检医生"}, {"样本状态", "样本状态"}, {"诊断", "诊断"},     {"检验日期", "送检日期"}};
  return fields;
}

// Percentage box for a print scale, ranging from 0 to 500 in steps of 10 and starting at 150;
// showEvent then overwrites the start value with the stored scale.
QSpinBox* scaleBox(QWidget* parent, QRect where) {
  auto* box = Placed(new QSpinBox(parent), where);
  box->setRange(0, 500);
  box->setSingleStep(10);
  box->setValue(150);
  return box;
}

// Only the editable flag is cleared, so the item can still be selected.
QTableWidgetItem* readOnlyItem(const QString& text) {
  auto* item = new QTableWidgetItem(text);
  item->setFlags(item->flags() & ~Qt::ItemIsEditable);
  return item;
}

}  // namespace

// The grid over the browser's current selection, read on demand so a large selection costs no widgets.
class ReportSelectionModel final : public QAbstractTableModel {
 public:
  // Keeps only a reference to the browser and asks it again on every call, so the model never
  // holds a copy of the rows.
  explicit ReportSelectionModel(const ReportBrowser& browser, QObject* parent)
      : QAbstractTableModel(parent), browser_(browser) {}
  // The count is the selection size at the moment the view asks. After any change to the browser's
  // selection, reset() has to run before the view reads again, which is why showSelection starts
  // with it.
  int rowCount(const QModelIndex& = {}) const override { return static_cast<int>(browser_.selection().size()); }
  int columnCount(const QModelIndex& = {}) const override { return std::size(kGridColumns); }
  QVariant data(const QModelIndex& index, int role) const override {
    // Only display text is served; every other role falls back to the view's defaults.
    if (role != Qt::DisplayRole || !index.isValid()) return {};
    // Each cell is the selection row's value under the column's caption.
    return browser_.selection()[index.row()].value(kGridColumns[index.column()].name);
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (role != Qt::DisplayRole) return {};
    // Row headers count from 1.
    return orientation == Qt::Horizontal ? QVariant(kGridColumns[section].name) : QVariant(section + 1);
  }
  // An empty reset makes attached views drop what they cached and ask the browser again for the
  // row count and the cells.
  void reset() {
    beginResetModel();
    endResetModel();
  }

 private:
  const ReportBrowser& browser_;
};

// The browser is built on the same database, prompter and clock. It already supplies the filter
// lists while the data page is built, but activate runs only in showEvent.
TCliniExamFrm3::TCliniExamFrm3(Database& db, const DataPaths& paths, const RunState& state,
                               const SiteSettings& settings, Prompter& prompter, QWidget* parent, const Clock& clock)
    : QDialog(parent),
      db_(db),
      paths_(paths),
      state_(state),
      settings_(settings),
      prompter_(prompter),
      clock_(clock),
      browser_(db, prompter, clock) {
  setWindowTitle("临床检查报告");
  setFixedSize(kWindowWidth, 686);
  // Tabs sit at the bottom. The third tab's page stays empty, and choosing it closes the window
  // through pageChosen.
  pages_ = Placed(new QTabWidget(this), QRect(0, 0, kWindowWidth, 686));
  pages_->setTabPosition(QTabWidget::South);
  auto* data = new QWidget;
  auto* report = new QWidget;
  pages_->addTab(data, "临床检查数据");
  pages_->addTab(report, "临床报告单");
  pages_->addTab(new QWidget, "返   回");
  buildDataPage(data);
  buildReportPage(report);
  // Connected only after the tabs are added, so adding the first tab, which sets the current
  // index, does not call pageChosen.
  connect(pages_, &QTabWidget::currentChanged, this, &TCliniExamFrm3::pageChosen);
  // Return in a filter box filters (and in the name box searches) instead of pressing a button.
  for (QPushButton* button : findChildren<QPushButton*>()) button->setAutoDefault(false);
}

TCliniExamFrm3::~TCliniExamFrm3() = default;

// The caption is placed 22 pixels above the box. The no-limit entry goes in first, so index 0 and
// the initial text are always "no limit". Choosing an entry or pressing Return in typed text both
// re-filter; typing alone does not.
QComboBox* TCliniExamFrm3::filterBox(QWidget* parent, const QString& label, const QStringList& values, QRect where) {
  Label(parent, label, QRect(where.x(), where.y() - 22, where.width(), 20));
  auto* box = Placed(new QComboBox(parent), where);
  box->setEditable(true);
  box->addItem(kNoLimit);
  box->addItems(values);
  box->lineEdit()->setMaxLength(kFilterTextMax);
  box->setInsertPolicy(QComboBox::NoInsert);  // a typed prefix filters; it does not join the list
  connect(box, &QComboBox::activated, this, &TCliniExamFrm3::filterChanged);
  connect(box->lineEdit(), &QLineEdit::returnPressed, this, &TCliniExamFrm3::filterChanged);
  return box;
}

// The lot box is built like the other filter boxes but has no values and stays disabled, so it
// always reads no-limit; currentFilter leaves it out.
void TCliniExamFrm3::buildDataPage(QWidget* page) {
  auto* group = Placed(new QGroupBox("数据选择", page), QRect(8, 6, kPageWidth, 74));
  testTimeBox_ = filterBox(group, "检测时间", browser_.testTimes(), QRect(10, 42, 200, 24));
  examinerBox_ = filterBox(group, "检 验 员", browser_.examiners(), QRect(220, 42, 130, 24));
  itemBox_ = filterBox(group, "检测项目", browser_.items(), QRect(360, 42, 150, 24));
  lotBox_ = filterBox(group, "试  剂 批  号", {}, QRect(520, 42, 130, 24));
  lotBox_->setEnabled(false);
  Label(group, "患者姓名", QRect(670, 20, 150, 20));
  nameBox_ = Box(group, QRect(670, 42, 150, 24));
  search_ = Button(group, "检索", QRect(830, 41, 80, 26));
  qc_ = Button(group, "质控", QRect(920, 41, 80, 26));
  connect(search_, &QPushButton::clicked, this, &TCliniExamFrm3::searchName);
  connect(nameBox_, &QLineEdit::returnPressed, this, &TCliniExamFrm3::searchName);
  connect(qc_, &QPushButton::clicked, this, &TCliniExamFrm3::openQualityControl);

  grid_ = Placed(new QTableView(page), QRect(8, 88, kPageWidth, 480));
  // The model reads browser_ directly, which the constructor's initializer list has already built
  // by the time this runs.
  model_ = new ReportSelectionModel(browser_, this);
  grid_->setModel(model_);
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  for (int c = 0; c < int(std::size(kGridColumns)); ++c) grid_->setColumnWidth(c, kGridColumns[c].width);
  // A single click makes the row current in the browser, which is what the report page later opens
  // on, and shows that row's particulars.
  connect(grid_, &QTableView::clicked, this, [this](const QModelIndex& index) {
    browser_.setCurrentRow(index.row());
    details_->setText(browser_.details(index.row()));
  });
  connect(grid_, &QTableView::doubleClicked, this, &TCliniExamFrm3::gridDoubleClicked);
  // details_ is created after the lambda that uses it, which is sound because the lambda only runs
  // on a click, after construction.
  details_ = Label(page, "上表单击显示详细信息。", QRect(8, 574, kPageWidth, 60));
  details_->setWordWrap(true);
  details_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  details_->setFrameShape(QFrame::StyledPanel);
}

void TCliniExamFrm3::buildReportPage(QWidget* page) {
  list_ = Placed(new QTableWidget(0, kResultListColumns, page), QRect(8, 8, kListWidth, 560));
  list_->setHorizontalHeaderLabels(ResultList::header());
  list_->verticalHeader()->hide();
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setToolTip("打印列双击，确定打印与否！");
  list_->setAutoScroll(false);  // a click on the print column must not move the cell under the mouse
  for (int c = 0; c < kResultListColumns; ++c) list_->setColumnWidth(c, kListWidths[c]);
  connect(list_, &QTableWidget::cellDoubleClicked, this, &TCliniExamFrm3::listDoubleClicked);
  printList_ = Button(page, "打印报告单", QRect(8, 576, 110, 28));
  Label(page, "比例%", QRect(126, 580, 40, 20));
  listScale_ = scaleBox(page, QRect(168, 578, 70, 24));
  export_ = Button(page, "导出至Excel", QRect(250, 576, 110, 28));
  // Width 890 - 362 = 528 pixels, so the note ends at the list's right edge: 370 + 528 = 898 = 8 +
  // 890.
  listNote_ = Label(page, {}, QRect(370, 576, kListWidth - 362, 44));
  listNote_->setWordWrap(true);
  // Stays disabled until fillList has filled the list for the first time.
  printList_->setEnabled(false);
  // Receives a callback instead of pages, so the pages come from listPages with whatever list and
  // scale exist when it is called.
  OfferPrinting(printList_, [this] { return listPages(); }, prompter_, "检验单.pdf");
  connect(export_, &QPushButton::clicked, this, &TCliniExamFrm3::exportList);
  buildSheetGroup(page);
}

void TCliniExamFrm3::buildSheetGroup(QWidget* page) {
  auto* group = Placed(new QGroupBox("临床检验单", page), QRect(kListWidth + 16, 4, 408, 630));
  Label(group, "姓名", QRect(10, 24, 60, 22));
  patient_ = Placed(new QComboBox(group), QRect(74, 22, 120, 24));
  connect(patient_, &QComboBox::activated, this, &TCliniExamFrm3::patientChosen);
  // The right-hand boxes are the wider ones: the test date and the receiving date and time are
  // shown whole.
  const auto fieldBox = [group](int i, const QString& caption) {
    // Boxes alternate between a left and a right column, two per 26-pixel row, with the right box
    // wider. For example, index 5 lands at x 192, y 52 + 2 * 26 = 104, with a box 150 pixels wide.
    const int x = i % 2 == 0 ? 10 : 192, y = 52 + (i / 2) * 26;
    Label(group, caption, QRect(x, y, 56, 22));
    return Box(group, QRect(x + 58, y, i % 2 == 0 ? 118 : 150, 22));
  };
  // The twelve display fields take indexes 0 to 11, so the receiver and received-at boxes use 12
  // and 13 on the seventh row (y 208), just above the report date at y 236.
  for (int i = 0; i < sheetFields().size(); ++i) {
    fields_ << fieldBox(i, sheetFields()[i].first);
    fields_.last()->setReadOnly(true);
  }
  // Unlike the display fields these two stay editable, and sheetPages reads their text back into
  // the print.
  receiver_ = fieldBox(12, "接收者");
  receivedAt_ = fieldBox(13, "接收日期");
  Label(group, "报告日期", QRect(10, 236, 56, 22));
  reportDate_ = Box(group, QRect(68, 236, 160, 22));
  reportDate_->setReadOnly(true);
  Label(group, kReadingsMissingColumn, QRect(10, 262, 56, 22));
  missingReadings_ = Box(group, QRect(68, 262, 332, 22));
  missingReadings_->setObjectName(kReadingsMissingColumn);
  missingReadings_->setReadOnly(true);

  // A single row that fillSheet fills with the sheet's result cells.
  resultTable_ = Placed(new QTableWidget(1, ResultTableHeader().size(), group), QRect(10, 290, 388, 56));
  resultTable_->setHorizontalHeaderLabels(ResultTableHeader());
  resultTable_->verticalHeader()->hide();
  for (int c = 0; c < ResultTableHeader().size(); ++c) resultTable_->setColumnWidth(c, kResultTableWidths[c] * 388 / 640);
  // Column 4 is hidden, matching its zero design width.
  resultTable_->setColumnHidden(4, true);
  notes_ = Placed(new QPlainTextEdit(group), QRect(10, 352, 388, 120));

  // One tick per sheet particular, then the notes and test-date ticks. Every tick starts checked,
  // and sheetPages passes the captions of the unticked ones to the print.
  QStringList captions;
  for (const SheetParticular& p : SheetParticulars()) captions << p.box;
  captions << kNotesBox << kTestDateBox;
  for (int i = 0; i < captions.size(); ++i) {
    // Four ticks per 24-pixel row, 98 pixels apart, so tick 5 sits at x 108, y 502.
    ticks_ << Placed(new QCheckBox(captions[i], group), QRect(10 + (i % 4) * 98, 478 + (i / 4) * 24, 96, 22));
    ticks_.last()->setChecked(true);
  }
  printSheet_ = Button(group, "打印检验单", QRect(10, 584, 110, 28));
  Label(group, "比例%", QRect(128, 588, 40, 20));
  sheetScale_ = scaleBox(group, QRect(170, 586, 70, 24));
  // Stays disabled until fillSheet finds a current row.
  printSheet_->setEnabled(false);
  OfferPrinting(printSheet_, [this] { return sheetPages(); }, prompter_, "检验报告单.pdf");
}

// Finds a tick by its visible caption and returns null when no tick matches.
QCheckBox* TCliniExamFrm3::particularBox(const QString& caption) const {
  for (QCheckBox* box : ticks_)
    if (box->text() == caption) return box;
  return nullptr;
}

// Every entry is written under the login user from the run state.
void TCliniExamFrm3::log(const QString& text) const { AddLogEntry(state_.loginUser, text); }

// The body runs only on the first show event; later shows keep the filters, selection and scales
// the user left.
void TCliniExamFrm3::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (activated_) return;
  activated_ = true;
  log("进入临床检查数据报告！");
  PrintScales scales;
  scales.read(paths_.printScaleFile());
  listScale_->setValue(scales.values[kListScaleLine].toInt());
  sheetScale_->setValue(scales.values[kSheetScaleLine].toInt());
  // The browser loads with the filter the boxes show, which at this point is no-limit in every
  // box.
  browser_.activate(currentFilter());
  // The report date is shown before any sheet fill, so it is already filled when the report page
  // first opens.
  reportDate_->setText(browser_.sheet().reportDate);
  showSelection();
}

// The close box, Esc and the "返   回" page all end here: Esc closes a dialog without a close
// event, so the scales and the exit entry cannot wait for one.
void TCliniExamFrm3::done(int result) {
  // The whole file is read first, so every line except the two scale lines is written back as it
  // was read.
  PrintScales scales;
  scales.read(paths_.printScaleFile());
  scales.values[kListScaleLine] = QString::number(listScale_->value());
  scales.values[kSheetScaleLine] = QString::number(sheetScale_->value());
  QString error;
  // A failed write is only reported; the exit is still logged and the dialog still closes.
  if (!scales.write(paths_.printScaleFile(), &error)) prompter_.error(error);
  log("退出临床检查数据报告！");
  QDialog::done(result);
}

// Only the three enabled boxes make up the filter; the lot box is not part of it.
ReportFilter TCliniExamFrm3::currentFilter() const {
  return ReportBrowser::FilterFromBoxes(testTimeBox_->currentText(), examinerBox_->currentText(),
                                        itemBox_->currentText());
}

// After the reset the browser's current row is selected again in the grid; a negative current row
// leaves the grid without a selection.
void TCliniExamFrm3::showSelection() {
  model_->reset();
  if (browser_.currentRow() >= 0) grid_->selectRow(browser_.currentRow());
}

void TCliniExamFrm3::filterChanged() {
  browser_.filterChanged(currentFilter());
  showSelection();
}

// setCurrentText does not emit activated, so resetting the boxes here does not set off
// filterChanged before the name search.
void TCliniExamFrm3::searchName() {
  for (QComboBox* box : {testTimeBox_, examinerBox_, itemBox_, lotBox_}) box->setCurrentText(kNoLimit);
  browser_.searchName(nameBox_->text());
  showSelection();
}

// The filter boxes are reset the same way, then the browser opens the clicked row's patient and
// returns the name shown in the name box.
void TCliniExamFrm3::gridDoubleClicked(const QModelIndex& index) {
  for (QComboBox* box : {testTimeBox_, examinerBox_, itemBox_, lotBox_}) box->setCurrentText(kNoLimit);
  nameBox_->setText(browser_.openPatient(index.row()));
  showSelection();
}

// pageChanged is told about every tab switch, the closing tab included. For a dialog, close() goes
// through reject() into done(), so the scales are saved.
void TCliniExamFrm3::pageChosen(int index) {
  browser_.pageChanged();
  if (index == 2) {
    close();
    return;
  }
  if (index != 1) return;
  // The browser can refuse the report page, and it is told whether the test time box is no-limit.
  // On refusal the tab goes back to the data page with signals blocked, so this handler does not
  // run again for that switch.
  if (!browser_.showReportPage(testTimeBox_->currentText() == kNoLimit)) {
    QSignalBlocker block(pages_);
    pages_->setCurrentIndex(0);
    return;
  }
  // The list is filled first, then the patient names. The index of a name must equal the browser's
  // row number, because the current row picks the combo entry; -1 leaves no entry chosen.
  fillList();
  patient_->clear();
  patient_->addItems(browser_.patientNames());
  patient_->setCurrentIndex(browser_.currentRow());
  fillSheet();
}

// Every cell is rebuilt with a new read-only item. The print button becomes usable after the first
// fill, even when the list is empty.
void TCliniExamFrm3::fillList() {
  const ResultList& list = browser_.list();
  list_->setRowCount(list.size());
  for (int r = 0; r < list.size(); ++r)
    for (int c = 0; c < kResultListColumns; ++c) list_->setItem(r, c, readOnlyItem(list.row(r)[c]));
  printList_->setEnabled(true);
  QString note;
  // The note appears only when the list holds more results than fit on the printed pages;
  // otherwise an empty note clears the old one.
  if (list.exceedsPrintedPages())
    note = QString("共 %1 条结果，打印只包括前 %2 条（四页）。").arg(list.size()).arg(kPrintedResultsMax);
  listNote_->setText(note);
  // The names whose reading could not be read are joined into one warning.
  if (!list.unreadableNames().isEmpty())
    prompter_.warning("以下结果的实测值无法识别，未给出检测结果：" + list.unreadableNames().join("、"));
}

void TCliniExamFrm3::fillSheet() {
  const ResultSheet& sheet = browser_.sheet();
  // Each box shows the sheet row's value under its field's key, in the same order as sheetFields.
  for (int i = 0; i < sheetFields().size(); ++i) fields_[i]->setText(sheet.row.value(sheetFields()[i].second));
  receiver_->setText(sheet.receiver);
  receivedAt_->setText(sheet.receivedAt);
  reportDate_->setText(sheet.reportDate);
  missingReadings_->setText(sheet.missingReadings);
  missingReadings_->setToolTip(sheet.missingReadings);
  // A text longer than its box shows its beginning, not its end.
  for (QLineEdit* box : fields_ + QList<QLineEdit*>{receiver_, receivedAt_, reportDate_, missingReadings_})
    box->setCursorPosition(0);
  for (int c = 0; c < ResultTableHeader().size(); ++c)
    resultTable_->setItem(0, c, readOnlyItem(sheet.resultCells.value(c)));
  notes_->setPlainText(sheet.notes.join("\n"));
  // The sheet can be printed only while the browser has a current row.
  printSheet_->setEnabled(browser_.currentRow() >= 0);
}

// The combo index is passed as the browser row, which relies on the same order as patientNames.
void TCliniExamFrm3::patientChosen(int index) {
  browser_.choosePatient(index);
  fillSheet();
}

// A double click in any column toggles that row's print mark; only the mark cell is rewritten from
// the list. Rows the browser list does not have are ignored.
void TCliniExamFrm3::listDoubleClicked(int row, int) {
  if (row < 0 || row >= browser_.list().size()) return;
  browser_.list().toggleMark(row);
  list_->item(row, kPrintMarkColumn)->setText(browser_.list().row(row)[kPrintMarkColumn]);
}

PageSource TCliniExamFrm3::listPages() const {
  // The stamp comes from the injected clock at the time of the call, with two spaces between the
  // date and the time.
  const QString printedAt = clock_.now().toString("yyyy-MM-dd  hh:mm:ss");
  return ResultListPages(MakeResultListPrint(browser_.list(), settings_.unitName(), browser_.listTestDate(),
                                             printedAt, listScale_->value()));
}

// The method is const, so print.sheet is a copy of the browser's sheet. The name, receiver,
// received time and notes as they now stand in the boxes overwrite it, and the browser is not
// changed.
PageSource TCliniExamFrm3::sheetPages() const {
  ResultSheetPrint print{settings_.unitName() + "检验报告单", browser_.sheet(), {}, sheetScale_->value()};
  print.sheet.row.insert("姓名", patient_->currentText());
  print.sheet.receiver = receiver_->text();
  print.sheet.receivedAt = receivedAt_->text();
  // Split on newlines, one note per line, which mirrors the join in fillSheet.
  print.sheet.notes = notes_->toPlainText().split('\n');
  for (QCheckBox* box : ticks_)
    if (!box->isChecked()) print.unticked.insert(box->text());
  return ResultSheetPages(print);
}

void TCliniExamFrm3::exportList() {
  // opener_ decides what happens to the exported file and can be replaced with setFileOpener.
  ExportToSpreadsheet(this, browser_.list().cells(), prompter_, "临床检查报告.xlsx", opener_);
}

void TCliniExamFrm3::openQualityControl() {
  // Runs the quality control window modally on the same database, paths, settings, prompter, login
  // user and clock, and returns here when it closes.
  TZK window(db_, paths_, settings_, prompter_, this, state_.loginUser, clock_);
  window.setFileOpener(opener_);
  window.exec();
}

}  // namespace tubalyx::ui
