/*
 * Shows each Prompter request as a Qt modal box or dialog over parent_, blocking until the user
 * answers. Messages and plain questions take the application name as their title. The ask methods
 * turn a cancel into std::nullopt, and the file methods return Qt's empty string on cancel.
 */
#include "ui/MessageBoxPrompter.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>

#include "ui/ReasonDialog.h"

namespace tubalyx::ui {

namespace {
// Read at each call, so a name set after this object is built still shows.
QString title() { return QApplication::applicationName(); }
}  // namespace

// Error boxes carry a single Yes button, as users of the instrument have always seen them.
void MessageBoxPrompter::error(const QString& text) {
  QMessageBox::critical(parent_, title(), text, QMessageBox::Yes);
}

void MessageBoxPrompter::warning(const QString& text) { QMessageBox::warning(parent_, title(), text); }

void MessageBoxPrompter::information(const QString& text) { QMessageBox::information(parent_, title(), text); }

bool MessageBoxPrompter::question(const QString& text) {
  // Any answer but Yes, including Esc or closing the box, counts as false.
  return QMessageBox::question(parent_, title(), text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

bool MessageBoxPrompter::titledQuestion(const QString& title, const QString& text) {
  return QMessageBox::question(parent_, title, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

std::optional<QString> MessageBoxPrompter::askText(const QString& title, const QString& label) {
  bool ok = false;
  const QString typed = QInputDialog::getText(parent_, title, label, QLineEdit::Normal, {}, &ok);
  // Cancel gives nullopt; OK with an empty box still gives an empty string.
  if (!ok) return std::nullopt;
  return typed;
}

std::optional<QString> MessageBoxPrompter::askReason(const QString& change, ChangeReasons& reasons) {
  ReasonDialog box(change, reasons, parent_);
  if (box.exec() != QDialog::Accepted) return std::nullopt;
  // Reaching here means ReasonDialog::accept let the trimmed text pass IsUsableReason.
  return box.reason();
}

QString MessageBoxPrompter::openFile(const QString& caption, const QString& folder, const QString& filter) {
  return QFileDialog::getOpenFileName(parent_, caption, folder, filter);
}

QString MessageBoxPrompter::saveFile(const QString& caption, const QString& suggested, const QString& filter) {
  return QFileDialog::getSaveFileName(parent_, caption, suggested, filter);
}

}  // namespace tubalyx::ui
