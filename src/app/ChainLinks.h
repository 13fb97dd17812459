#pragma once
// The audit trail (results database) and the operation log (its own file) each keep the other's
// last head, so replacing either whole file with an older or edited copy is caught by the other.
// At start both chains are checked against each other; a break is told and written to
// error.txt, and the program keeps working (stopping would lose nothing but help no one).
#include <QStringList>

namespace tubalyx {

class DataPaths;
class Database;
class OperationLog;

// From now on every log entry records the log's head in `results`, and every committed audit
// change records the trail's head in `log`. Both objects must outlive UnlinkChainHeads().
void LinkChainHeads(OperationLog& log, Database& results);
void UnlinkChainHeads();

// One description per broken chain (empty when both hold).
QStringList CheckChains(OperationLog& log, Database& results);
QStringList CheckChains(Database& logDatabase, Database& results);

// Both chains of a data folder, its files opened read-only (the verifier's command).
struct FolderChainCheck {
  QString openError;  // a file that could not be opened; nothing was checked
  QStringList broken;
  qint64 auditRows = 0;
  qint64 logRows = 0;
  bool ok() const { return openError.isEmpty() && broken.isEmpty(); }
};
FolderChainCheck CheckDataFolderChains(const DataPaths& paths);

}  // namespace tubalyx
