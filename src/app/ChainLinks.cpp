#include "app/ChainLinks.h"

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

QStringList CheckChains(OperationLog& log, Database& results) {
  QStringList broken;
  try {
    const ChainCheck audit = VerifyAuditChain(results, log.recordedAuditHead());
    if (!audit.ok()) broken << audit.description;
    const ChainCheck entries = log.verify(RecordedLogHead(results));
    if (!entries.ok()) broken << entries.description;
  } catch (const SqliteError& e) {
    broken << "审计追踪或操作日志无法检查：" + e.text();
  }
  return broken;
}

}  // namespace tubalyx
