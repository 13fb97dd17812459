/*
 * Saves the run's curve after a save dialog, an overwrite question and, when replacing, a reason
 * from the audit trail, in that order; each refusal or cancel ends the call with a message and no
 * write. The audit row is built before writing, holding the old file's text and the new values,
 * and CommitFileChangeWithAudit writes file and row together.
 */
#include "product/CurveFileStore.h"

#include <QDir>
#include <QFileInfo>

#include "base/Prompter.h"
#include "db/AuditActions.h"
#include "db/AuditedFileChange.h"
#include "product/CurveAuditText.h"

namespace tubalyx {

namespace {

const QString kStoreCancelled = QStringLiteral("取消标准曲线存储！");

}  // namespace

bool StoreCurveFile(Prompter& prompter, const FileAudit& audit, const QString& standardFolder,
                    const QString& reagentLot, const QString& standardLot, const CurveFileHead& head,
                    const StandardCurve& curve, const std::vector<StandardPointText>& points) {
  const QString proposed =
      QDir(standardFolder).filePath(CurveFileName(reagentLot, standardLot, curve.kind));
  const QString path =
      prompter.saveFile(QStringLiteral("存储标准曲线"), proposed, QStringLiteral("*.std"));
  if (path.isEmpty()) {
    prompter.information(kStoreCancelled);
    return false;
  }
  QString reason;
  // Checked on the path chosen in the dialog, which need not be the proposed one.
  const bool replacing = QFileInfo::exists(path);
  if (replacing) {
    if (!prompter.question(QStringLiteral("同名文件已存在，是否复盖？"))) {
      prompter.information(QStringLiteral("不用复盖"));
      return false;
    }
    const std::optional<QString> given =
        audit.askReason(prompter, QStringLiteral("复盖标准曲线文件 ") + QDir::toNativeSeparators(path));
    if (!given) {
      prompter.information(kStoreCancelled);
      return false;
    }
    reason = *given;
  }
  // The old contents must be read before the write replaces them; a new file has no old values.
  const QString oldValues = replacing ? ExistingCurveFileText(path) : QString();
  const QString newValues = QStringLiteral("试剂批号 %1 标准品批号 %2 检验日期 %3 ")
                                .arg(reagentLot, standardLot, head.lines[0]) +
                            CurveValuesText(curve, points);
  const AuditEntry row = AuditRow(audit.actor(reason), audit::kStoreCurve, kCurveFileAuditTable,
                                  CurveFileRecordKey(path), {}, oldValues, newValues);
  // The file and its audit row go together: the row is committed only once the file is written.
  QString error;
  try {
    if (CommitFileChangeWithAudit(audit.db, {row}, {path},
                                  [&] { return WriteCurveFile(path, head, curve, points, &error); }))
      return true;
  } catch (const SqliteError& e) {
    // A failure of the audit-trail database is reported like a failed write, with the database's
    // own text.
    error = QStringLiteral("标准曲线未存储：审计追踪无法写入（%1）").arg(e.text());
  }
  prompter.error(error);
  return false;
}

}  // namespace tubalyx
