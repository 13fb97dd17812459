/*
 * Adapts the Prompter interface to Qt's modal boxes and file dialogs, each one parented to the
 * window held in parent_.
 */
#pragma once
#include <QPointer>
#include <QWidget>

#include "base/Prompter.h"

namespace tubalyx::ui {

// Modal message boxes and file dialogs over a parent window.
class MessageBoxPrompter final : public Prompter {
 public:
  explicit MessageBoxPrompter(QWidget* parent = nullptr) : parent_(parent) {}
  // Boxes opened after this call appear over the new window; null leaves them without a parent.
  void setParent(QWidget* parent) { parent_ = parent; }

  void error(const QString& text) override;
  void warning(const QString& text) override;
  void information(const QString& text) override;
  bool question(const QString& text) override;
  bool titledQuestion(const QString& title, const QString& text) override;
  std::optional<QString> askText(const QString& title, const QString& label) override;
  std::optional<QString> askReason(const QString& change, ChangeReasons& reasons) override;
  QString openFile(const QString& caption, const QString& folder, const QString& filter) override;
  QString saveFile(const QString& caption, const QString& suggested, const QString& filter) override;

 private:
  // QPointer turns null when the widget is destroyed, so later boxes open parentless instead of
  // over a freed window.
  QPointer<QWidget> parent_;
};

}  // namespace tubalyx::ui
