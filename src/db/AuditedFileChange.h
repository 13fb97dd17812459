#pragma once
// A change to files that decide results (curve files, settings files) together with its audit
// rows. The files are not in the results database, so the two cannot share one transaction; the
// rows are appended in an open transaction, the files are changed, and the transaction commits
// only when every file change succeeded. A file change that fails rolls the rows back; a commit
// that fails puts the files back as they were. Either way the trail and the files agree: no
// change without its rows, no rows without their change.
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "base/Clock.h"
#include "db/AuditTrail.h"

namespace tubalyx {

class Prompter;

// Who changes such files and where: the results database that keeps the trail, the logged-in
// user, the program's clock and the laboratory's list of common reasons.
struct FileAudit {
  Database& db;
  QString user;
  const Clock& clock;
  QString reasonsFile;

  AuditActor actor(const QString& reason = {}) const { return {user, reason, clock.now()}; }
  // Replacing a file that decides results needs a reason (the user's choice of the common
  // reasons or typed text); no value when the user cancels, which cancels the replacement.
  std::optional<QString> askReason(Prompter& prompter, const QString& change) const;
};

// `files` are the paths `change` may write, create or append to; their content beforehand is
// kept (they are small) to be put back if the change cannot be committed. `change` returns false
// when it failed (it tells the user itself); then no row is kept and the files are put back.
// Returns true when the change and its rows are committed. Throws SqliteError when the rows
// cannot be written (before any file is touched) or the commit fails (after the files were put
// back).
bool CommitFileChangeWithAudit(Database& db, const std::vector<AuditEntry>& rows, const QStringList& files,
                               const std::function<bool()>& change);

// The same for one file written whole, telling failures instead of throwing: `writeFile` writes
// the new content of `path` (false with *error when it could not). With no rows the file is
// written alone. False with *error when nothing changed.
bool CommitFileChange(Database& db, const std::vector<AuditEntry>& rows, const QString& path,
                      const std::function<bool(QString* error)>& writeFile, QString* error = nullptr);

}  // namespace tubalyx
