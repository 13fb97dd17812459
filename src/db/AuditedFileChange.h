#pragma once
// A change to one of the small files that decide results (site settings, criteria, curve
// files) together with its audit rows, all or nothing: the rows are appended inside a
// transaction, the file is written, and the transaction commits only when the file was
// written. Should the commit itself fail, the file is put back as it was, so neither a file
// change without its rows nor rows without their change is ever left behind.
#include <QString>
#include <functional>
#include <vector>

#include "db/AuditTrail.h"
#include "db/Sqlite.h"

namespace tubalyx {

// `writeFile` writes the new content of `path` (false with *error when it could not). With no
// rows the file is written alone. False with *error when nothing changed.
bool CommitFileChange(Database& db, const std::vector<AuditEntry>& rows, const QString& path,
                      const std::function<bool(QString* error)>& writeFile, QString* error = nullptr);

}  // namespace tubalyx
