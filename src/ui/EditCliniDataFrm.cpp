/*
 * Shows one clinical record's fields taken from an edit engine in a dialog, lets the user change
 * them, and passes the fields read back to the engine's save. On the first show the engine is
 * opened and its fields are written into the controls with the lot and LIS handlers blocked.
 * Choosing an item refreshes the lot list and unit. Changing the item, lot or LIS state tells the
 * engine and enables OK. OK accepts only when the save succeeds; Cancel rejects without saving.
 */
#include "ui/EditCliniDataFrm.h"

#include <QComboBox>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "kinetics/AssayItems.h"

namespace tubalyx::ui {

namespace {

// Each control is named after its field caption, so it can be found by that name.
QLineEdit* NamedBox(const QString& name, bool readOnly = false) {
  auto* box = new QLineEdit;
  box->setObjectName(name);
  box->setReadOnly(readOnly);
  return box;
}

QComboBox* NamedList(const QString& name, const QStringList& items, bool editable) {
  auto* box = new QComboBox;
  box->setObjectName(name);
  box->setEditable(editable);
  box->addItems(items);
  return box;
}

// Bold red captions, used for the item and lot fields.
QLabel* RedLabel(const QString& text) {
  auto* label = new QLabel(text);
  QFont font = label->font();
  font.setBold(true);
  label->setFont(font);
  label->setStyleSheet(QStringLiteral("color: red"));
  return label;
}

// Signals stay blocked for the whole refill, the first-item choice included, so clearing and
// refilling never reach the lot handler that marks a change and enables OK.
void SetList(QComboBox* box, const QStringList& items) {
  const QSignalBlocker block(box);
  box->clear();
  box->addItems(items);
  if (!items.isEmpty()) box->setCurrentIndex(0);
}

}  // namespace

// CustomizeWindowHint with only WindowTitleHint keeps a title bar without the usual window
// buttons.
TEditCliniDataFrm::TEditCliniDataFrm(Database& db, const DataPaths& paths, SiteSettings& settings, Prompter& prompter,
                                     ClinicalAnalysis& analysis, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      engine_(db, paths, settings, prompter, analysis) {
  setWindowTitle(QStringLiteral("编辑临床检查数据"));
  buildControls();
  setFixedSize(591, 330);
}

void TEditCliniDataFrm::buildControls() {
  name_ = NamedBox("姓名");
  sex_ = NamedList("性别", {"男", "女"}, false);
  age_ = NamedBox("年龄");
  // Only whole numbers up to 150 can be typed as an age.
  age_->setValidator(new QIntValidator(1, 150, age_));
  caseNumber_ = NamedBox("病历号");
  department_ = NamedBox("科别");
  inpatient_ = NamedBox("住院号");
  bed_ = NamedBox("床号");
  sampleNumber_ = NamedBox("标本编号");
  dilution_ = NamedBox("稀释倍数");
  sampleKind_ = NamedList("标本类型", {"血浆", "血清", "其它"}, true);
  item_ = NamedList("检测项目", {kEndotoxinItem, kGlucanItem}, false);
  lot_ = NamedList("试剂批号", {}, true);
  validity_ = NamedBox("试剂有效期");
  qcPotency_ = NamedBox("质控品效价");
  unit_ = new QLabel(QStringLiteral("EU/mL"));
  operator_ = NamedBox("检验员");
  doctor_ = NamedList("送检医师", {}, true);
  tube_ = new QSpinBox;
  tube_->setObjectName(QStringLiteral("试管编号"));
  // The tube number is kept between 1 and 128 and cannot be changed here; showFields turns a zero
  // or non-numeric stored tube into 1.
  tube_->setRange(1, 128);
  tube_->setReadOnly(true);
  sequence_ = NamedBox("序号");
  testTime_ = NamedBox("送检日期", true);
  instrument_ = NamedBox("仪器编号", true);
  lis_ = NamedList("Lis上传状态", {"已上传", "未上传"}, true);

  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(6);
  grid->setVerticalSpacing(4);
  // Each logical column takes two grid columns, label then field, so column 2 uses grid columns 4
  // and 5.
  const auto place = [&](int row, int column, QWidget* label, QWidget* field) {
    grid->addWidget(label, row, column * 2);
    grid->addWidget(field, row, column * 2 + 1);
  };
  const auto text = [](const char* caption) { return new QLabel(QString::fromUtf8(caption)); };
  auto* potency = new QHBoxLayout;
  potency->addWidget(qcPotency_);
  potency->addWidget(unit_);
  auto* potencyBox = new QWidget;
  potencyBox->setLayout(potency);
  // With zero margins the potency box lines up with the plain fields.
  potency->setContentsMargins(0, 0, 0, 0);
  place(0, 0, text("姓  名"), name_);
  place(0, 1, text("性别"), sex_);
  place(0, 2, text("年龄"), age_);
  place(1, 0, text("病历号"), caseNumber_);
  place(1, 1, text("科  别"), department_);
  place(1, 2, text("住院号"), inpatient_);
  place(2, 0, text("床  号"), bed_);
  place(2, 1, text("标本编号"), sampleNumber_);
  place(2, 2, text("稀释倍数"), dilution_);
  place(3, 0, text("标本类型"), sampleKind_);
  place(3, 1, RedLabel(QStringLiteral("检测项目")), item_);
  place(3, 2, RedLabel(QStringLiteral("试剂批号")), lot_);
  place(4, 0, text("试剂有效期"), validity_);
  place(4, 1, text("质控品效价"), potencyBox);
  place(4, 2, text("检验员"), operator_);
  place(5, 0, text("送检医师"), doctor_);
  place(5, 1, text("试管编号"), tube_);
  place(5, 2, text("序号"), sequence_);
  place(6, 0, text("送检日期"), testTime_);
  place(6, 1, text("仪器编号"), instrument_);
  place(6, 2, text("Lis上传状态"), lis_);

  ok_ = new QPushButton(QStringLiteral("确定"));
  cancel_ = new QPushButton(QStringLiteral("取消"));
  for (QPushButton* b : {ok_, cancel_}) b->setToolTip(QStringLiteral("退出数据分析"));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok_);
  buttons->addWidget(cancel_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addStretch();
  layout->addLayout(buttons);

  // activated fires only on user choice, so setting the item in showFields does not refresh lots
  // through this path; showFields fills them itself.
  connect(item_, &QComboBox::activated, this, &TEditCliniDataFrm::itemChosen);
  // Both the lot and LIS handlers mark a change. showFields blocks these two combos, so displaying
  // a record does not enable OK.
  connect(lot_, &QComboBox::currentTextChanged, this, [this] {
    engine_.selectionChanged();
    ok_->setEnabled(true);
  });
  connect(lis_, &QComboBox::currentTextChanged, this, [this] {
    engine_.selectionChanged();
    ok_->setEnabled(true);
  });
  connect(ok_, &QPushButton::clicked, this, &TEditCliniDataFrm::save);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}

// Opening the engine and filling the fields happen on the first show event only.
void TEditCliniDataFrm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (activated_) return;
  activated_ = true;
  engine_.open();
  showFields();
}

// The item is set before its lot list is built, and the list before the lot text, so the stored
// lot lands on the refreshed list; the doctor list works the same way. OK follows the engine's
// saveEnabled after the blocked updates.
void TEditCliniDataFrm::showFields() {
  const EditorFields& f = engine_.shown();
  const QSignalBlocker blockLot(lot_), blockLis(lis_);
  name_->setText(f.name);
  sex_->setCurrentText(f.sex);
  age_->setText(f.age);
  caseNumber_->setText(f.caseNumber);
  department_->setText(f.department);
  inpatient_->setText(f.inpatient);
  bed_->setText(f.bed);
  sampleNumber_->setText(f.sampleNumber);
  dilution_->setText(f.dilution);
  sampleKind_->setCurrentText(f.sampleKind);
  item_->setCurrentText(f.item);
  SetList(lot_, engine_.lotsFor(f.item));
  lot_->setCurrentText(f.lot);
  validity_->setText(f.validity);
  qcPotency_->setText(f.qcPotency);
  unit_->setText(RecordEdit::unitFor(f.item));
  operator_->setText(f.operatorName);
  SetList(doctor_, engine_.doctors());
  doctor_->setCurrentText(f.doctor);
  // A stored tube of "0" or "" shows as 1, while "12" shows as 12.
  tube_->setValue(f.tube.toInt() > 0 ? f.tube.toInt() : 1);
  sequence_->setText(f.sequence);
  testTime_->setText(f.testTime);
  // Shows the start of a long date rather than its end.
  testTime_->setCursorPosition(0);
  instrument_->setText(f.instrument);
  lis_->setCurrentText(f.lisState);
  ok_->setEnabled(engine_.saveEnabled());
}

// Every field is read as the text shown; the tube goes back as the spin box's number in text form.
EditorFields TEditCliniDataFrm::readFields() const {
  EditorFields f;
  f.name = name_->text();
  f.sex = sex_->currentText();
  f.age = age_->text();
  f.caseNumber = caseNumber_->text();
  f.department = department_->text();
  f.inpatient = inpatient_->text();
  f.bed = bed_->text();
  f.sampleNumber = sampleNumber_->text();
  f.dilution = dilution_->text();
  f.item = item_->currentText();
  f.qcPotency = qcPotency_->text();
  f.testTime = testTime_->text();
  f.sampleKind = sampleKind_->currentText();
  f.doctor = doctor_->currentText();
  f.tube = QString::number(tube_->value());
  f.validity = validity_->text();
  f.lot = lot_->currentText();
  f.operatorName = operator_->text();
  f.sequence = sequence_->text();
  f.instrument = instrument_->text();
  f.lisState = lis_->currentText();
  return f;
}

// The lot list is replaced and its first lot chosen, and the unit follows the new item.
void TEditCliniDataFrm::itemChosen() {
  SetList(lot_, engine_.lotsFor(item_->currentText()));
  unit_->setText(RecordEdit::unitFor(item_->currentText()));
  engine_.selectionChanged();
  ok_->setEnabled(true);
}

void TEditCliniDataFrm::save() {
  // When the save fails the dialog stays open with the user's edits.
  if (engine_.save(readFields())) accept();
}

}  // namespace tubalyx::ui
