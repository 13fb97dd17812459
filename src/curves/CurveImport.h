#pragma once
// The curve-import engine behind the window "导入标准曲线" and the start-up import: curve
// files (a set per reagent lot, one file per threshold), scanned codes, and the deletion of a
// lot's curves. A lot's curve files count as one set whose shares (line 4) must add up to
// exactly 10000; the complete sets of a walk over the files, or the five curves of a code, are
// stored in one transaction. A lot is stored whole or not at all: an incomplete set or a
// damaged file keeps its lot out, and the user is told which file and why. Success is said
// only for what was stored. Messages and questions go through the Prompter. Every stored curve
// is recorded in the audit trail with its source, and every deleted curve with what it held (a
// reason is required), in the transaction that stores or deletes it.
#include <QList>
#include <QSet>
#include <QString>
#include <optional>

#include "base/Clock.h"
#include "base/DataPaths.h"
#include "db/CliniExamStdRow.h"
#include "db/Sqlite.h"

namespace tubalyx {

class Prompter;
struct ScannedCurveSet;

class CurveImport {
 public:
  // Which face of the window the password box leads to.
  enum class Gate { Refused, Import, Calibration };
  // What the window does with its hidden scan box after a timer tick.
  enum class ScanAction { Wait, ClearBox, Close };

  // `user` is named in the audit trail (the logged-in user; startupImportUser() before login).
  CurveImport(Database& db, DataPaths paths, Prompter& prompter, QString user,
              const Clock& clock = SystemClock::instance());

  // The start-up import runs before anyone logs in: the trail names it and the system account.
  static QString startupImportUser();

  // The import password is the default administrator's; the service code opens the calibration.
  static QString serviceAccessCode();
  Gate enterPassword(const QString& text);

  // The stored curves in table order (the window's curve list); none, after an error message,
  // when the table cannot be read.
  QList<CliniExamStdRow> curveList();

  // "导入标准曲线": asks for one curve file (starting in Std) and imports its set: every
  // "*.std" file of its folder whose name holds the first seven characters of the picked name.
  // True when a complete set was stored: the program must end.
  bool importChosenSet();
  bool importSetOf(const QString& pickedFile);
  // Start-up: every "*.std" file of the folder; each complete, sound lot is stored. Afterwards
  // the folder is empty: files whose curves are in the table are deleted, the others are moved
  // to refusedFolderFor(folder), each with its reason in the operation log and named to the
  // user. True: a lot was stored and the program must end.
  bool importAtStartup(const QString& folder);
  // Beside the drop folder: DataBaseFiles/Clinistd -> DataBaseFiles/Clinistd_refused.
  static QString refusedFolderFor(const QString& dropFolder);

  // One look at the scan box's text (the window's 100 ms timer).
  ScanAction scanTick(const QString& boxText);

  // "删除标准曲线" on the current row of the curve list: asks, then asks the reason (cancelling
  // either deletes nothing). True when curves were deleted.
  bool deleteCurvesOf(const std::optional<CliniExamStdRow>& current);

 private:
  struct SetWalk;
  struct WalkFile;
  enum class FileStep { Staged, Invalid, Duplicate };

  void stageFile(SetWalk& walk, const QString& path);
  QStringList storeCompleteLots(const SetWalk& walk);
  void tellLotsLeftOut(const SetWalk& walk, const QStringList& stored);
  QString refusalReason(const SetWalk& walk, const WalkFile& file, const QStringList& stored) const;
  QSet<QString> moveRefusedFiles(const SetWalk& walk, const QList<WalkFile>& refused, const QStringList& stored,
                                 const QString& dropFolder);
  bool store(QList<CliniExamStdRow> rows, const QStringList& sources);
  ScanAction importScannedCode(const QString& text);
  bool lotStored(const QString& lotCode);

  Database& db_;
  DataPaths paths_;
  Prompter& prompter_;
  QString user_;
  const Clock& clock_;
};

}  // namespace tubalyx
