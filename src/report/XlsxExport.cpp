/*
 * Writes a table of texts to an .xlsx workbook through libxlsxwriter. It writes to a hidden
 * ".part" file beside the target first and renames that file over the target only after the
 * workbook closed cleanly. Rows go in as text cells, and a progress callback may stop the export
 * between rows. On any failure or cancel the partial file is removed and a message is set.
 */
#include "report/XlsxExport.h"

#include <xlsxwriter.h>

#include <cstdio>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tubalyx {

namespace {

// The progress callback runs after every 500th row. For 1200 rows it is called at 500 and 1000,
// then once more with (1200, 1200) after the workbook is closed.
constexpr int kProgressEvery = 500;

// For "/data/out.xlsx" this gives "/data/.out.xlsx.part", in the same folder, so the final rename
// stays within one directory.
QString temporaryBeside(const QString& path) {
  const QFileInfo info(path);
  return info.dir().filePath("." + info.fileName() + ".part");
}

bool fail(QString* error, const QString& text) {
  if (error) *error = text;
  return false;
}

enum class Outcome { Written, Failed, Cancelled };

// libxlsxwriter counts rows and columns from 0, so rows[r][c] lands in spreadsheet row r + 1,
// column c + 1.
Outcome writeRows(lxw_worksheet* sheet, const QList<QStringList>& rows, const ExportProgress& progress) {
  for (int r = 0; r < rows.size(); ++r) {
    for (int c = 0; c < rows[r].size(); ++c) {
      const QByteArray utf8 = rows[r][c].toUtf8();
      if (worksheet_write_string(sheet, r, c, utf8.constData(), nullptr) != LXW_NO_ERROR) return Outcome::Failed;
    }
    if (progress && (r + 1) % kProgressEvery == 0 && !progress(r + 1, rows.size())) return Outcome::Cancelled;
  }
  return Outcome::Written;
}

}  // namespace

bool WriteXlsx(const QString& path, const QList<QStringList>& rows, QString* error, const ExportProgress& progress,
               const QString& sheetName) {
  const QString partial = temporaryBeside(path);
  // Clears a partial file left by an earlier attempt before the workbook is created on that name.
  QFile::remove(partial);
  lxw_workbook* book = workbook_new(QFile::encodeName(partial).constData());
  if (!book) return fail(error, "无法写入文件：" + path);
  lxw_worksheet* sheet = workbook_add_worksheet(book, sheetName.toUtf8().constData());
  const Outcome outcome = sheet ? writeRows(sheet, rows, progress) : Outcome::Failed;
  // The workbook is closed even when writing failed or was cancelled, because closing is what
  // writes the file and releases the workbook.
  const lxw_error closed = workbook_close(book);
  if (outcome != Outcome::Written || closed != LXW_NO_ERROR) {
    QFile::remove(partial);
    if (outcome == Outcome::Cancelled) return fail(error, "导出已取消");
    return fail(error, "无法写入文件：" + path + "（" + lxw_strerror(closed) + "）");
  }
  if (progress) progress(rows.size(), rows.size());
  // rename() replaces an older file of that name in one step.
  if (std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(path).constData()) != 0) {
    QFile::remove(partial);
    return fail(error, "无法写入文件：" + path);
  }
  return true;
}

}  // namespace tubalyx
