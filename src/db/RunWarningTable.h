#pragma once
// RunWarnings: the early warnings a run raised while it went on, one row each as it was
// raised, keyed by the run's test time (date "_" start time, as its results are) and its mode,
// so the analysis windows and the printed reports list them with the run. A table of this
// release: older databases get it through the upgrade.
#include <QList>
#include <QString>

#include "db/Sqlite.h"

namespace tubalyx {

inline const QString kClinicalRunMode = QStringLiteral("临床");
inline const QString kProductRunMode = QStringLiteral("器械");

struct StoredRunWarning {
  QString kind;     // the warning's label ("阴性对照达限", ...)
  QString tubes;    // "3,4"; empty for the instrument
  int atSeconds = 0;
  QString text;     // as shown and logged
};

// Creates the table when missing; true when it was created.
bool CreateRunWarningTable(Database& db);
void AppendRunWarning(Database& db, const QString& mode, const QString& assayDate, const StoredRunWarning& warning);
// The run's warnings in the order they were raised.
QList<StoredRunWarning> StoredRunWarnings(Database& db, const QString& mode, const QString& assayDate);

}  // namespace tubalyx
