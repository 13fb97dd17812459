/*
 * Loads a product run's tubes for analysis, first working out the run's data file path from the
 * stored path or the test date. When the run still has TestDataList rows and no data file, it
 * tries the legacy export first. With rows, the tubes are built from the rows' fields plus
 * readings taken from the shifted file by tube number. Without rows, the file is parsed as product
 * data lines and its head replaces the row's head. A parsed file whose first line holds '#' also
 * gets a plain copy in the database folder. User messages go through the prompter, and write
 * failures go to the error line log.
 */
#include "product/ProductRunLoad.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QFileInfo>

#include "base/DataPaths.h"
#include "base/NarrowText.h"
#include "base/Prompter.h"
#include "db/TestDataListTable.h"
#include "kinetics/Scramblers.h"
#include "log/TextLog.h"

namespace tubalyx {

namespace {

// Takes characters 0–3 and 5–6 of the test date, so a date shaped yyyy?mm... gives the folder name
// yyyymm.
QString MonthFolder(const QString& testDate) { return testDate.mid(0, 4) + testDate.mid(5, 2); }

// Tube number -> readings line of a shifted legacy file.
QHash<QString, QString> ShiftedReadings(const QString& path) {
  QHash<QString, QString> readings;
  const QList<QByteArray> raw = NarrowText::readRawLines(path);
  // Lines are read in pairs (tube number, then readings). A trailing odd line has no partner and
  // is ignored.
  for (qsizetype i = 0; i + 1 < raw.size(); i += 2) {
    const QString tube = NarrowText::decode(ShiftIn(raw[i])).trimmed();
    // For a repeated tube number the first readings line wins and later ones are dropped.
    if (!readings.contains(tube)) readings.insert(tube, NarrowText::decode(ShiftIn(raw[i + 1])));
  }
  return readings;
}

ProductRunFile LegacyRecords(const QList<TestDataRow>& rows, const QString& path) {
  const QHash<QString, QString> readings = ShiftedReadings(path);
  ProductRunFile file;
  // At most kTubeRecords rows are used, and any further rows are ignored.
  const qsizetype used = std::min<qsizetype>(rows.size(), kTubeRecords);
  int next = 0;
  for (qsizetype i = 0; i < used; ++i) {
    const TestDataRow& row = rows[i];
    // A row whose field 1 names the temperature record always goes to the last used slot, and
    // every other row fills the slots from 0 in order. With 5 rows the temperature row lands in
    // slot 4 and the other four in slots 0–3, wherever the temperature row sits in the list.
    const bool temperature = row.fields[1].contains(kTemperatureRecordName);
    auto& record = file.tubes[size_t(temperature ? used - 1 : next++)];
    for (int f = 0; f < 7; ++f) record[size_t(f)] = row.fields[size_t(f)];
    // Field 7 holds the readings looked up by trimmed tube number. It is empty when the shifted
    // file has no line for that tube.
    record[7] = readings.value(row.fields[0].trimmed());
  }
  return file;
}

// The decoded content, one field per line, for inspection beside the database. Opening the
// same run again leaves the file as it is: rewriting it (and waiting for the disk) would cost
// more than the whole analysis.
void WritePlainCopy(const DataPaths& paths, const ProductRunFile& file) {
  QList<QByteArray> lines;
  QByteArray content;
  // Each field is kept twice: as a line for writing, and appended with CRLF into one buffer used
  // to compare against the file already on disk.
  auto add = [&](const QString& field) {
    lines << NarrowText::encode(field);
    content += lines.last() + "\r\n";
  };
  for (const QString& field : file.head) add(field);
  for (const auto& record : file.tubes)
    for (const QString& field : record) add(field);
  const QString path = paths.inDatabaseFolder("Tubalyx.ini");
  QFile existing(path);
  // The size check comes first, so a file of a different size is never opened or read. Only
  // byte-identical content skips the write.
  if (existing.size() == content.size() && existing.open(QIODevice::ReadOnly) && existing.readAll() == content) return;
  QString error;
  // A failed write is only logged; the load still returns its run.
  if (!NarrowText::writeRawLines(path, lines, &error)) AppendErrorLine("Tubalyx.ini: " + error);
}

}  // namespace

QString RunDataFilePath(const DataPaths& paths, const TestHeadRow& row) {
  // A stored data file path always takes precedence over the path derived from the test date.
  if (!row.dataFilePath.isEmpty()) return paths.fromStoredPath(row.dataFilePath);
  const QString date = row.head[HeadField::TestDate];
  // The file name is the test date with every colon removed, plus ".dat", inside the month folder.
  return paths.productDataFolder() + "/" + MonthFolder(date) + "/" + QString(date).remove(QLatin1Char(':')) + ".dat";
}

void ExportLegacyReadings(Database& db, const DataPaths& paths, const TestHeadRow& row, Prompter& prompter) {
  // Without a test date no path can be derived, so nothing is exported.
  if (row.head[HeadField::TestDate].isEmpty()) return;
  const QString path = RunDataFilePath(paths, row);
  const QString folder = QFileInfo(path).absolutePath();
  QDir().mkpath(folder);
  prompter.information(kSavingCurvesMessage);
  // The administrator message is shown when the folder still does not exist after mkpath, but the
  // export carries on regardless.
  if (!QDir(folder).exists()) prompter.information(kAdministratorMessage);
  // An existing file is never overwritten, and the rows' DataString values stay as they are.
  if (QFileInfo::exists(path)) return;
  const QList<TestDataRow> rows = TestDataRows(db, row.testId);
  QList<QByteArray> lines;
  for (const TestDataRow& data : rows) {
    // Each row gives two shifted lines in the order ShiftedReadings reads them back: trimmed tube
    // number, then trimmed readings.
    lines << ShiftOut(NarrowText::encode(data.fields[0].trimmed()));
    lines << ShiftOut(NarrowText::encode(data.dataString.trimmed()));
  }
  QString error;
  if (!NarrowText::writeRawLines(path, lines, &error)) {
    AppendErrorLine("Legacy export of run " + QString::number(row.testId) + ": " + error);
    return;
  }
  // The stored readings are cleared only after a successful write. On failure the function returns
  // above, so they stay in the database.
  ClearTestDataStrings(db, row.testId);
}

std::optional<LoadedProductRun> LoadProductRun(Database& db, const DataPaths& paths, const TestHeadRow& row,
                                               Prompter& prompter) {
  LoadedProductRun run{row, {}, RunDataFilePath(paths, row)};
  const QList<TestDataRow> rows = TestDataRows(db, row.testId);
  // The export is tried only for runs that have rows and no file yet. The existence check below
  // then catches an export that produced nothing.
  if (!rows.isEmpty() && !QFileInfo::exists(run.dataFile)) ExportLegacyReadings(db, paths, row, prompter);
  if (!QFileInfo::exists(run.dataFile)) {
    prompter.error(run.dataFile + "不存在");
    return std::nullopt;
  }
  // For legacy runs the head comes from the TestHeadList row, since the shifted file holds only
  // tube numbers and readings.
  if (!rows.isEmpty()) {
    run.records = LegacyRecords(rows, run.dataFile);
    run.records.head = row.head;
    return run;
  }
  bool ok = false;
  QString unreadable;
  const QStringList lines = NarrowText::readLines(run.dataFile, &ok, &unreadable);
  if (!ok) {
    // An empty reason from readLines is reported the same way as a missing file.
    prompter.error(unreadable.isEmpty() ? run.dataFile + "不存在" : unreadable);
    return std::nullopt;
  }
  run.records = ParseProductDataLines(lines);
  run.row.head = run.records.head;
  // The plain copy is written only for a file whose first line contains '#'.
  if (!lines.isEmpty() && lines.first().contains(QLatin1Char('#'))) WritePlainCopy(paths, run.records);
  return run;
}

}  // namespace tubalyx
