/*
 * Asks for an .xlsx path and writes the rows with WriteXlsx under a progress dialog that can
 * cancel the write. A failure is reported through the prompter. On success the file is opened with
 * the given opener, and if that is not possible its path is shown instead.
 */
#include "ui/SpreadsheetExport.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QProgressDialog>
#include <QStandardPaths>

#include "base/Prompter.h"
#include "report/XlsxExport.h"

namespace tubalyx::ui {

namespace {
constexpr int kShowProgressAfterMs = 1000;
}

FileOpener DesktopOpener() {
  return [](const QUrl& url) { return QDesktopServices::openUrl(url); };
}

QString ExportToSpreadsheet(QWidget* parent, const QList<QStringList>& rows, Prompter& prompter,
                            const QString& suggestedName, const FileOpener& open, const QString& sheetName) {
  QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (folder.isEmpty()) folder = QDir::homePath();
  QString path = prompter.saveFile("导出至Excel", QDir(folder).filePath(suggestedName), "Excel 工作簿 (*.xlsx)");
  if (path.isEmpty()) return {};
  // The check ignores case, so "a.XLSX" is kept and "a" becomes "a.xlsx".
  if (!path.endsWith(".xlsx", Qt::CaseInsensitive)) path += ".xlsx";

  QProgressDialog progress("正在导出...", "取消", 0, rows.size(), parent);
  progress.setWindowModality(Qt::WindowModal);
  progress.setMinimumDuration(kShowProgressAfterMs);
  QString error;
  const bool written = WriteXlsx(path, rows, &error, [&progress](int done, int total) {
    progress.setMaximum(total);
    progress.setValue(done);
    // Keeps the dialog painted and its 取消 button live during the write; the callback returns false
    // once 取消 was pressed.
    QApplication::processEvents();
    return !progress.wasCanceled();
  }, sheetName);
  // Hides the progress dialog before any message box appears.
  progress.reset();
  if (!written) {
    prompter.error(error);
    return {};
  }
  if (!open || !open(QUrl::fromLocalFile(path))) prompter.information("已导出到 " + path);
  return path;
}

}  // namespace tubalyx::ui
