#include "clinical/ClinicalRun.h"

#include "base/Clock.h"
#include "base/Prompter.h"
#include "clinical/TubeTable.h"
#include "instrument/TubePresence.h"
#include "kinetics/AssayItems.h"
#include "kinetics/CurveShape.h"
#include "kinetics/NumberText.h"
#include "kinetics/OnsetTime.h"
#include "log/ErrorLogDiagnostics.h"
#include "log/OperationLog.h"

namespace tubalyx {

namespace {

// A live result is shown once the sample's curves have fallen below this part of their baseline.
constexpr double kLiveRatio = 0.845;
// Mean of readings 2 and 3 at or below this: the tube is too turbid to be measured.
constexpr int kTurbidLimit = 250;
constexpr int kMaxTubesPerSample = 3;

const QString kPair = QStringLiteral("2");
const QString kSingle = QStringLiteral("1");

// The fields of the stored record, in record order, by tube-table column.
constexpr int kRecordColumns[] = {
    TubeColumn::Tube, TubeColumn::Name, TubeColumn::Sex, TubeColumn::Age, TubeColumn::CaseNumber,
    TubeColumn::Department, TubeColumn::InpatientNumber, TubeColumn::Bed, TubeColumn::SampleNumber,
    TubeColumn::Dilution, TubeColumn::Item, TubeColumn::QcPotency, TubeColumn::TestDate,
    TubeColumn::SampleKind, TubeColumn::Doctor, TubeColumn::Validity, TubeColumn::Lot,
    TubeColumn::Operator, TubeColumn::Sequence, TubeColumn::Instrument, TubeColumn::Receiver,
    TubeColumn::ReceiveTime, TubeColumn::SampleState, TubeColumn::Diagnosis};

QString WithNote(const QString& text, const QString& note) { return text + QStringLiteral(" (") + note + u')'; }

// Positions in the sample record (see RunSample).
constexpr int kNameField = 1, kItemField = 10, kKindField = 13;

// The evaluation judges an abnormal curve at the abnormal-curve threshold, and only then.
bool JudgedAbnormal(const SampleResult& result, const RunSample& sample) {
  return result.threshold == JudgingThreshold(true, sample.record[kKindField], sample.record[kItemField]);
}

}  // namespace

QString ShownResult(const SampleResult& result) {
  if (result.readings != ReadingsState::WithGaps) return result.measured;
  return WithNote(result.measured, ReadingsStateText(result.readings));
}

QString ElapsedText(int seconds) {
  return QStringLiteral("%1:%2:%3")
      .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
      .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
      .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

ClinicalRun::ClinicalRun(TubeTable& table, SampleJudge& judge, const Clock& clock, Prompter& prompter,
                         QString operatorName)
    : table_(table), judge_(judge), clock_(clock), prompter_(prompter), operatorName_(std::move(operatorName)) {}

void ClinicalRun::start() {
  for (WellReadingTable& well : wells_) well.reset();
  stored_.fill(false);
  warnings_.reset();
  temperatures_.clear();
  answerLengths_.clear();
  cycleCount_ = 0;
  startedAt_ = clock_.now();
  running_ = true;
}

std::array<int, kWellCount> ClinicalRun::readingCounts() const {
  std::array<int, kWellCount> counts{};
  for (int i = 0; i < kWellCount; ++i) counts[i] = wells_[i].count();
  return counts;
}

QString ClinicalRun::temperatureText() const {
  if (temperatures_.isEmpty()) return QString();
  const QString& t = temperatures_.last();
  return t.left(2) + QLatin1Char('.') + t.mid(2, 1);
}

QString ClinicalRun::elapsedText() const { return ElapsedText(cycleCount_ * kReadingSeconds); }

void ClinicalRun::runBegins() {
  cycleCount_ = 0;
  temperatures_.clear();
  answerLengths_.clear();
}

// The run is over when the shortest well has run its full time, or when every sample has
// been stored (no well has a live first reading) and the shortest well is past the glucan time.
bool ClinicalRun::timeIsUp() const {
  int shortest = 0;
  bool anyFirstReading = false;
  for (const WellReadingTable& well : wells_) {
    if (well.count() > 1 && (shortest == 0 || well.count() < shortest)) shortest = well.count();
    if (well.at(1) > 0) anyFirstReading = true;
  }
  if (shortest == 0) return false;
  const int seconds = kReadingSeconds * shortest;
  return seconds >= kRunSeconds || (seconds > kGlucanSeconds - 2 && !anyFirstReading);
}

bool ClinicalRun::confirmStop() {
  if (!running_ || !prompter_.question(QStringLiteral("真的要停止数据采集吗? "))) return false;
  AddLogEntry(operatorName_, QStringLiteral("点击采集停止！"));
  return true;
}

void ClinicalRun::runEnds(RunEnd why) {
  running_ = false;
  samplePass();
  if (why != RunEnd::TimeUp) return;
  AddLogEntry(operatorName_, QStringLiteral("采集时间到！"));
  prompter_.information(QStringLiteral("采集时间到! "));
}

// The slot keeps its place: the elapsed time, the temperature strip and every well with
// readings move on now. A tube pulled meanwhile loses its readings when the instrument says so.
void ClinicalRun::slotLost() {
  ++cycleCount_;
  temperatures_.append(temperatures_.isEmpty() ? QString() : temperatures_.last());
  answerLengths_.append(0);
  for (WellReadingTable& well : wells_) well.carryForward(kFullRunReadings);
}

void ClinicalRun::linkChanged(bool up) {
  waiting_ = !up;
  if (!up) return;
  const QString provisional = WithNote(QString(), kProvisionalNote);
  for (int row = 1; row <= kWellCount; ++row) {
    const QString cell = table_.cell(row, TubeColumn::Result);
    if (cell == kWaitingText)
      table_.setCell(row, TubeColumn::Result, QString());
    else if (cell.endsWith(provisional))
      table_.setCell(row, TubeColumn::Result, cell.chopped(provisional.size()));
  }
}

void ClinicalRun::cycleCompleted(const CycleData& cycle) {
  ++cycleCount_;
  answerLengths_.append(int(cycle.temperatureAnswer.size() + cycle.readingsAnswer.size() +
                            cycle.presenceAnswer.size()));
  temperatures_.append(cycle.temperatureDigits);
  logWarnings(warnings_.watchTemperature(cycleCount_ * kReadingSeconds, cycle.temperatureDigits));
  CycleData data = cycle;
  const PresenceChanges changes = ApplyPresenceFlags(data, readingCounts(), operatorName_);
  for (int w : changes.pulled) {
    wells_[w - 1].discardReadings();
    stored_[w - 1] = false;
  }
  for (int i = 0; i < kWellCount; ++i)
    if (data.readings[i] != 0) wells_[i].addReading(data.readings[i], kFullRunReadings);
}

RunSample ClinicalRun::sampleAt(int row, int* nextRow) const {
  RunSample sample;
  sample.firstRow = row;
  for (int column : kRecordColumns) sample.record << table_.cell(row, column);
  const QString key = table_.identity(row);
  int r = row;
  for (; r <= kWellCount && table_.identity(r) == key; ++r) {
    if (sample.tubeCount == kMaxTubesPerSample) continue;
    if (r > row && table_.cell(r, TubeColumn::Dilution).isEmpty()) continue;
    sample.wells[sample.tubeCount] = r;
    sample.tubes[sample.tubeCount++] = wells_[r - 1].asReadings(kFullRunReadings);
  }
  *nextRow = r;
  return sample;
}

QList<RunSample> ClinicalRun::samples() const {
  QList<RunSample> list;
  for (int row = 1; row <= kWellCount;) {
    if (table_.isEmpty(row)) {
      ++row;
      continue;
    }
    list.append(sampleAt(row, &row));
  }
  return list;
}

void ClinicalRun::samplePass() {
  const QList<RunSample> list = samples();
  // A sample stored at an earlier pass has no readings left to watch.
  std::vector<bool> watched(size_t(list.size()));
  std::vector<std::optional<SampleResult>> results(size_t(list.size()));
  for (qsizetype i = 0; i < list.size(); ++i) {
    watched[size_t(i)] = !stored_[list[i].firstRow - 1];
    results[size_t(i)] = judge(list[i]);
  }
  if (running_) watchTubes(list, watched, results);
}

// Each tube of a sample still measured, at the threshold its sample is judged at: a negative
// control that crossed it, tubes of a pair whose onsets lie too far apart, a curve the
// evaluation calls abnormal or whose signal rose above its baseline, lost readings.
void ClinicalRun::watchTubes(const QList<RunSample>& list, const std::vector<bool>& watched,
                             const std::vector<std::optional<SampleResult>>& results) {
  std::vector<TubeWatch> tubes;
  tubes.reserve(kWellCount);
  DiagnosticList quiet;  // the evaluation already notes what cannot be computed
  for (qsizetype i = 0; i < list.size(); ++i) {
    if (!watched[size_t(i)]) continue;
    const RunSample& sample = list[i];
    const int threshold = JudgingThreshold(false, sample.record[kKindField], sample.record[kItemField]);
    const bool control = IsNegativeControlName(sample.record[kNameField]);
    const std::optional<SampleResult>& result = results[size_t(i)];
    const bool abnormal = result && JudgedAbnormal(*result, sample);
    // A sample with a result already carries its replicates' CV: no onset need be read again.
    const std::optional<double> cv = result ? ParseDecimal(result->cv.trimmed()) : std::nullopt;
    const bool controlTold = control && warnings_.tubeText(sample.wells[0]).contains(WarningLabel(WarningKind::ControlReacted));
    for (int j = 0; j < sample.tubeCount; ++j) {
      const Readings& readings = sample.tubes[size_t(j)];
      if (readings.count() == 0) continue;
      TubeWatch tube;
      tube.tube = sample.wells[size_t(j)];
      // Replicates whose result's CV is within the limit need no comparing at this tick.
      if (sample.tubeCount > 1 && !(cv && *cv <= warnings_.splitLimit())) tube.group = QString::number(sample.firstRow);
      tube.negativeControl = control;
      tube.groupCvPercent = cv;
      // Onsets are read only where a warning can still rest on them: controls not yet told,
      // and replicates whose sample has no result yet.
      if ((control && !controlTold) || (!tube.group.isEmpty() && !cv)) {
        const TubeOnset onset = FindTubeOnset(readings, threshold, quiet);
        // A control that crossed among lost readings has reacted all the same (told with the
        // last reading before the gap); a replicate's onset must be measured to be compared.
        if (onset.crossed && (onset.state == OnsetState::Measured || control)) tube.onsetSeconds = onset.seconds;
      }
      tube.measuredSeconds = readings.count() * kReadingSeconds;
      tube.abnormalCurve = abnormal || LastRatio(readings, quiet) > kAbnormalRiseRatio;
      tube.lostReadings = int(readings.lost().size());
      tubes.push_back(tube);
    }
  }
  logWarnings(warnings_.watchTubes(cycleCount_ * kReadingSeconds, tubes));
}

void ClinicalRun::logWarnings(const QList<EarlyWarning>& raised) const {
  if (raised.isEmpty()) return;
  for (const QString& line : WarningLogLines(raised)) AddLogEntry(operatorName_, line);
  judge_.keepWarnings(raised);
}

std::optional<SampleResult> ClinicalRun::judge(const RunSample& sample) {
  const int p = sample.firstRow;
  const QString& parallel = table_.cell(p, TubeColumn::Parallel);
  const int rows = parallel == kPair ? 2 : parallel == kSingle ? 1 : 0;
  // A stored sample's row keeps its result, whatever happens to the link, until its tube is pulled.
  if (rows == 0 || stored_[p - 1]) return std::nullopt;
  const WellReadingTable& first = wells_[p - 1];
  const QString& item = table_.cell(p, TubeColumn::Item);
  const int itemSeconds = item == kGlucanItem ? kGlucanSeconds
                          : item == kEndotoxinItem    ? kRunSeconds
                                                                : 0;
  bool fallen = first.count() > 0;
  bool timeOver = itemSeconds > 0;
  for (int j = 0; j < rows; ++j) {
    const int w = p + j;
    fallen = fallen && LastRatio(sample.tubes[j], ErrorLogDiagnostics()) < kLiveRatio;
    timeOver = timeOver && readingCount(w) * kReadingSeconds >= itemSeconds;
  }
  const bool clear = (first.at(2) + first.at(3)) / 2 > kTurbidLimit;
  const bool storeNow = clear && timeOver;
  if (storeNow) {
    // The wells are cleared before the store says anything, so no later pass can store the
    // sample again, whatever a message does meanwhile. The table keeps the stored result: a
    // live one may have read readings that stopped early as readings still coming.
    clearStored(sample, rows);
    const SampleResult stored = judge_.store(sample);
    table_.setCell(p, TubeColumn::Result, ShownResult(stored));
    return stored;
  }
  // While the instrument is away the live result stands on the readings before the gap: it is
  // shown as provisional until the instrument is back.
  if (fallen) {
    const SampleResult result = judge_.liveResult(sample);
    const QString live = ShownResult(result);
    table_.setCell(p, TubeColumn::Result, waiting_ ? WithNote(live, kProvisionalNote) : live);
    return result;
  }
  if (waiting_ && first.count() > 0) table_.setCell(p, TubeColumn::Result, kWaitingText);
  return std::nullopt;
}

// A stored sample keeps its name and result on the table; its wells read 0 until pulled.
void ClinicalRun::clearStored(const RunSample& sample, int rows) {
  for (int j = 0; j < rows; ++j) {
    const int r = sample.firstRow + j;
    for (int c = TubeColumn::Sex; c <= TubeColumn::Operator; ++c) table_.setCell(r, c, QString());
    if (r > kWellCount) continue;
    wells_[r - 1].zeroReadings();
    stored_[r - 1] = true;
  }
}

}  // namespace tubalyx
