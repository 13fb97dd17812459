/*
 * Turns each tick's tube states and cycle temperatures into warnings, each raised once per kind
 * and key: per tube for control onsets, abnormal curves and lost readings, per group for replicate
 * splits, per excursion start for temperature. raise() records the key in a set and appends the
 * warning both to the run's list and to the tick's returned list, so a condition that stays true
 * is returned only at its first tick. A group is judged on a sample's own CV when one is given,
 * otherwise on its widest pair of known onsets. tubeText and statusText read back the stored list.
 */
#include "instrument/EarlyWarnings.h"

#include <cmath>
#include <map>

namespace tubalyx {

namespace {

QString TubeName(int tube) { return QStringLiteral("第%1管").arg(tube); }

QString TubeNames(const QList<int>& tubes) {
  QStringList numbers;
  for (int t : tubes) numbers << QString::number(t);
  return QStringLiteral("第") + numbers.join(QStringLiteral("、")) + QStringLiteral("管");
}

// Tenths of a degree shown with one decimal: 372 gives "37.2".
QString Tenths(int tenths) { return QString::number(tenths / 10.0, 'f', 1); }

// The CV in percent of two onset times (the sample standard deviation over their mean).
double PairCv(double a, double b) { return a + b > 0 ? std::sqrt(2.0) * std::abs(a - b) / (a + b) * 100 : 0; }

// Two tubes of a group as far as their onsets are known: both crossed, or one crossed and the
// other read for longer without crossing (its onset can only lie later, and the CV only grows).
struct Pair {
  const TubeWatch* first = nullptr;
  const TubeWatch* second = nullptr;
  double a = 0, b = 0;
  // False when b is the second tube's read time rather than an onset; SplitText then words the two
  // times differently.
  bool secondCrossed = true;
  double cv = 0;
};

std::optional<Pair> KnownPair(const TubeWatch& x, const TubeWatch& y) {
  if (x.onsetSeconds && y.onsetSeconds) {
    Pair p{&x, &y, double(*x.onsetSeconds), double(*y.onsetSeconds), true, 0};
    // Example: onsets of 100 s and 120 s give √2·20/220·100 ≈ 12.9 %.
    p.cv = PairCv(p.a, p.b);
    return p;
  }
  const TubeWatch* crossed = x.onsetSeconds ? &x : y.onsetSeconds ? &y : nullptr;
  if (!crossed) return std::nullopt;
  const TubeWatch* waiting = crossed == &x ? &y : &x;
  // A tube read no longer than the other's onset says nothing yet about the gap, so no pair is
  // formed.
  if (waiting->measuredSeconds <= *crossed->onsetSeconds) return std::nullopt;
  Pair p{crossed, waiting, double(*crossed->onsetSeconds), double(waiting->measuredSeconds), false, 0};
  p.cv = PairCv(p.a, p.b);
  return p;
}

QString SplitText(const Pair& p, double limit) {
  const int first = p.first->tube, second = p.second->tube;
  const QString times = p.secondCrossed
                            ? QStringLiteral("达限 %1 s 与 %2 s").arg(int(p.a)).arg(int(p.b))
                            : QStringLiteral("第%1管 %2 s 达限，第%3管 %4 s 未达限")
                                  .arg(first).arg(int(p.a)).arg(second).arg(int(p.b));
  // Tube numbers lowest first, whatever order the pair was found in.
  QList<int> tubes{std::min(first, second), std::max(first, second)};
  return WarningLabel(WarningKind::ReplicateSplit) + QStringLiteral("：") + TubeNames(tubes) + QLatin1Char(' ') +
         times + QStringLiteral("（CV %1% > %2%）").arg(QString::number(p.cv, 'f', 1), QString::number(limit));
}

}  // namespace

bool IsNegativeControlName(const QString& name) {
  return name.contains(QStringLiteral("阴性")) || name.contains(QStringLiteral("空白"));
}

QString WarningLabel(WarningKind kind) {
  switch (kind) {
    case WarningKind::ControlReacted: return QStringLiteral("阴性对照达限");
    case WarningKind::ReplicateSplit: return QStringLiteral("平行管差异过大");
    case WarningKind::Temperature: return QStringLiteral("温度超出37±1℃");
    case WarningKind::AbnormalCurve: return QStringLiteral("曲线异常");
    case WarningKind::ReadingsMissing: return QStringLiteral("读数缺失");
  }
  return QString();
}

QStringList WarningLogLines(const QList<EarlyWarning>& raised) {
  QStringList lines;
  QList<int> missing;
  for (const EarlyWarning& w : raised) {
    if (w.kind == WarningKind::ReadingsMissing)
      missing << w.tubes;
    else
      lines << QStringLiteral("预警：") + w.text;
  }
  if (!missing.isEmpty())
    lines << QStringLiteral("预警：") + WarningLabel(WarningKind::ReadingsMissing) + QStringLiteral("：") +
                 TubeNames(missing);
  return lines;
}

StoredRunWarning StoredForm(const EarlyWarning& warning) {
  QStringList tubes;
  for (int t : warning.tubes) tubes << QString::number(t);
  return {WarningLabel(warning.kind), tubes.join(u','), warning.atSeconds, warning.text};
}

EarlyWarnings::EarlyWarnings(double splitLimitPercent) : splitLimit_(splitLimitPercent) {}

void EarlyWarnings::reset() {
  all_.clear();
  raisedKeys_.clear();
  excursionStart_.reset();
  excursionTold_ = false;
}

void EarlyWarnings::raise(WarningKind kind, const QString& key, EarlyWarning warning, QList<EarlyWarning>& raised) {
  // insert's second is false when this kind and key were raised before, so the warning is dropped
  // without being listed or returned.
  if (!raisedKeys_.insert({int(kind), key}).second) return;
  warning.kind = kind;
  all_ << warning;
  raised << warning;
}

bool EarlyWarnings::raisedAlready(WarningKind kind, const QString& key) const {
  return raisedKeys_.count({int(kind), key}) > 0;
}

// A warning about one tube, raised the first time its condition holds; the text is made only then.
void EarlyWarnings::raiseForTube(WarningKind kind, const TubeWatch& t, int seconds, const QString& detail,
                                 QList<EarlyWarning>& raised) {
  const QString key = QString::number(t.tube);
  if (raisedAlready(kind, key)) return;
  raise(kind, key, {{}, {t.tube}, seconds, WarningLabel(kind) + QStringLiteral("：") + TubeName(t.tube) + detail},
        raised);
}

QList<EarlyWarning> EarlyWarnings::watchTubes(int seconds, const std::vector<TubeWatch>& tubes) {
  QList<EarlyWarning> raised;
  for (const TubeWatch& t : tubes) {
    if (t.negativeControl && t.onsetSeconds)
      raiseForTube(WarningKind::ControlReacted, t, seconds, QStringLiteral(" %1 s").arg(*t.onsetSeconds), raised);
    if (t.abnormalCurve) raiseForTube(WarningKind::AbnormalCurve, t, seconds, QString(), raised);
    // Any lost reading raises the warning once; later losses on the same tube add nothing.
    if (t.lostReadings > 0) raiseForTube(WarningKind::ReadingsMissing, t, seconds, QString(), raised);
  }
  watchGroups(seconds, tubes, raised);
  return raised;
}

void EarlyWarnings::watchGroups(int seconds, const std::vector<TubeWatch>& tubes, QList<EarlyWarning>& raised) {
  // A std::map keeps the groups in key order, so the split warnings of one tick come in group-name
  // order.
  std::map<QString, std::vector<const TubeWatch*>> groups;
  for (const TubeWatch& t : tubes)
    if (!t.group.isEmpty() && !t.negativeControl && !raisedAlready(WarningKind::ReplicateSplit, t.group))
      groups[t.group].push_back(&t);
  for (const auto& [group, members] : groups) {
    // The first member's CV stands for the whole group, and when it is present the onsets are not
    // compared; every member is listed in the warning.
    if (const std::optional<double> cv = members.front()->groupCvPercent) {
      if (*cv <= splitLimit_) continue;
      QList<int> tubes;
      for (const TubeWatch* t : members) tubes << t->tube;
      raise(WarningKind::ReplicateSplit, group,
            {{}, tubes, seconds,
             WarningLabel(WarningKind::ReplicateSplit) + QStringLiteral("：") + TubeNames(tubes) +
                 QStringLiteral(" 变异系数 %1% > %2%").arg(QString::number(*cv, 'f', 1), QString::number(splitLimit_))},
            raised);
      continue;
    }
    // Otherwise every pair is tried and only the one with the largest CV over the limit is
    // reported, so a group gives at most one warning.
    std::optional<Pair> widest;
    for (size_t i = 0; i < members.size(); ++i)
      for (size_t j = i + 1; j < members.size(); ++j) {
        const std::optional<Pair> p = KnownPair(*members[i], *members[j]);
        if (p && p->cv > splitLimit_ && (!widest || p->cv > widest->cv)) widest = p;
      }
    if (!widest) continue;
    raise(WarningKind::ReplicateSplit, group,
          {{}, {std::min(widest->first->tube, widest->second->tube), std::max(widest->first->tube, widest->second->tube)},
           seconds, SplitText(*widest, splitLimit_)},
          raised);
  }
}

QList<EarlyWarning> EarlyWarnings::watchTemperature(int seconds, const QString& digits) {
  bool isNumber = false;
  const int tenths = digits.trimmed().toInt(&isNumber);
  // A missing or garbled temperature leaves the excursion state as it is.
  if (!isNumber) return {};
  // The band is inclusive (360 and 380 count as inside), and a single in-band cycle ends the
  // excursion.
  if (tenths >= kLowestTenths && tenths <= kHighestTenths) {
    excursionStart_.reset();
    excursionTold_ = false;
    return {};
  }
  if (!excursionStart_) excursionStart_ = seconds;
  // Example: first out of band at 100 s; 160 s is still within grace (60 ≤ 60), 161 s or later
  // raises, and excursionTold_ stops a repeat until the band is reached again.
  if (excursionTold_ || seconds - *excursionStart_ <= kTemperatureGraceSeconds) return {};
  excursionTold_ = true;
  QList<EarlyWarning> raised;
  // Each excursion is a warning of its own: the key is the second it began.
  raise(WarningKind::Temperature, QString::number(*excursionStart_),
        {{}, {}, seconds,
         WarningLabel(WarningKind::Temperature) + QStringLiteral("：%1℃，自 %2 s 起已超过1分钟")
                                                       .arg(Tenths(tenths))
                                                       .arg(*excursionStart_)},
        raised);
  return raised;
}

QString EarlyWarnings::tubeText(int tube) const {
  QStringList labels;
  for (const EarlyWarning& w : all_)
    if (w.tubes.contains(tube) && !labels.contains(WarningLabel(w.kind))) labels << WarningLabel(w.kind);
  return labels.join(QStringLiteral("；"));
}

QString EarlyWarnings::statusText() const {
  if (all_.isEmpty()) return QString();
  // Example: three warnings give "预警 3 项，最近：" followed by the newest warning's text.
  return QStringLiteral("预警 %1 项，最近：").arg(all_.size()) + all_.last().text;
}

}  // namespace tubalyx
