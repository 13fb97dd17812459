/*
 * Builds the fixed-size 系统设置 window from absolutely placed controls on three tabs plus a closing
 * tab, and forwards every action to a UserSetup it owns. Each admin button passes the grid's
 * current row and the form fields to setup_. Then showUsers rebuilds the grid from setup_->users()
 * and keeps the selection in range. Selecting a row fills the name and rights from that user.
 * Switching tabs asks setup_->choosePage, which may send the user to another page with a refusal
 * message or, for the last tab, close the window.
 */
#include "ui/UserSetupFrm.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableWidget>

#include "app/UserSetup.h"
#include "base/Prompter.h"
#include "ui/PlacedWidgets.h"

namespace tubalyx::ui {

namespace {

constexpr int kWidth = 592;
constexpr int kHeight = 373;
constexpr int kNameColumnWidth = 150;
constexpr int kRightsColumnWidth = 110;  // wide enough for "有__可开新用户"

// Shows typed characters masked; used for every password field.
QLineEdit* MaskedBox(QWidget* parent, QRect where) {
  QLineEdit* box = Box(parent, where);
  box->setEchoMode(QLineEdit::Password);
  return box;
}

QTableWidgetItem* Cell(const QString& text) {
  auto* item = new QTableWidgetItem(text);
  // Without ItemIsEditable, cells can be selected but not edited in the grid.
  item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
  return item;
}

}  // namespace

TUserSetupFrm::TUserSetupFrm(UserAccounts& accounts, const RunState& state, SiteSettings& settings,
                             const QString& settingsPath, Prompter& prompter, QWidget* parent)
    : QDialog(parent),
      setup_(std::make_unique<UserSetup>(accounts, state, settings, settingsPath, prompter)),
      prompter_(prompter) {
  setWindowTitle("系统设置");
  setFixedSize(kWidth, kHeight);
  setModal(true);
  pages_ = new QTabWidget(this);
  pages_->setGeometry(0, 0, kWidth, kHeight);
  pages_->setTabPosition(QTabWidget::South);
  pages_->addTab(buildAdministratorPage(), "管理员用户");
  pages_->addTab(buildNormalUserPage(), "普通用户");
  pages_->addTab(buildUnitNamePage(), "单位名称");
  // An empty page: selecting it makes pageSelected close the window.
  pages_->addTab(new QWidget, "返       回");
  // Set before currentChanged is connected, so the opening page does not go through pageSelected.
  pages_->setCurrentIndex(static_cast<int>(setup_->openingPage()));
  connect(pages_, &QTabWidget::currentChanged, this, &TUserSetupFrm::pageSelected);
  showUsers();
}

TUserSetupFrm::~TUserSetupFrm() = default;

QWidget* TUserSetupFrm::buildAdministratorPage() {
  auto* page = new QWidget;
  grid_ = Placed(new QTableWidget(0, 2, page), QRect(12, 12, 290, 300));
  grid_->setHorizontalHeaderLabels({"UserName", "Rights"});
  grid_->setColumnWidth(0, kNameColumnWidth);
  grid_->setColumnWidth(1, kRightsColumnWidth);
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  grid_->verticalHeader()->setDefaultSectionSize(24);
  // The lambda takes only the new row from the signal; showUsers blocks the signal while it
  // rebuilds the grid.
  connect(grid_, &QTableWidget::currentCellChanged, this, [this](int row) { rowPicked(row); });
  connect(grid_, &QTableWidget::cellClicked, this, [this](int row) { rowPicked(row); });  // also the current row

  Label(page, "用户", QRect(320, 16, 40, 26));
  name_ = Box(page, QRect(366, 16, 200, 26));
  Label(page, "密码", QRect(320, 54, 40, 26));
  password_ = MaskedBox(page, QRect(366, 54, 200, 26));
  auto* rights = Placed(new QGroupBox("开户权限", page), QRect(320, 94, 246, 80));
  adminChoice_ = Placed(new QRadioButton("有__可开新用户", rights), QRect(16, 24, 200, 22));
  normalChoice_ = Placed(new QRadioButton("无", rights), QRect(16, 50, 200, 22));
  // Rights default to none until a row is picked.
  normalChoice_->setChecked(true);

  create_ = Button(page, "建立新用户", QRect(320, 190, 246, 32));
  delete_ = Button(page, "删除旧用户", QRect(320, 230, 246, 32));
  modify_ = Button(page, "修改", QRect(320, 270, 120, 32));
  modify_->setToolTip("只修改密码");
  changeRight_ = Button(page, "修改权限", QRect(446, 270, 120, 32));
  changeRight_->setToolTip("只修改开户权限");
  connect(create_, &QPushButton::clicked, this, [this] {
    // The password is cleared only when the user was created; the grid is redrawn either way.
    if (setup_->createUser(name_->text(), password_->text(), adminChoice_->isChecked())) password_->clear();
    showUsers();
  });
  connect(delete_, &QPushButton::clicked, this, [this] {
    // currentRow is -1 when nothing is selected; setup_ receives it unchanged.
    setup_->deleteUser(grid_->currentRow());
    showUsers();
  });
  connect(modify_, &QPushButton::clicked, this, [this] {
    if (setup_->modifyUser(grid_->currentRow(), password_->text())) password_->clear();
    showUsers();
  });
  connect(changeRight_, &QPushButton::clicked, this, [this] {
    setup_->changeUserRight(grid_->currentRow(), adminChoice_->isChecked());
    showUsers();
  });
  return page;
}

QWidget* TUserSetupFrm::buildNormalUserPage() {
  auto* page = new QWidget;
  Label(page, "用户名", QRect(150, 40, 90, 26));
  userName_ = Box(page, QRect(250, 40, 200, 26));
  userName_->setReadOnly(true);
  userName_->setText(setup_->loginUser());
  Label(page, "旧密码", QRect(150, 80, 90, 26));
  oldPassword_ = MaskedBox(page, QRect(250, 80, 200, 26));
  Label(page, "新密码", QRect(150, 120, 90, 26));
  newPassword_ = MaskedBox(page, QRect(250, 120, 200, 26));
  Label(page, "确认新密码", QRect(150, 160, 90, 26));
  confirmation_ = MaskedBox(page, QRect(250, 160, 200, 26));
  confirm_ = Button(page, "确认", QRect(250, 210, 95, 32));
  rewrite_ = Button(page, "重写", QRect(355, 210, 95, 32));
  connect(confirm_, &QPushButton::clicked, this, &TUserSetupFrm::changeOwnPassword);
  connect(rewrite_, &QPushButton::clicked, this, &TUserSetupFrm::clearNewPassword);
  return page;
}

QWidget* TUserSetupFrm::buildUnitNamePage() {
  auto* page = new QWidget;
  Label(page, "单位名称", QRect(60, 100, 80, 26));
  unitName_ = Box(page, QRect(150, 100, 380, 26));
  unitName_->setText(setup_->unitName());
  save_ = Button(page, "存  储", QRect(250, 160, 120, 32));
  connect(save_, &QPushButton::clicked, this, [this] { setup_->saveUnitName(unitName_->text()); });
  return page;
}

void TUserSetupFrm::showUsers() {
  // Blocks grid signals until return, so rebuilding the rows and moving the current cell do not
  // run rowPicked and overwrite the form.
  const QSignalBlocker quiet(grid_);
  const int current = grid_->currentRow();
  const QList<UserEntry>& users = setup_->users();
  grid_->setRowCount(static_cast<int>(users.size()));
  for (int row = 0; row < users.size(); ++row) {
    grid_->setItem(row, 0, Cell(users[row].name));
    grid_->setItem(row, 1, Cell(UserSetup::rightText(users[row].isAdmin)));
  }
  // qBound keeps the old row in range: with 3 users and row 2 deleted, row 2 becomes row 1, and -1
  // becomes 0.
  if (!users.isEmpty()) grid_->setCurrentCell(qBound(0, current, static_cast<int>(users.size()) - 1), 0);
}

// The stored password is a hash and cannot be shown: the password box stays empty.
void TUserSetupFrm::rowPicked(int row) {
  // Ignores rows outside setup_->users(), such as -1 when the current cell is cleared.
  if (row < 0 || row >= setup_->users().size()) return;
  const UserEntry& user = setup_->users()[row];
  name_->setText(user.name);
  password_->clear();
  (user.isAdmin ? adminChoice_ : normalChoice_)->setChecked(true);
}

void TUserSetupFrm::pageSelected(int index) {
  // The tab index is cast to UserPage, so the tab order in the constructor must match its values.
  const PageChoice choice = setup_->choosePage(static_cast<UserPage>(index));
  if (choice.page == UserPage::Return) {
    close();
    return;
  }
  {
    // Switching tabs without signals keeps pageSelected from running again for the redirected tab.
    const QSignalBlocker quiet(pages_);
    pages_->setCurrentIndex(static_cast<int>(choice.page));
  }
  // The refusal is shown after the tab has moved.
  if (!choice.refusal.isEmpty()) prompter_.error(choice.refusal);
}

void TUserSetupFrm::changeOwnPassword() {
  // On failure the three boxes keep their text so the user can correct it.
  if (!setup_->changeOwnPassword(oldPassword_->text(), newPassword_->text(), confirmation_->text())) return;
  oldPassword_->clear();
  clearNewPassword();
}

void TUserSetupFrm::clearNewPassword() {
  newPassword_->clear();
  confirmation_->clear();
}

}  // namespace tubalyx::ui
