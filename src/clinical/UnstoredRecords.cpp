#include "clinical/UnstoredRecords.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include "base/Clock.h"
#include "base/DataPaths.h"
#include "base/Prompter.h"
#include "clinical/ClinicalAudit.h"
#include "clinical/RawDataFile.h"
#include "clinical/RunTable.h"
#include "db/DeletedResultsTable.h"
#include "db/Sqlite.h"
#include "log/TextLog.h"

namespace tubalyx {

namespace {

constexpr int kRecordLines = 24;
constexpr int kDaysLookedAt = 31;
constexpr int kRecordsListed = 20;
constexpr qint64 kLargestRunFile = 64 << 20;

// Record lines (from 0) and the columns they fill; the reading strings (21, 22) stay in the file.
enum RecordLine { Name = 0, Tube = 14, Result = 19, Readings1 = 21, Readings2 = 22 };
const char* const kColumnOfLine[kRecordLines] = {
    "姓名", "性别", "年龄", "病历号", "科别", "住院号", "床号", "样品批号", "稀释倍数", "检测项目", "质控品效价",
    "送检日期", "样品品种", "送检医生", "试管编号", "有效期", "试剂批号", "检验员", "平均时间", "实测值", "变异系数",
    nullptr, nullptr, "数据串3"};

// Within a run's file a result is known by its whole record key, the key the analysis and the
// editor tie a row to its record with. Tube and sequence number alone are not enough: the
// editor may change the sequence number, and a record of the old number would look unstored.
QString KeyOfRecord(const QStringList& lines) { return RunTable::recordKeyOf(lines); }

// The copies of one sample share its tube and its reading strings: the editor appends a
// corrected copy with the readings of the record it corrects. Empty when the record holds no
// readings (nothing to tell its copies by).
QString SampleOf(const QStringList& lines) {
  if (lines[Readings1].isEmpty() && lines[Readings2].isEmpty()) return {};
  return lines[Tube].trimmed() + QChar(0x1F) + lines[Readings1] + QChar(0x1F) + lines[Readings2];
}

// Records the editing window appends carry no results: they never stood for a stored sample.
bool IsRunRecord(const QStringList& lines) { return !lines[Result].trimmed().isEmpty(); }

QStringList RecentRunFiles(const DataPaths& paths, const QDateTime& since) {
  QStringList files;
  QDirIterator it(paths.clinicalDataFolder(), {QStringLiteral("*.dat")}, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QFileInfo info(it.next());
    if (info.lastModified() < since) continue;
    // A run writes at most a few MB; anything far larger is no file of ours and is not read.
    if (info.size() > kLargestRunFile)
      AppendErrorLine(QStringLiteral("原始数据文件过大，未检查：") + info.filePath());
    else
      files << info.filePath();
  }
  files.sort();
  return files;
}

// What the database accounts for in each file: the keys of its rows and of its deleted
// results, and the run's instrument number.
struct StoredRows {
  QHash<QString, QSet<QString>> keys;
  QHash<QString, QString> instrument;
};

StoredRows RowsOfFiles(Database& db, const QStringList& storedPaths) {
  StoredRows stored;
  for (const CliniExamListRow& row : LoadCliniExamListOfFiles(db, storedPaths)) {
    const QString file = row.value("DataFilePath");
    stored.keys[file] << RunTable::rowKey(row);
    stored.instrument.insert(file, row.value("仪器序列号"));
  }
  for (const QString& file : storedPaths) stored.keys[file] += DeletedRecordKeys(db, file);
  return stored;
}

QList<QStringList> RecordsOf(const QString& file) {
  const QStringList lines = RawDataFile::readLines(file);
  QList<QStringList> records;
  for (qsizetype at = 0; at + kRecordLines <= lines.size(); at += kRecordLines) records << lines.mid(at, kRecordLines);
  return records;
}

// A record is unstored when neither it nor a copy of its sample is accounted for: once the
// row of a corrected copy (or its deletion) is known, the older copies are covered too.
void CollectUnstored(const QString& file, const QString& storedPath, const StoredRows& stored,
                     QList<UnstoredRecord>& found) {
  const QSet<QString> keys = stored.keys.value(storedPath);
  const QList<QStringList> records = RecordsOf(file);
  QSet<QString> coveredSamples;
  for (const QStringList& record : records)
    if (keys.contains(KeyOfRecord(record)) && !SampleOf(record).isEmpty()) coveredSamples << SampleOf(record);
  QSet<QString> offered;
  for (const QStringList& record : records) {
    const QString key = KeyOfRecord(record);
    if (!IsRunRecord(record) || keys.contains(key) || coveredSamples.contains(SampleOf(record)) || offered.contains(key))
      continue;
    offered << key;
    found.append({storedPath, record, stored.instrument.value(storedPath)});
  }
}

QString Describe(const QList<UnstoredRecord>& records) {
  QStringList lines;
  for (const UnstoredRecord& r : records.mid(0, kRecordsListed))
    lines << QStringLiteral("%1：第%2管 %3 %4").arg(r.storedPath, r.lines[Tube], r.lines[Name], r.lines[Result]);
  if (records.size() > kRecordsListed) lines << QStringLiteral("……共%1条").arg(records.size());
  return lines.join(QLatin1Char('\n'));
}

// No one has logged in yet when the start-up check stores what it found: the audit trail names
// the system account that started the program.
AuditActor StartupActor(const Clock& clock) {
  AuditActor actor;
  const QString account = qEnvironmentVariable("USER", qEnvironmentVariable("LOGNAME"));
  actor.user = QStringLiteral("系统账户 ") + account;
  actor.reason = kStartupStoreReason;
  actor.at = clock.now();
  return actor;
}

}  // namespace

QList<UnstoredRecord> FindUnstoredRecords(Database& db, const DataPaths& paths, const QDateTime& since) {
  const QStringList files = RecentRunFiles(paths, since);
  QStringList storedPaths;
  for (const QString& file : files) storedPaths << paths.toStoredPath(file);
  const StoredRows stored = RowsOfFiles(db, storedPaths);
  QList<UnstoredRecord> found;
  for (qsizetype i = 0; i < files.size(); ++i) CollectUnstored(files[i], storedPaths[i], stored, found);
  return found;
}

CliniExamListRow RowOfRecord(const UnstoredRecord& record) {
  CliniExamListRow row;
  for (int line = 0; line < kRecordLines; ++line)
    if (kColumnOfLine[line]) row.insert(QString::fromUtf8(kColumnOfLine[line]), record.lines.value(line));
  row.insert(QStringLiteral("仪器序列号"), record.instrument);
  row.insert(QStringLiteral("DataFilePath"), record.storedPath);
  return row;
}

void OfferUnstoredRecords(Database& db, const DataPaths& paths, Prompter& prompter, const Clock& clock) {
  try {
    const QList<UnstoredRecord> records = FindUnstoredRecords(db, paths, clock.now().addDays(-kDaysLookedAt));
    if (records.isEmpty()) return;
    if (!prompter.question(QStringLiteral("以下检测结果只写入了原始数据文件，没有存入数据库（保存时程序可能中断）：\n%1\n\n"
                                          "是否现在存入数据库？")
                               .arg(Describe(records))))
      return;
    // Every row with its audit rows, all of them or none.
    const AuditActor actor = StartupActor(clock);
    Transaction transaction(db);
    for (const UnstoredRecord& r : records) InsertAuditedResult(db, RowOfRecord(r), actor);
    transaction.commit();
    prompter.information(QStringLiteral("已存入%1条检测结果。").arg(records.size()));
  } catch (const SqliteError& e) {
    AppendErrorLine(QStringLiteral("检查未存入数据库的检测结果失败：") + e.text());
    prompter.error(QStringLiteral("检查或存入未存入数据库的检测结果失败：") + e.text());
  }
}

}  // namespace tubalyx
