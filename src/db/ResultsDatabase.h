#pragma once
// The results database (DataBaseFiles/Tubalyx_3.mdb): creation with its seven tables and the
// default user, compaction at every start, and the upgrades that bring older layouts up to date.
#include <QString>
#include <QStringList>
#include <memory>
#include <stdexcept>

#include "base/DataPaths.h"
#include "db/Sqlite.h"

namespace tubalyx {

struct StartupReport {
  bool created = false;
  bool compacted = false;  // the file was rewritten (only when a tenth or more of it was free)
  QStringList upgradeSteps;  // what the upgrades changed, in order
  QString compactionError;   // why the compaction failed (the file stays as it was); empty when not
};

// The results database exists but cannot be used (not a database, locked, damaged). The file
// has not been touched; the message names it and the reason.
class DatabaseOpenError : public std::runtime_error {
 public:
  DatabaseOpenError(const QString& path, const QString& reason);
  QString text() const { return QString::fromUtf8(what()); }
};

class ResultsDatabase {
 public:
  explicit ResultsDatabase(const DataPaths& paths);
  ~ResultsDatabase();

  // Creates the file when missing, compacts it when worth it and runs the upgrades. Throws DatabaseOpenError
  // (file untouched) when an existing file cannot be used, or when an upgrade fails (the file
  // keeps its previous layout and rows). `sharedWithRunningProgram`: another program holds the
  // data folder, so the file is neither created (that program is making it) nor compacted.
  StartupReport start(bool sharedWithRunningProgram = false);
  // The open connection; valid after start().
  Database& db();

  // At orderly exit: copies the database over DataBaseFiles/temp.dat (temporary file + rename).
  bool copyForExit(QString* error = nullptr);

  // The password of the default user "TEVO" (also opens the curve import).
  static QString defaultAdminPassword();

 private:
  bool compact(QString* error);
  QStringList upgrade();

  DataPaths paths_;
  std::unique_ptr<Database> db_;
};

}  // namespace tubalyx
