/*
 * Declares the dialog that owns a UserSetup and exposes each of its controls through getters;
 * forward declarations keep the Qt widget headers and UserSetup out of this header.
 */
#pragma once
// The user window "系统设置": the administrator's user list, the normal user's own password and
// the unit name, on tabs at the bottom; the fourth tab closes the window. The rules live in
// UserSetup; this window only binds its controls to it.
#include <QDialog>
#include <memory>

class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableWidget;

namespace tubalyx {
class Prompter;
class UserAccounts;
class UserSetup;
struct RunState;
struct SiteSettings;
}  // namespace tubalyx

namespace tubalyx::ui {

class TUserSetupFrm : public QDialog {
  Q_OBJECT
 public:
  // The dialog keeps prompter by reference, so the prompter must outlive the dialog; the other
  // arguments are handed to the UserSetup built in the constructor.
  TUserSetupFrm(UserAccounts& accounts, const RunState& state, SiteSettings& settings, const QString& settingsPath,
                Prompter& prompter, QWidget* parent = nullptr);
  // Defined in the source file, where UserSetup is a complete type, as the unique_ptr's deleter
  // requires.
  ~TUserSetupFrm() override;

  // Each getter returns the control itself, so outside code can read and drive the window
  // directly.
  QTabWidget* pages() const { return pages_; }
  QTableWidget* userGrid() const { return grid_; }
  QLineEdit* nameBox() const { return name_; }
  QLineEdit* passwordBox() const { return password_; }
  QRadioButton* adminChoice() const { return adminChoice_; }
  QRadioButton* normalChoice() const { return normalChoice_; }
  QPushButton* createButton() const { return create_; }
  QPushButton* deleteButton() const { return delete_; }
  QPushButton* modifyButton() const { return modify_; }
  QPushButton* rightButton() const { return changeRight_; }
  QLineEdit* userNameBox() const { return userName_; }
  QLineEdit* oldPasswordBox() const { return oldPassword_; }
  QLineEdit* newPasswordBox() const { return newPassword_; }
  QLineEdit* confirmationBox() const { return confirmation_; }
  QPushButton* confirmButton() const { return confirm_; }
  QPushButton* rewriteButton() const { return rewrite_; }
  QLineEdit* unitNameBox() const { return unitName_; }
  QPushButton* saveButton() const { return save_; }

 private:
  QWidget* buildAdministratorPage();
  QWidget* buildNormalUserPage();
  QWidget* buildUnitNamePage();
  void showUsers();
  void rowPicked(int row);
  void pageSelected(int index);
  void changeOwnPassword();
  void clearNewPassword();

  // Created in the constructor and destroyed with the dialog.
  std::unique_ptr<UserSetup> setup_;
  Prompter& prompter_;

  // Null until the build methods run in the constructor; after that the widgets are owned by their
  // Qt parents.
  QTabWidget* pages_ = nullptr;
  QTableWidget* grid_ = nullptr;
  QLineEdit* name_ = nullptr;
  QLineEdit* password_ = nullptr;
  QRadioButton* adminChoice_ = nullptr;
  QRadioButton* normalChoice_ = nullptr;
  QPushButton* create_ = nullptr;
  QPushButton* delete_ = nullptr;
  QPushButton* modify_ = nullptr;
  QPushButton* changeRight_ = nullptr;
  QLineEdit* userName_ = nullptr;
  QLineEdit* oldPassword_ = nullptr;
  QLineEdit* newPassword_ = nullptr;
  QLineEdit* confirmation_ = nullptr;
  QPushButton* confirm_ = nullptr;
  QPushButton* rewrite_ = nullptr;
  QLineEdit* unitName_ = nullptr;
  QPushButton* save_ = nullptr;
};

}  // namespace tubalyx::ui
