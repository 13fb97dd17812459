#pragma once
// Keeps each judged sample of a clinical run: its record appended to the run's raw-data file
// and its row committed to CliniExamList at once, so a crash later in the run loses no stored
// sample. A write that fails is told to the user; the other copy of the result still stands.
// The row's audit rows (who stored it, when, and its values) are committed with it.
#include <QString>
#include <QStringList>
#include <memory>

#include "clinical/ClinicalRun.h"
#include "clinical/Evaluation.h"
#include "clinical/RawDataFile.h"
#include "db/CliniExamListTable.h"

namespace tubalyx {

class Clock;
class Database;
class DataPaths;
class Prompter;

class SampleStore final : public SampleJudge {
 public:
  // `user` is the logged-in user the audit trail names for every stored result.
  SampleStore(Database& db, const DataPaths& paths, const Evaluation& evaluation, Prompter& prompter, QString user,
              const Clock& clock);

  // Fixes the raw-data file names from the test date and the run's start time ("hh:mm:ss").
  void beginRun(const QString& testDate, const QString& startTime);
  const RawDataFile* rawDataFile() const { return file_.get(); }

  SampleResult liveResult(const RunSample& sample) override;
  SampleResult store(const RunSample& sample) override;
  // Each warning a row of RunWarnings under the run's test time; a failed write is noted in
  // the error log and costs the run nothing.
  void keepWarnings(const QList<EarlyWarning>& raised) override;

  // What is written for a sample: the raw-data record and the CliniExamList row.
  QStringList recordLines(const RunSample& sample, const SampleResult& result) const;
  CliniExamListRow tableRow(const RunSample& sample, const SampleResult& result) const;

 private:
  SampleResult evaluate(const RunSample& sample, bool measuring) const;
  void storeRow(const RunSample& sample, const SampleResult& result, bool recorded);

  Database& db_;
  const DataPaths& paths_;
  const Evaluation& evaluation_;
  Prompter& prompter_;
  QString user_;
  const Clock& clock_;
  std::unique_ptr<RawDataFile> file_;
  QString testTime_;  // test date "_" start time
};

// A tube's readings as its reading string (a lost reading followed by two blanks, which every
// reader takes as one separator); a full table's offset token ends without a blank.
QString StoredReadingString(const Readings& readings);

}  // namespace tubalyx
