/*
 * Ties the operation log and the audit trail together so that each records the other's latest
 * chain head, and checks both chains against those records. LinkChainHeads installs two listeners
 * that capture the objects by reference, and UnlinkChainHeads clears them, so the objects must
 * stay alive until then. A head that cannot be stored is written to the error file rather than
 * thrown. Checking verifies each chain against the head the other database recorded, and the
 * folder check first opens both files read-only.
 */
#include "app/ChainLinks.h"

#include "base/DataPaths.h"
#include "db/AuditTrail.h"
#include "db/LogHeadTable.h"
#include "log/OperationLog.h"
#include "log/TextLog.h"

namespace tubalyx {

void LinkChainHeads(OperationLog& log, Database& results) {
  // A head that cannot be recorded leaves the other file's record behind, which the check
  // tolerates (only a chain shorter than its record is a break); it is written down, never thrown
  // into the change that caused it.
  SetLogHeadListener([&results](const ChainHead& head) {
    try {
      RecordLogHead(results, head);
    } catch (const SqliteError& e) {
      AppendErrorLine("操作日志链头未能记入结果数据库：" + e.text());
    }
  });
  SetAuditHeadListener([&log](const ChainHead& head) {
    try {
      log.recordAuditHead(head);
    } catch (const SqliteError& e) {
      AppendErrorLine("审计追踪链头未能记入操作日志：" + e.text());
    }
  });
}

void UnlinkChainHeads() {
  SetLogHeadListener({});
  SetAuditHeadListener({});
}

namespace {

QStringList CheckBoth(Database& logDatabase, Database& results, FolderChainCheck* counts) {
  QStringList broken;
  try {
    // Each chain is checked against the head the other file holds: the audit trail against the one
    // in the log database, and the log against the one in the results database.
    const ChainCheck audit = VerifyAuditChain(results, OperationLog::recordedAuditHead(logDatabase));
    if (!audit.ok()) broken << audit.description;
    const ChainCheck entries = VerifyHashChain(logDatabase, OperationLog::chainTable(), RecordedLogHead(results));
    if (!entries.ok()) broken << entries.description;
    // Row counts are filled only when both verifications returned; the two text fields are left
    // empty here and set by the caller.
    if (counts) *counts = {{}, {}, audit.rows, entries.rows};
  } catch (const SqliteError& e) {
    // A read error during checking is returned as one more broken entry rather than thrown.
    broken << "审计追踪或操作日志无法检查：" + e.text();
  }
  return broken;
}

}  // namespace

QStringList CheckChains(OperationLog& log, Database& results) { return CheckBoth(log.database(), results, nullptr); }
QStringList CheckChains(Database& logDatabase, Database& results) { return CheckBoth(logDatabase, results, nullptr); }

FolderChainCheck CheckDataFolderChains(const DataPaths& paths) {
  FolderChainCheck check;
  try {
    // Both files are opened read-only and checked for readability first, so an unreadable file
    // ends in openError before any chain is checked; the log database also needs its key bytes to
    // open.
    Database results(paths.resultsDatabase(), Database::Mode::ReadOnly);
    results.verifyReadable();
    Database log(paths.logDatabase(), Database::Mode::ReadOnly, OperationLog::keyBytes());
    log.verifyReadable();
    const QStringList broken = CheckBoth(log, results, &check);
    check.broken = broken;
  } catch (const SqliteError& e) {
    check.openError = e.text();
  }
  return check;
}

}  // namespace tubalyx
