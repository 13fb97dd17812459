#pragma once
// Encrypted curve files for distribution to clinical installations: the numeric lines of a
// standard curve file block-transposed and its reagent lot as a lot code, in a double-tube or
// single-tube layout; single-tube curves also add a line to the lot's trend file.
#include <QDate>
#include <QString>
#include <QStringList>

namespace tubalyx {

class Prompter;
struct FileAudit;

// `source` holds the lines of a standard curve file (missing lines read as "0").
QStringList EncryptedCurveLines(const QStringList& source, bool doubleTube, const QDate& today);
// "a/b/r-or-c/lotcode(b)/line16/Cmin-or-r/Cmax-or-Cmin/" of a single-tube curve.
QString TrendLine(const QStringList& source);
// The closing line of a folder run: the lot code of the last file's reagent lot + "/END/".
QString TrendClosingLine(const QString& reagentLot);

// A_B.std -> A_B_E.std; a name already holding "_E" keeps its name (A_B_E.std) unless that
// would overwrite the source itself.
QString EncryptedFilePath(const QString& sourcePath);
// The lot's trend file beside the source: A_B.std and A_B_E.std -> A_Trend.std.
QString TrendFilePath(const QString& sourcePath);

// The "加密" function: every ".std" file (names without "Trend", by name) in the folder of
// `chosenFile` is encrypted after asking double or single tube. Messages through `prompter`.
// Each written file (and each line added to a trend file) is recorded in the audit trail in the
// same step; replacing an earlier encrypted file asks a reason first, and cancelling it skips
// that file.
void EncryptCurveFolder(const QString& chosenFile, Prompter& prompter, const FileAudit& audit, const QDate& today);

}  // namespace tubalyx
