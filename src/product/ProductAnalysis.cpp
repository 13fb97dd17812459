/*
 * Analyses one loaded product run. buildGrid copies each record's plan cells, reading count and
 * readings. findOnsets writes each tube's onset time at the current threshold. decideCurve then
 * takes a curve from the run's own standards, from a stored curve file named after the run's lots,
 * or none, and compute fills the grid's result cells. reanalyse runs these steps in that order
 * from a cleared curve, so exclusion marks added to names are lost when the grid is rebuilt. The
 * curve, its points and its source are shared state that clearCurve resets together.
 */
#include "product/ProductAnalysis.h"

#include <QFileInfo>
#include <algorithm>
#include <cmath>

#include "base/CappedRead.h"
#include "base/DataPaths.h"
#include "base/Prompter.h"
#include "kinetics/NumberText.h"
#include "log/ErrorLogDiagnostics.h"
#include "log/TextLog.h"
#include "product/ProductOnset.h"

namespace tubalyx {

namespace G = GridColumn;

namespace {

// A standard whose onset fell in lost readings has no point to give: it stays out of the
// curve and of the count of concentrations, as an excluded tube does.
std::vector<StandardTube> StandardTubes(const AnalysisGridRows& grid) {
  std::vector<StandardTube> tubes;
  tubes.reserve(grid.size());
  for (const GridRow& row : grid)
    if (row[G::Onset] != kOnsetInGapMark) tubes.push_back({row[G::Name], row[G::Concentration], row[G::Onset]});
  return tubes;
}

// The standards as the fit reads them. The range marks are set after the fit, so a tube that
// never reached the threshold (onset at or beyond its last reading) is marked ">" here by the
// same rule, and the fit leaves it out.
std::vector<StandardTube> FitTubes(const AnalysisGridRows& grid, const std::array<int, kGridRows>& counts,
                                   int interval) {
  std::vector<StandardTube> tubes;
  for (std::size_t p = 0; p < grid.size(); ++p) {
    const GridRow& row = grid[p];
    if (row[G::Onset] == kOnsetInGapMark) continue;
    QString onset = row[G::Onset];
    const std::optional<int> t = ParseInteger(StrippedCell(onset));
    // With interval 10 and 60 readings the limit is 600, so an onset of 600 or more becomes ">600"
    // unless it already starts with '>'.
    if (t && *t >= interval * counts[p] && !onset.trimmed().startsWith(QLatin1Char('>'))) onset = ">" + onset.trimmed();
    tubes.push_back({row[G::Name], row[G::Concentration], onset});
  }
  return tubes;
}

// Takes at most count space-separated values and turns a token that does not parse into 0. A short
// field is padded with zeros, so the result has exactly count entries.
std::vector<double> ParseReadings(const QString& field, int count) {
  std::vector<double> readings;
  readings.reserve(size_t(count));
  for (QStringView token : QStringView(field).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    if (int(readings.size()) == count) break;
    readings.push_back(ParseDecimal(token).value_or(0));
  }
  readings.resize(size_t(count), 0.0);
  return readings;
}

std::vector<int> TemperatureTenths(const ProductRunFile& run) {
  // The temperature record is found by name among all records; without one, the last record is
  // read in its place.
  const auto named = std::find_if(run.tubes.begin(), run.tubes.end(), [](const auto& record) {
    return record[1].contains(kTemperatureRecordName);
  });
  const auto& record = named != run.tubes.end() ? *named : run.tubes.back();
  // Clamped to 0..kMaxProductReadings, so a bad or huge count cannot size the readings beyond
  // that.
  const int count = std::clamp(ParseInteger(record[6].trimmed()).value_or(0), 0, kMaxProductReadings);
  std::vector<int> tenths;
  for (double t : ParseReadings(record[7], count)) tenths.push_back(int(t));
  return tenths;
}

}  // namespace

int ItemThreshold(ProductItem item) { return item == ProductItem::Endotoxin ? 95 : 90; }
CurveKind ItemCurveKind(ProductItem item) {
  return item == ProductItem::Endotoxin ? CurveKind::Linear : CurveKind::Quadratic;
}

ProductAnalysis::ProductAnalysis(const DataPaths& paths, Prompter& prompter) : paths_(paths), prompter_(prompter) {}

void ProductAnalysis::setItem(ProductItem item) {
  item_ = item;
  threshold_ = ItemThreshold(item);
}

// A name holding kInvalidWord anywhere counts as excluded; otherwise kInvalidMark is appended.
QString ToggledTubeName(const QString& name) {
  if (!name.contains(kInvalidWord)) return name + kInvalidMark;
  QString restored = name;
  restored.chop(4);
  return restored;
}

void ProductAnalysis::open(const ProductRunFile& run, ProductRunIdentity identity) {
  run_ = run;
  // Without an assay date from the caller, the head's test date is used, so the identity still
  // names the run.
  if (identity.assayDate.isEmpty()) identity.assayDate = run.head[HeadField::TestDate];
  identity_ = std::move(identity);
  hasRun_ = true;
  reanalyse();
}

void ProductAnalysis::reanalyse() {
  if (!hasRun_) return;
  // Records which item these results belong to, since setItem alone does not reanalyse.
  analysedItem_ = item_;
  source_ = CurveSource::Run;
  clearCurve();
  // -1 means no curve file's tmin applies; loadCurveFile raises it with max.
  fileTmin_ = -1;
  buildGrid();
  findOnsets();
  decideCurve();
}

void ProductAnalysis::clear() {
  hasRun_ = false;
  run_ = {};
  identity_ = {};
  source_ = CurveSource::Run;
  clearCurve();
  fileTmin_ = -1;
  grid_ = {};
  counts_ = {};
  for (auto& r : readings_) r.clear();
  temperatures_.clear();
  interval_ = 10;
}

void ProductAnalysis::clearCurve() {
  curve_.reset();
  fittedPoints_.clear();
  filePoints_.clear();
  longestStandardOnset_ = 0;
}

void ProductAnalysis::buildGrid() {
  grid_ = {};
  counts_ = {};
  for (auto& r : readings_) r.clear();
  for (int i = 0; i < kGridRows; ++i) {
    const auto& record = run_.tubes[size_t(i)];
    // Records stop at the temperature record, and rows after it keep their cleared values, so a
    // run with fewer tubes leaves the later grid rows empty.
    if (record[1].contains(kTemperatureRecordName)) break;
    // Only the first five fields go to the grid; field 6 holds the reading count and field 7 the
    // readings.
    for (int f = 0; f < 5; ++f) grid_[size_t(i)][size_t(f)] = record[size_t(f)];
    counts_[size_t(i)] = std::clamp(ParseInteger(record[6].trimmed()).value_or(0), 0, kMaxProductReadings);
    readings_[size_t(i)] = ParseReadings(record[7], counts_[size_t(i)]);
  }
  temperatures_ = TemperatureTenths(run_);
  const std::optional<int> interval = ParseInteger(run_.head[HeadField::Interval].trimmed());
  // A missing, non-numeric or non-positive interval falls back to 10 seconds and is reported, so
  // the onset rule and FitTubes still get a positive interval.
  interval_ = interval && *interval > 0 ? *interval : 10;
  if (!interval || *interval <= 0) prompter_.information(kIntervalErrorMessage);
}

std::array<int, kGridRows> ProductAnalysis::lostReadingCounts() const {
  std::array<int, kGridRows> counts{};
  // Only lost positions up to the tube's reading count are counted: with count 50 and lost {3,
  // 70}, the tube reports 1.
  for (int i = 0; i < kGridRows; ++i)
    counts[size_t(i)] = int(std::count_if(run_.lost[size_t(i)].begin(), run_.lost[size_t(i)].end(),
                                           [&](int k) { return k <= counts_[size_t(i)]; }));
  return counts;
}

void ProductAnalysis::findOnsets() {
  for (int i = 0; i < kGridRows; ++i) {
    // lost() takes 1-based tube numbers while i is 0-based.
    const ProductOnset onset = FindProductOnset(readings_[size_t(i)], lost(i + 1), threshold_, interval_);
    // A tube with neither a gap nor a time keeps the onset text its grid row took from the record.
    if (onset.inGap)
      grid_[size_t(i)][G::Onset] = kOnsetInGapMark;
    else if (onset.seconds)
      grid_[size_t(i)][G::Onset] = QString::number(*onset.seconds);
  }
}

bool ProductAnalysis::fitRunCurve() {
  clearCurve();
  // FitTubes applies the '>' rule first, so the fit already leaves out tubes that never reached
  // the threshold before compute sets the range marks.
  const RunCurveFit fit = FitRunCurve(FitTubes(grid_, counts_, interval_), StandardWord(item_), meanRegression_,
                                      ItemCurveKind(item_), ErrorLogDiagnostics());
  if (!fit.error.isEmpty()) {
    prompter_.error(fit.error);
    return false;
  }
  // A missing curve without an error message is only logged, not shown; decideCurve and
  // toggleValid still call compute afterwards, which fills the grid without a curve.
  if (!fit.curve) {
    AppendErrorLine(QStringLiteral("ProductAnalysis: the standards give no curve (too few usable points)"));
    return false;
  }
  curve_ = fit.curve;
  fittedPoints_ = fit.fittedPoints;
  filePoints_ = fit.filePoints;
  // The longest standard onset among the points as written to file; text that does not parse
  // counts as 0.
  for (const StandardPointText& p : filePoints_)
    longestStandardOnset_ = std::max(longestStandardOnset_, ParseDecimal(p.onset).value_or(0));
  return true;
}

void ProductAnalysis::decideCurve() {
  // The run's own fit needs at least three distinct standard concentrations; below that, a stored
  // curve is looked up.
  if (CountStandardConcentrations(StandardTubes(grid_), StandardWord(item_)) >= 3) {
    fitRunCurve();
    compute();
    return;
  }
  // The stored curve is "<reagent lot>_<standard lot>.std" in the standard folder, both lots taken
  // from the run's head.
  const QString path =
      paths_.standardFolder() + "/" + run_.head[HeadField::ReagentLot] + "_" + run_.head[HeadField::StandardLot] + ".std";
  if (QFileInfo::exists(path)) {
    // loadCurveFile computes on success; on failure, compute runs here so the grid still shows its
    // times.
    if (!loadCurveFile(path)) compute();
    return;
  }
  prompter_.information(path + "不存在");
  compute();
  // compute runs before this message, so the grid already holds its times without a curve.
  prompter_.error(kNoCurveMessage);
}

bool ProductAnalysis::loadCurveFile(const QString& path) {
  QString error;
  const std::optional<LoadedCurve> loaded = ReadCurveFile(path, &error);
  if (!loaded || !loaded->hasMarker) {
    // A file that could not be read at all is named with the reason; a readable one that
    // holds no curve gets the usual words.
    prompter_.error(!loaded && IsUnreadableFileMessage(error) ? error : kCurveFileError);
    return false;
  }
  clearCurve();
  curve_ = loaded->curve;
  source_ = loaded->curve.kind == CurveKind::Quadratic ? CurveSource::QuadraticFile : CurveSource::LinearFile;
  // reanalyse resets fileTmin_ to -1 before this; max keeps the file's tmin when it is larger.
  fileTmin_ = std::max(fileTmin_, loaded->tmin);
  compute();
  return true;
}

void ProductAnalysis::compute() {
  GridComputation how;
  how.item = item_;
  how.curve = curve_;
  how.source = source_;
  how.intervalSeconds = interval_;
  how.counts = counts_;
  ComputeGrid(grid_, how);
}

// Rows are 0-based here, unlike the 1-based tube accessors.
bool ProductAnalysis::toggleAllowed(int row) {
  if (!hasRun_ || row < 0 || row >= kGridRows) return false;
  if (grid_[size_t(row)][G::Name].isEmpty()) return false;
  // This is the only refusal told through the prompter; the other refusals return false silently.
  if (source_ != CurveSource::Run) {
    prompter_.error(kToggleRefusedMessage);
    return false;
  }
  return true;
}

bool ProductAnalysis::toggleValid(int row) {
  if (!toggleAllowed(row)) return false;
  GridRow& cells = grid_[size_t(row)];
  // The row's result cells are emptied, and compute below fills them again from whatever curve is
  // left.
  for (int c : {int(G::Recovery), int(G::MeanTime), int(G::Cv), int(G::Measured), int(G::Reference), int(G::Result)})
    cells[size_t(c)].clear();
  cells[G::Name] = ToggledTubeName(cells[G::Name]);
  // Counted after the name has changed, so an exclusion that leaves fewer than three
  // concentrations removes the curve.
  if (CountStandardConcentrations(StandardTubes(grid_), StandardWord(item_)) < 3) {
    // Results of the old curve would no longer match the standards shown: times only.
    clearCurve();
    compute();
    prompter_.error(kTooFewStandardsMessage);
    return true;
  }
  fitRunCurve();
  compute();
  return true;
}

QString ProductAnalysis::equationText() const {
  return curve_ ? EquationText(*curve_, source_ != CurveSource::Run) : QString();
}

QString ProductAnalysis::correlationText() const { return curve_ ? CorrelationText(curve_->r) : QString(); }

bool ProductAnalysis::canStoreCurve() const { return curve_ && source_ == CurveSource::Run && meanRegression_; }

CurveFileHead ProductAnalysis::curveFileHead() const {
  CurveFileHead head;
  // The nine head fields a curve file stores, in the order they fill its head lines.
  const int fields[] = {HeadField::TestDate, HeadField::Operator, HeadField::ReagentLot, HeadField::Sensitivity,
                        HeadField::StandardLot, HeadField::WaterLot, HeadField::RoomTemp, HeadField::IncubatorTemp,
                        HeadField::Wavelength};
  for (int i = 0; i < 9; ++i) head.lines[size_t(i)] = run_.head[size_t(fields[i])];
  return head;
}

}  // namespace tubalyx
