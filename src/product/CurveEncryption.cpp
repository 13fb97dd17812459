/*
 * Encrypts the plain .std curves in a chosen file's folder and records each file change in the
 * audit trail. Single-tube curves also get a trend line, and the folder's trend file gets a
 * closing line. EncryptCurveFolder skips trend and already-encrypted files and asks single or
 * double tube for each of the rest. WriteEncrypted asks a reason only when overwriting and commits
 * files and rows together. EncryptedCurveLines and TrendLine reshape the source lines by their
 * position.
 */
#include "product/CurveEncryption.h"

#include <QDir>
#include <QFileInfo>

#include "base/NarrowText.h"
#include "base/Prompter.h"
#include "db/AuditActions.h"
#include "db/AuditedFileChange.h"
#include "kinetics/Scramblers.h"
#include "product/CurveAuditText.h"

namespace tubalyx {

namespace {

// A missing line reads as "0", so a short file still yields every output line.
QString Line(const QStringList& lines, int n) {
  return n <= lines.size() ? lines[n - 1] : QStringLiteral("0");
}

QString LotCode(const QString& text) { return EncodeLot(text, QString()); }

QString BaseName(const QString& path) {
  QString name = QFileInfo(path).fileName();
  // Case-insensitive: "curve.STD" gives "curve".
  if (name.endsWith(QStringLiteral(".std"), Qt::CaseInsensitive)) name.chop(4);
  return name;
}

}  // namespace

QStringList EncryptedCurveLines(const QStringList& source, bool doubleTube, const QDate& today) {
  // Four header lines put source line n at out[n-1] for n ≥ 5, 17 lines in all.
  QStringList out{today.toString(QStringLiteral("yyyy-MM-dd")), QStringLiteral("TEVO"),
                  LotCode(Line(source, 3)), QStringLiteral("2")};
  for (int n = 5; n <= 9; ++n) out << Line(source, n);
  for (int n = 10; n <= 16; ++n) out << BlockScramble(Line(source, n));
  if (!doubleTube) out[12] = LotCode(Line(source, 11).left(19));  // check code of b
  out << BlockScramble(QStringLiteral("TTR_P"));
  return out;
}

QString TrendLine(const QStringList& source) {
  const QStringList parts{Line(source, 10), Line(source, 11), Line(source, 12),
                          LotCode(Line(source, 11)), Line(source, 16), Line(source, 14),
                          Line(source, 15)};
  return parts.join(QLatin1Char('/')) + QLatin1Char('/');
}

QString TrendClosingLine(const QString& reagentLot) {
  return LotCode(reagentLot) + QStringLiteral("/END/");
}

QString EncryptedFilePath(const QString& sourcePath) {
  const QFileInfo source(sourcePath);
  const QString base = BaseName(sourcePath);
  // "curve.std" becomes "curve_E.std"; "curve_E.std" would map to itself, so the check below makes
  // it "curve_E_E.std".
  QString name = base.contains(QStringLiteral("_E")) ? base + QStringLiteral(".std")
                                                     : base + QStringLiteral("_E.std");
  // Never write the encrypted form over the plain curve it comes from.
  if (name == source.fileName()) name = base + QStringLiteral("_E.std");
  return source.dir().filePath(name);
}

QString TrendFilePath(const QString& sourcePath) {
  // Example: "lot_01_E.std" gives "lot_01", then "lot", so "lot_Trend.std"; an underscore only at
  // position 0 keeps the whole base.
  QString base = BaseName(sourcePath);
  if (base.endsWith(QStringLiteral("_E"))) base.chop(2);
  const qsizetype cut = base.lastIndexOf(QLatin1Char('_'));
  if (cut > 0) base.truncate(cut);
  return QFileInfo(sourcePath).dir().filePath(base + QStringLiteral("_Trend.std"));
}

namespace {

// Writes one encrypted file (and, for a single-tube curve, its trend line) with the audit rows
// that record them; the rows are committed only when both file changes succeeded. False when
// nothing was written (the user was told why).
bool WriteEncrypted(const QString& source, const QStringList& lines, bool doubleTube, Prompter& prompter,
                    const FileAudit& audit, const QDate& today) {
  const QString target = EncryptedFilePath(source);
  const QString trend = TrendFilePath(source);
  QString reason;
  // Only an overwrite asks for a reason; a cancelled prompt writes nothing, and a new file is
  // recorded with an empty reason.
  const bool replacing = QFileInfo::exists(target);
  if (replacing) {
    const std::optional<QString> given =
        audit.askReason(prompter, QStringLiteral("复盖加密标准曲线 ") + QDir::toNativeSeparators(target));
    if (!given) return false;
    reason = *given;
  }
  const AuditActor actor = audit.actor(reason);
  const QString made = QStringLiteral("由 %1 加密（%2）：")
                           .arg(QFileInfo(source).fileName(),
                                doubleTube ? QStringLiteral("双管") : QStringLiteral("单管"));
  std::vector<AuditEntry> rows{AuditRow(actor, audit::kEncryptCurve, kCurveFileAuditTable, CurveFileRecordKey(target),
                                        {}, replacing ? ExistingCurveFileText(target) : QString(),
                                        made + CurveFileValuesText(lines))};
  QStringList touched{target};
  if (!doubleTube) {
    rows.push_back(AuditRow(actor, audit::kEncryptCurve, kCurveFileAuditTable, CurveFileRecordKey(trend),
                            QStringLiteral("趋势行"), {}, TrendLine(lines)));
    touched << trend;
  }
  QString error;
  try {
    // The trend line is appended only after the encrypted file was written, and a double-tube
    // curve never touches the trend file.
    if (CommitFileChangeWithAudit(audit.db, rows, touched, [&] {
          return NarrowText::writeLines(target, EncryptedCurveLines(lines, doubleTube, today), &error) &&
                 (doubleTube || NarrowText::appendLine(trend, TrendLine(lines), &error));
        }))
      return true;
  } catch (const SqliteError& e) {
    // An audit write failure is reported the same way as a file write failure.
    error = QStringLiteral("加密标准曲线未存储：审计追踪无法写入（%1）").arg(e.text());
  }
  prompter.error(error);
  return false;
}

void CloseTrendFile(const QString& trend, const QString& lastLot, Prompter& prompter, const FileAudit& audit) {
  // The closing line is recorded without a reason, through audit.actor() with no argument.
  const QString line = TrendClosingLine(lastLot);
  const AuditEntry row = AuditRow(audit.actor(), audit::kEncryptCurve, kCurveFileAuditTable, CurveFileRecordKey(trend),
                                  QStringLiteral("结束行"), {}, line);
  QString error;
  try {
    if (CommitFileChangeWithAudit(audit.db, {row}, {trend},
                                  [&] { return NarrowText::appendLine(trend, line, &error); }))
      return;
  } catch (const SqliteError& e) {
    error = QStringLiteral("趋势文件未写入：审计追踪无法写入（%1）").arg(e.text());
  }
  prompter.error(error);
}

}  // namespace

void EncryptCurveFolder(const QString& chosenFile, Prompter& prompter, const FileAudit& audit, const QDate& today) {
  const QDir folder = QFileInfo(chosenFile).dir();
  QString lastLot;
  bool anyRead = false;
  // The listing is taken once, in name order, so files written during the loop are not visited;
  // lastLot ends as the lot of the last readable file.
  const QStringList names = folder.entryList({QStringLiteral("*.std")}, QDir::Files, QDir::Name);
  for (const QString& name : names) {
    // Case-sensitive: any name containing "Trend" is skipped.
    if (name.contains(QStringLiteral("Trend"))) continue;
    const QString path = folder.filePath(name);
    QString unreadable;
    const QStringList source = NarrowText::readLines(path, nullptr, &unreadable, kSmallFileCap);
    if (!unreadable.isEmpty()) {
      prompter.error(unreadable);
      continue;
    }
    // Set before the encrypted check, so already encrypted files also give the closing lot.
    lastLot = Line(source, 3);
    anyRead = true;
    if (Line(source, 10).contains(QLatin1Char('#'))) {
      prompter.information(QStringLiteral("本身已是加密后的标准曲线，不用再次加密！"));
      continue;
    }
    const bool doubleTube =
        prompter.titledQuestion(QStringLiteral("警告"), QStringLiteral("是则创建双管曲线？否则单管曲线！"));
    if (WriteEncrypted(path, source, doubleTube, prompter, audit, today))
      prompter.information(QStringLiteral("加密标准曲线已存储！"));
  }
  // The trend path comes from the chosen file, not from each encrypted file.
  const QString trend = TrendFilePath(chosenFile);
  prompter.information(trend);
  // The closing line is appended only when some file was read and the trend file exists, whether
  // written above or in an earlier run.
  if (anyRead && QFileInfo::exists(trend)) {
    prompter.information(lastLot);
    CloseTrendFile(trend, lastLot, prompter, audit);
  }
}

}  // namespace tubalyx
