#pragma once
// The window side of the spreadsheet exports: the file dialog (default the Documents folder),
// a progress dialog for an export that takes longer than a second, and the desktop's default
// application for .xlsx files. No such application is not an error: the path is shown.
#include <QList>
#include <QStringList>
#include <QUrl>
#include <functional>

#include "report/XlsxExport.h"

class QWidget;

namespace tubalyx {
class Prompter;
}

namespace tubalyx::ui {

// How a written file is opened; the desktop's handler by default, replaceable in tests.
using FileOpener = std::function<bool(const QUrl&)>;
FileOpener DesktopOpener();

// Returns the written path, empty when cancelled or failed (the failure has been told).
QString ExportToSpreadsheet(QWidget* parent, const QList<QStringList>& rows, Prompter& prompter,
                            const QString& suggestedName, const FileOpener& open,
                            const QString& sheetName = kExportSheetName);

}  // namespace tubalyx::ui
