#pragma once
// The clinical curves stored in CliniExamStd, read for a window that is opening. A damaged or
// missing curve table is told once and leaves the window with no curves instead of an
// exception escaping to the event loop.
#include <QList>

#include "base/Prompter.h"
#include "db/CliniExamStdRow.h"
#include "db/Sqlite.h"

namespace tubalyx {

QList<CliniExamStdRow> LoadStoredCurves(Database& db, Prompter& prompter);

}  // namespace tubalyx
