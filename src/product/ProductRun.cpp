/*
 * Keeps a product run's per-tube readings and lost slots as the acquisition session hands it
 * polls, lost slots and ticks. From them it derives live onsets, concentrations off the reference
 * curve, early warnings, the TestHeadList row and the raw-data file. start() must come first: it
 * resets all per-run state, names the file from the start time and loads the lots' curve.
 * applyCycle() and slotLost() grow the readings up to capacity() and then rerun the tube watch.
 * writeAtTick() and stop() write the row and the file, and each kind of failure is shown once
 * until a write succeeds again.
 */
#include "product/ProductRun.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <map>

#include "base/Clock.h"
#include "base/CappedRead.h"
#include "base/DataPaths.h"
#include "base/Prompter.h"
#include "db/RunWarningTable.h"
#include "db/TestHeadListTable.h"
#include "kinetics/ReadingGaps.h"
#include "kinetics/Rounding.h"
#include "log/OperationLog.h"
#include "log/TextLog.h"
#include "product/CurveInversion.h"

namespace tubalyx {

namespace {

// The fewest readings an onset scan takes: the baseline uses readings 13 to 15, and the scan needs
// readings after them.
constexpr int kMinReadings = 16;

// Hours do not wrap at 24: 90061 s gives "25:01:01".
QString Hms(int seconds) {
  return QStringLiteral("%1:%2:%3")
      .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
      .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
      .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

}  // namespace

std::optional<int> LiveOnset(const std::vector<int>& readings, double thresholdPercent, int intervalSeconds,
                             const std::vector<int>& lost) {
  const int n = int(readings.size());
  if (n < kMinReadings) return std::nullopt;
  Readings table = Readings::fromValues(readings);
  // The lost slots are marked on the table before the baseline is taken from it.
  for (int k : lost) table.markLost(k);
  const std::optional<double> baseline = MeasuredBaseline(table);
  if (!baseline || *baseline <= 0) return std::nullopt;
  const double theta = thresholdPercent / 100.0;
  // Pairs of measured readings (a, b), b the first measured one after a, up to reading n - 1.
  int a = table.isLost(14) ? NextMeasured(lost, 14) : 14;
  // The last pair ends at reading n - 1, and no reading past the end counts as 0, unlike
  // FindProductOnset. So a tube still above the threshold gets no value here.
  for (int b = NextMeasured(lost, a); b <= n - 1; a = b, b = NextMeasured(lost, b)) {
    const double u = table.at(a) / *baseline;
    const double v = table.at(b) / *baseline;
    if (u >= theta && theta > v) {
      // A crossing across a gap that Bridged refuses gives no value rather than a guessed time.
      if (!Bridged(a, b)) return std::nullopt;
      // Example: a = 20, b = 21, u = 0.6, v = 0.4, threshold 0.5 and a 10 s interval give (0.5 x 1
      // + 20) x 10 = 205 s.
      return RoundHalfEven(((theta - u) / (v - u) * (b - a) + a) * intervalSeconds);
    }
  }
  return std::nullopt;
}

ProductRun::ProductRun(const TubePlan& plan, Database& db, const DataPaths& paths, const Clock& clock,
                       Prompter& prompter, QString loginUser)
    : plan_(plan), db_(db), paths_(paths), clock_(clock), prompter_(prompter), loginUser_(std::move(loginUser)) {}

ProductRun::~ProductRun() = default;

void ProductRun::start(const ProductRunSetup& setup) {
  setup_ = setup;
  // Clamped to at least 1 so that capacity() never divides by zero.
  setup_.intervalSeconds = std::max(1, setup.intervalSeconds);
  for (auto& r : readings_) {
    r.clear();
    // capacity() already reads the new setup_, so the reserve matches this run; a tube then never
    // reallocates as it fills.
    r.reserve(size_t(capacity()));
  }
  for (auto& l : lost_) l.clear();
  temperatures_.clear();
  polls_ = lostSlots_ = 0;
  // Zero makes the first writeRow append a new row instead of updating one.
  testId_ = 0;
  fileFailureTold_ = rowFailureTold_ = flatCurveTold_ = false;
  warnings_.reset();
  // Groups and controls are fixed from the plan as it stands now; later edits of the plan do not
  // reach this run's warnings.
  notePlanGroups();
  startedAt_ = clock_.now();
  // The name comes from startedAt_, the same moment head() writes as the test date, so the file
  // and the row agree.
  file_ = std::make_unique<ProductDataFile>(paths_, startedAt_.date().toString(QStringLiteral("yyyy-MM-dd")),
                                            startedAt_.time().toString(QStringLiteral("hh:mm:ss")));
  const QString folder = QFileInfo(file_->path()).absolutePath();
  QDir().mkpath(folder);
  // Only told: the run still starts.
  if (!QFileInfo(folder).isDir()) prompter_.error(kDataFolderMessage);
  const QString curvePath = ReferenceCurvePath(paths_.standardFolder(), setup.reagentLot, setup.standardLot);
  QString unreadable;
  // When no curve file exists, reference_ keeps what it held before, such as a curve given through
  // setReferenceCurve.
  if (QFileInfo::exists(curvePath)) reference_ = ReadReferenceCurve(curvePath, &unreadable);
  // The run goes on without live concentrations; a curve file that is not one stays as quiet
  // as before, but one that cannot be read at all is named.
  if (!reference_ && IsUnreadableFileMessage(unreadable)) prompter_.warning(unreadable);
  running_ = true;
}

// Polls applied before the handshake found a tube are dropped, so elapsed time and warning times
// count from here.
void ProductRun::runBegins() { polls_ = 0; }

// The most readings one tube may hold: 60 minutes at 10 s gives 360.
int ProductRun::capacity() const { return setup_.detectionMinutes * 60 / setup_.intervalSeconds; }

double ProductRun::thresholdPercent() const {
  return reference_ ? reference_->thresholdPercent : kDefaultThresholdPercent;
}

bool ProductRun::timeIsUp() const {
  int fewest = -1;
  for (const auto& r : readings_)
    if (r.size() > 1 && (fewest < 0 || int(r.size()) < fewest)) fewest = int(r.size());
  // Example: 60 minutes at 10 s ends when the shortest counted tube reaches 360 readings, since
  // 360 x 10 >= 3600.
  return fewest > 0 && fewest * setup_.intervalSeconds >= setup_.detectionMinutes * 60;
}

void ProductRun::applyCycle(const CycleData& cycle) {
  ++polls_;
  // An empty digits string adds no record, so temperatures_ can hold fewer entries than polls_.
  if (!cycle.temperatureDigits.isEmpty()) temperatures_ << cycle.temperatureDigits;
  for (int tube = 1; tube <= kPlanRows; ++tube) {
    auto& r = readings_[size_t(tube - 1)];
    if (!cycle.present[size_t(tube - 1)]) {
      if (!r.empty()) AddLogEntry(loginUser_, QStringLiteral("第%1管试管拔出;").arg(tube));
      // A pulled tube loses its readings and lost slots at once; a tube put back later starts
      // again from its first reading.
      r.clear();
      lost_[size_t(tube - 1)].clear();
      continue;
    }
    if (r.empty()) AddLogEntry(loginUser_, QStringLiteral("第%1孔插管;").arg(tube));
    const int reading = cycle.readings[size_t(tube - 1)];
    // A zero reading is skipped with no lost mark, and readings beyond capacity() are dropped, so
    // a full tube stops growing.
    if (reading != 0 && int(r.size()) < capacity()) r.push_back(reading);
  }
  logWarnings(warnings_.watchTemperature(polls_ * setup_.intervalSeconds, cycle.temperatureDigits));
  watchTubes();
}

void ProductRun::slotLost() {
  // polls_ is not advanced, so elapsed time and warning times count completed cycles only.
  ++lostSlots_;
  for (size_t t = 0; t < readings_.size(); ++t) {
    auto& r = readings_[t];
    // Only tubes that already have readings and still have room get the carried value.
    if (r.empty() || int(r.size()) >= capacity()) continue;
    r.push_back(r.back());
    // The mark is the 1-based index of the copy just pushed: a tube with 20 readings gets reading
    // 21 marked lost. The indexes stay ascending because the size only grows between clears.
    lost_[t].push_back(int(r.size()));
  }
  watchTubes();
}

namespace {

// The tubes of one plan group: same name, lot, dilution and concentration.
QString GroupKey(const TubeRow& row) {
  // Fields are trimmed so stray spaces do not split a group, and "|" keeps one field from running
  // into the next.
  return row.name.trimmed() + u'|' + row.lot.trimmed() + u'|' + row.dilution.trimmed() + u'|' +
         row.concentration.trimmed();
}

// The latest reading against the baseline of readings 13 to 15; 1 before there is one.
double LatestRatio(const std::vector<int>& r) {
  // Needs more than 16 readings. The baseline is the plain mean of stored readings 13 to 15,
  // carried values of lost slots included.
  if (r.size() <= size_t(kMinReadings)) return 1;
  const double baseline = (double(r[12]) + r[13] + r[14]) / 3;
  return baseline > 0 ? r.back() / baseline : 1;
}

}  // namespace

void ProductRun::notePlanGroups() {
  std::map<QString, int> groupSizes;
  for (int tube = 1; tube <= kPlanRows; ++tube)
    if (!plan_.row(tube).name.trimmed().isEmpty()) ++groupSizes[GroupKey(plan_.row(tube))];
  for (int tube = 1; tube <= kPlanRows; ++tube) {
    const TubeRow& row = plan_.row(tube);
    const bool named = !row.name.trimmed().isEmpty();
    // A key counts as a group only when two or more named tubes share it. A tube with no twin gets
    // an empty group, so its onset is never compared.
    groups_[size_t(tube - 1)] = named && groupSizes[GroupKey(row)] > 1 ? GroupKey(row) : QString();
    negativeControls_[size_t(tube - 1)] = named && IsNegativeControlName(row.name);
  }
}

// Every named tube with readings after the run's state moved on: a negative control that
// crossed the threshold, tubes of one group whose onsets lie too far apart, a signal that rose
// above its baseline, lost readings. Onsets are read only where a warning can rest on them.
void ProductRun::watchTubes() {
  std::vector<TubeWatch> tubes;
  tubes.reserve(kPlanRows);
  for (int tube = 1; tube <= kPlanRows; ++tube) {
    const auto& r = readings_[size_t(tube - 1)];
    if (r.empty() || plan_.row(tube).name.trimmed().isEmpty()) continue;
    TubeWatch watch;
    watch.tube = tube;
    watch.negativeControl = negativeControls_[size_t(tube - 1)];
    watch.group = groups_[size_t(tube - 1)];
    watch.measuredSeconds = int(r.size()) * setup_.intervalSeconds;
    if (watch.negativeControl || !watch.group.isEmpty()) watch.onsetSeconds = liveOnset(tube);
    // A control whose crossing fell among lost readings has reacted all the same: it is told
    // with the time by which it had crossed.
    if (watch.negativeControl && !watch.onsetSeconds && r.size() > size_t(kMinReadings) &&
        LatestRatio(r) < thresholdPercent() / 100)
      watch.onsetSeconds = watch.measuredSeconds;
    // Judged for every named tube; before 17 readings LatestRatio gives 1, the no-change value.
    watch.abnormalCurve = LatestRatio(r) > kAbnormalRiseRatio;
    watch.lostReadings = int(lost_[size_t(tube - 1)].size());
    tubes.push_back(watch);
  }
  logWarnings(warnings_.watchTubes(polls_ * setup_.intervalSeconds, tubes));
}

// Logged, and kept with the run under its test time; a failed write is noted in the error log
// and costs the run nothing.
void ProductRun::logWarnings(const QList<EarlyWarning>& raised) const {
  if (raised.isEmpty()) return;
  for (const QString& line : WarningLogLines(raised)) AddLogEntry(loginUser_, line);
  // The same start-time text as the head's test date, which ties the stored warnings to the run.
  const QString assayDate = startedAt_.toString(QStringLiteral("yyyy-MM-dd_hh:mm:ss"));
  try {
    // A failure stops storing the rest of this batch, while every warning has already gone to the
    // operation log.
    for (const EarlyWarning& w : raised) AppendRunWarning(db_, kProductRunMode, assayDate, StoredForm(w));
  } catch (const SqliteError& e) {
    AppendErrorLine(e.text());
  }
}

ProductHead ProductRun::head() const {
  ProductHead head;
  head[HeadField::TestDate] = startedAt_.toString(QStringLiteral("yyyy-MM-dd_hh:mm:ss"));
  head[HeadField::Operator] = setup_.operatorName;
  head[HeadField::ReagentLot] = setup_.reagentLot;
  head[HeadField::Sensitivity] = setup_.sensitivity;
  head[HeadField::StandardLot] = setup_.standardLot;
  head[HeadField::WaterLot] = setup_.waterLot;
  head[HeadField::RoomTemp] = setup_.roomTemp;
  // Recomputed at each call, so each write carries the mean of the temperatures so far.
  head[HeadField::IncubatorTemp] = MeanIncubatorTemperature(temperatures_);
  head[HeadField::Interval] = QString::number(setup_.intervalSeconds);
  // The wavelength field also carries the instrument number: "405nm,Type: " followed by it.
  head[HeadField::Wavelength] = setup_.wavelength + QStringLiteral("nm,Type: ") + setup_.instrumentNumber;
  return head;
}

QStringList ProductRun::fileLines() const {
  ProductRunRecord record;
  record.head = head();
  record.plan = &plan_;
  record.readings = readings_;
  record.lost = lost_;
  record.detectionMinutes = setup_.detectionMinutes;
  record.intervalSeconds = setup_.intervalSeconds;
  record.temperatures = temperatures_;
  return ProductDataLines(record);
}

const QString& ProductRun::dataFilePath() const {
  // A static empty string, so a reference can be returned before start() has made the file.
  static const QString kNone;
  return file_ ? file_->path() : kNone;
}

int ProductRun::writeFailures() const { return file_ ? file_->failures() : 0; }

void ProductRun::tellOnce(bool& told, const QString& text) {
  // Every failure goes to the error log, but the prompter shows it only while the flag is clear,
  // and only a success clears the flag again.
  AppendErrorLine(text);
  if (!told) prompter_.error(text);
  told = true;
}

void ProductRun::writeRow() {
  // Nothing is stored before the first completed poll after runBegins().
  if (polls_ == 0) return;
  TestHeadRow row;
  row.testId = testId_;
  const ProductHead h = head();
  row.head = {h[HeadField::TestDate],    h[HeadField::Operator], h[HeadField::ReagentLot],    h[HeadField::Sensitivity],
              h[HeadField::StandardLot], h[HeadField::WaterLot], h[HeadField::RoomTemp],      h[HeadField::IncubatorTemp],
              h[HeadField::Interval],    h[HeadField::Wavelength]};
  row.dataFilePath = paths_.toStoredPath(dataFilePath());
  try {
    // The first row is appended and its id kept, and later ticks update it. When an update reports
    // false, the row is appended anew and the new id replaces the old one.
    if (testId_ == 0 || !UpdateTestHead(db_, row)) testId_ = AppendTestHead(db_, row);
    // Cleared on success, so a later failure is shown again.
    rowFailureTold_ = false;
  } catch (const SqliteError& e) {
    tellOnce(rowFailureTold_, e.text());
  }
}

bool ProductRun::writeFile() {
  if (!file_) return false;
  QString error;
  if (file_->write(fileLines(), &error)) {
    fileFailureTold_ = false;
    return true;
  }
  tellOnce(fileFailureTold_, error);
  return false;
}

bool ProductRun::writeAtTick() {
  // The row goes first and stores dataFilePath() as it stands, so a retry rename during this same
  // write reaches the row only at the next tick.
  writeRow();
  return writeFile();
}

bool ProductRun::confirmStop() { return running_ && prompter_.question(kStopQuestion); }

void ProductRun::stop(bool timeUp) {
  // A second stop, or one before start(), does nothing.
  if (!running_) return;
  running_ = false;
  // File before row here, so the last row holds the file's final name after any retry.
  writeFile();
  writeRow();
  AddLogEntry(loginUser_, QStringLiteral("数据采集停止!"));
  if (timeUp) prompter_.information(kTimeUpMessage);
}

QString ProductRun::temperatureText() const {
  if (temperatures_.isEmpty()) return {};
  const QString& t = temperatures_.last();
  // The digits "371" become "37.1": the first two digits, a point, then the third.
  return t.left(2) + QLatin1Char('.') + t.mid(2, 1);
}

QString ProductRun::elapsedText() const { return Hms(polls_ * setup_.intervalSeconds); }

std::optional<int> ProductRun::liveOnset(int tube) const {
  return LiveOnset(readings(tube), thresholdPercent(), setup_.intervalSeconds, lostReadings(tube));
}

std::optional<QString> ProductRun::liveConcentration(int tube) const {
  // With no curve, or one that gives no concentrations, the cell stays empty.
  if (!reference_ || !reference_->givesConcentrations()) return std::nullopt;
  const std::optional<int> onset = liveOnset(tube);
  // An onset of 0 seconds or less is not inverted.
  if (!onset || *onset <= 0) return std::nullopt;
  QString message;
  std::optional<QString> concentration = InvertForAcquisition(reference_->curve, *onset, &message);
  // flatCurveTold_ is mutable so this const read can set it; start() clears it for the next run.
  if (!message.isEmpty() && !flatCurveTold_) {
    // A flat reference curve would raise this at every redraw of every tube: once a run is enough.
    flatCurveTold_ = true;
    prompter_.error(message);
  }
  return concentration;
}

LiveResult ProductRun::liveResult(int tube) const {
  LiveResult result;
  const QString name = plan_.row(tube).name.trimmed();
  const int n = readingCount(tube);
  // Unnamed tubes and tubes without readings give an all-empty row.
  if (name.isEmpty() || n == 0) return result;
  result.name = name;
  // Seconds as a plain number: 45 readings at 10 s give "450".
  result.elapsed = QString::number(n * setup_.intervalSeconds);
  if (const auto onset = liveOnset(tube)) result.onset = QString::number(*onset);
  // liveConcentration scans the onset again itself rather than reusing the value above.
  if (const auto conc = liveConcentration(tube)) result.concentration = *conc;
  return result;
}

}  // namespace tubalyx
