/*
 * Reads the CliniExamStd curves; a SqliteError is shown once and gives an empty list.
 */
#include "clinical/StoredCurves.h"

#include "db/CliniExamStdTable.h"

namespace tubalyx {

QList<CliniExamStdRow> LoadStoredCurves(Database& db, Prompter& prompter) {
  try {
    return LoadCliniExamStd(db);
  } catch (const SqliteError& e) {
    prompter.error(QStringLiteral("标准曲线读取失败：") + e.text());
    return {};
  }
}

}  // namespace tubalyx
