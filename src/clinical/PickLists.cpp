/*
 * Reads and writes the operator and doctor pick lists and the remembered glucan sample kind, all
 * stored as line files in the database folder. Reading keeps at most kMaxEntries non-blank lines
 * per list. Saving puts the current entry first and drops repeats of it. A file that cannot be
 * read or written never stops the caller; it only adds a line to the error log.
 */
#include "clinical/PickLists.h"

#include "base/DataPaths.h"
#include "base/NarrowText.h"
#include "kinetics/AssayItems.h"
#include "log/TextLog.h"

namespace tubalyx {

namespace {

constexpr int kMaxEntries = 20;
// Doctor names are cut to this length when read, not when saved.
constexpr int kDoctorNameLength = 10;

QString OperatorFile(const DataPaths& paths) { return paths.inDatabaseFolder(QStringLiteral("Operator.txt")); }
QString DoctorFile(const DataPaths& paths) { return paths.inDatabaseFolder(QStringLiteral("Doctor.txt")); }
QString ItemFile(const DataPaths& paths) { return paths.inDatabaseFolder(QStringLiteral("item.ini")); }

// A list that cannot be read only costs its suggestions; error.txt says why.
QStringList ReadSmallFile(const QString& path, bool* found = nullptr) {
  QString problem;
  const QStringList lines = NarrowText::readLines(path, found, &problem, kSmallFileCap);
  // Whatever lines came back are still returned after the problem is logged.
  if (!problem.isEmpty()) AppendErrorLine(problem);
  return lines;
}

QStringList ReadList(const QString& path, int cut) {
  QStringList entries;
  for (const QString& line : ReadSmallFile(path)) {
    // This counts kept entries, not lines read, so blank lines do not use up any of the 20 places.
    if (entries.size() == kMaxEntries) break;
    // Only the trimmed form decides whether a line is blank; the line is stored untrimmed, or cut
    // when cut is above 0.
    if (!line.trimmed().isEmpty()) entries.append(cut > 0 ? line.left(cut) : line);
  }
  return entries;
}

void WriteOrReport(const QString& path, const QStringList& lines) {
  QString error;
  if (!NarrowText::writeLines(path, lines, &error))
    AppendErrorLine(QStringLiteral("无法写入") + path + QStringLiteral(": ") + error);
}

}  // namespace

PickLists ReadPickLists(const DataPaths& paths) {
  return {ReadList(OperatorFile(paths), 0), ReadList(DoctorFile(paths), kDoctorNameLength)};
}

QStringList ListWithCurrentFirst(const QString& current, const QStringList& entries) {
  // The current entry goes first even when it is empty. Later copies of it are dropped, but
  // repeats among the other entries are kept; for example, current "B" with entries A, B, C gives
  // B, A, C.
  QStringList list{current};
  for (const QString& entry : entries) {
    if (list.size() == kMaxEntries) break;
    if (entry != current) list.append(entry);
  }
  return list;
}

void SavePickLists(const DataPaths& paths, const QString& currentOperator, const QStringList& operators,
                   const QString& currentDoctor, const QStringList& doctors, const QString& item,
                   int sampleKindIndex) {
  // This is an exact match against kGlucanItem, unlike the contains test used by IsGlucanItem.
  if (item == kGlucanItem)
    WriteOrReport(ItemFile(paths), {QString::number(sampleKindIndex)});
  WriteOrReport(DoctorFile(paths), ListWithCurrentFirst(currentDoctor, doctors));
  WriteOrReport(OperatorFile(paths), ListWithCurrentFirst(currentOperator, operators));
}

QString RememberedGlucanSampleKind(const DataPaths& paths) {
  bool found = false;
  const QStringList lines = ReadSmallFile(ItemFile(paths), &found);
  // Only a first line of exactly "0" gives 血浆. A missing file, an empty file or any other value
  // gives 血清.
  return found && !lines.isEmpty() && lines.first() == QStringLiteral("0") ? QStringLiteral("血浆")
                                                                             : QStringLiteral("血清");
}

}  // namespace tubalyx
