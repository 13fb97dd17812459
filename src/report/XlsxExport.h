#pragma once
// A table of texts written as a real .xlsx workbook: one worksheet, cell (row + 1, column + 1)
// for every cell, each as text, as the spreadsheet exports of the report windows always were.
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace tubalyx {

inline const QString kExportSheetName = QStringLiteral("StringGrid1");

// Called now and then with the rows written so far; returning false cancels the export.
using ExportProgress = std::function<bool(int rowsDone, int rowsTotal)>;

// Writes the workbook through a temporary file beside `path`, renamed into place only when
// complete. False with *error when it cannot be written or was cancelled (no file is left).
bool WriteXlsx(const QString& path, const QList<QStringList>& rows, QString* error = nullptr,
               const ExportProgress& progress = {}, const QString& sheetName = kExportSheetName);

}  // namespace tubalyx
