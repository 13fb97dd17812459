/*
 * Applies a user's exclusion or comment change to one control result. Each public call builds the
 * new note from the point's current one and returns false early when nothing would change.
 * Otherwise it passes the note to store, which asks for a reason, saves the note and its audit
 * row, and only then writes the operation log.
 */
#include "clinical/QcPointEditor.h"

#include "base/Clock.h"
#include "base/InputText.h"
#include "base/Prompter.h"
#include "db/QcPointNotesTable.h"
#include "log/OperationLog.h"

namespace tubalyx {

namespace {

constexpr int kLongestComment = 60;

}  // namespace

QString QcPointKey(const QcDayPoint& point) {
  // The lot part is added only when the result has a control lot, so a result without one reads
  // "质控阳性+ 2017-05-03_09:00 (Clini_ID 12)".
  QString key = point.level + " " + point.testDate;
  if (!point.controlLot.isEmpty()) key += QStringLiteral(" 批号") + point.controlLot;
  return key + QStringLiteral(" (Clini_ID %1)").arg(point.cliniId);
}

QcPointEditor::QcPointEditor(Database& db, Prompter& prompter, QString reasonsFile, const Clock& clock, QString user)
    : db_(db), prompter_(prompter), reasons_(std::move(reasonsFile)), clock_(clock), user_(std::move(user)) {}

bool QcPointEditor::setExcluded(const QcDayPoint& point, bool excluded) {
  // An unchanged state returns false before any reason is asked, so nothing is stored or logged.
  if (point.note.excluded == excluded) return false;
  QcPointNote note = point.note;
  note.excluded = excluded;
  return store(point, note, (excluded ? QStringLiteral("质控点排除统计 ") : QStringLiteral("质控点恢复统计 ")) +
                                QcPointKey(point));
}

bool QcPointEditor::editComment(const QcDayPoint& point) {
  const std::optional<QString> typed =
      prompter_.askText(QStringLiteral("质控点备注"), QStringLiteral("%1日 备注（现为：%2）")
                                                        .arg(point.day)
                                                        .arg(point.note.comment.isEmpty() ? "无" : point.note.comment));
  if (!typed) return false;
  // Invisible marks are stripped and the text trimmed before the length check and the comparison,
  // so a comment differing only in blanks counts as unchanged.
  const QString comment = WithoutInvisibleMarks(*typed).trimmed();
  const QString problem = InputTextProblem(QStringLiteral("备注"), comment, kLongestComment);
  if (!problem.isEmpty()) {
    prompter_.warning(problem);
    return false;
  }
  if (comment == point.note.comment) return false;
  QcPointNote note = point.note;
  note.comment = comment;
  return store(point, note, QStringLiteral("质控点备注 ") + QcPointKey(point) + "：" + comment);
}

bool QcPointEditor::store(const QcDayPoint& point, const QcPointNote& note, const QString& change) {
  const std::optional<QString> reason = prompter_.askReason(change, reasons_);
  if (!reason) return false;
  AuditActor actor;
  actor.user = user_;
  actor.reason = *reason;
  actor.at = clock_.now();
  try {
    // A false return from the save ends without a message or log entry; only a database error is
    // shown to the user.
    if (!SaveQcPointNote(db_, point.cliniId, note, actor, QcPointKey(point))) return false;
  } catch (const SqliteError& error) {
    prompter_.error(QStringLiteral("质控点未能保存：") + error.text());
    return false;
  }
  AddLogEntry(user_, change + QStringLiteral("，原因：") + *reason);
  return true;
}

}  // namespace tubalyx
