/*
 * Loads a simulator scenario from an INI file and answers temperatures over time. Scenario::load
 * checks the file, then reads [instrument] with defaults and range checks, the [temperature]
 * points and the [curves] "a b" pairs. It then turns each well.N group into a Tube and each
 * fault.* group into a Fault. Curves are read before wells because readTube computes an onset from
 * a curve. Every malformed value throws std::runtime_error naming the group and key. temperatureAt
 * interpolates linearly between the points.
 */
#include "Scenario.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QStringList>
#include <cmath>
#include <stdexcept>

namespace sim {

namespace {

[[noreturn]] void fail(const QString& what) { throw std::runtime_error(what.toStdString()); }

// A value as one text, even where the INI reader split it at commas.
QString text(const QSettings& ini, const QString& key, const QString& fallback = {}) {
  const QVariant v = ini.value(key);
  if (!v.isValid()) return fallback;
  return v.toStringList().join(' ').trimmed();
}

double number(const QSettings& ini, const QString& key, double fallback) {
  const QString t = text(ini, key);
  // A missing or empty key gives the fallback; a present key that is not a number throws.
  if (t.isEmpty()) return fallback;
  bool ok = false;
  const double value = t.toDouble(&ok);
  if (!ok) fail(QString("%1/%2: not a number: %3").arg(ini.group(), key, t));
  return value;
}

// "600:+800 1200:-400" -> {(600, 800), (1200, -400)}
QList<QPair<double, double>> pairs(const QSettings& ini, const QString& key) {
  QList<QPair<double, double>> result;
  for (const QString& item : text(ini, key).split(QRegularExpression("[\\s,]+"), Qt::SkipEmptyParts)) {
    const QStringList parts = item.split(':');
    bool ok1 = false, ok2 = false;
    const double a = parts.value(0).toDouble(&ok1);
    const double b = parts.value(1).toDouble(&ok2);
    if (parts.size() != 2 || !ok1 || !ok2) fail(QString("%1/%2: expected time:value, got %3").arg(ini.group(), key, item));
    result.append({a, b});
  }
  return result;
}

// 0 stands for "any command"; 0x1A may be written as "1A" or "0x1A", and otherwise exactly one
// character is needed.
char commandByte(const QString& t) {
  if (t.isEmpty() || t == "any") return 0;
  if (t == "1A" || t == "0x1A") return 0x1A;
  if (t.size() == 1) return t.at(0).toLatin1();
  fail("fault command must be one character, 0x1A or any: " + t);
}

RunClock runClock(const QString& t) {
  if (t.isEmpty() || t == "wall") return RunClock::Wall;
  if (t == "readings") return RunClock::Readings;
  fail("clock must be wall or readings: " + t);
}

FaultKind faultKind(const QString& t) {
  static const QMap<QString, FaultKind> kinds{{"late", FaultKind::Late},     {"split", FaultKind::Split},
                                              {"garble", FaultKind::Garble}, {"silent", FaultKind::Silent},
                                              {"vanish", FaultKind::Vanish}};
  if (!kinds.contains(t)) fail("unknown fault kind: " + t);
  return kinds.value(t);
}

// An explicit onset wins over a curve. Without one, the curve must exist and conc must be above 0.
// With a=3, b=-0.3, conc 0.1: lg onset = 3 + 0.3 = 3.3, about 1995 s. With neither, onset stays
// empty.
Tube readTube(QSettings& ini, int well, const QMap<QString, QPair<double, double>>& curves) {
  Tube tube;
  tube.well = well;
  tube.insertAt = number(ini, "insert", 0);
  // removeAt stays empty unless the key is present.
  if (!text(ini, "remove").isEmpty()) tube.removeAt = number(ini, "remove", 0);
  tube.baseline = number(ini, "baseline", 3000);
  // Any nonzero turbid value overrides the baseline read just above.
  if (number(ini, "turbid", 0) != 0) tube.baseline = 200;  // too turbid for light to pass
  tube.slope = number(ini, "slope", 0.15);
  tube.noise = number(ini, "noise", 0);
  tube.drift = number(ini, "drift", 0);
  tube.spikes = pairs(ini, "spikes");
  tube.steps = pairs(ini, "steps");
  tube.curve = text(ini, "curve");
  // conc is read only for a tube that names a curve.
  if (!tube.curve.isEmpty()) tube.conc = number(ini, "conc", 0);
  if (!text(ini, "onset").isEmpty()) {
    tube.onset = number(ini, "onset", 0);
  } else if (!tube.curve.isEmpty()) {
    if (!curves.contains(tube.curve)) fail(QString("well %1: unknown curve %2").arg(well).arg(tube.curve));
    if (tube.conc <= 0) fail(QString("well %1: conc must be above 0").arg(well));
    const auto [a, b] = curves.value(tube.curve);
    tube.onset = std::pow(10.0, a + b * std::log10(tube.conc));
  }
  return tube;
}

}  // namespace

Scenario Scenario::load(const QString& path) {
  if (!QFileInfo(path).isReadable()) fail("cannot read scenario " + path);
  QSettings ini(path, QSettings::IniFormat);
  if (ini.status() != QSettings::NoError) fail("bad scenario file " + path);
  Scenario s;

  ini.beginGroup("instrument");
  s.serial = text(ini, "serial", s.serial);
  // Read as a double and truncated to int before the 0..16 check.
  s.modules = static_cast<int>(number(ini, "modules", 16));
  if (s.modules < 0 || s.modules > 16) fail("modules must be 0..16");
  s.header = number(ini, "header", 1) != 0;
  s.emptyReading = static_cast<int>(number(ini, "emptyReading", 0));
  s.wavelengthSetting = number(ini, "wavelengthSetting", 1) != 0;
  s.seed = static_cast<quint32>(number(ini, "seed", 1));
  s.clock = runClock(text(ini, "clock"));
  s.readingInterval = number(ini, "readingInterval", 10);
  if (s.readingInterval <= 0) fail("readingInterval must be above 0");
  ini.endGroup();

  ini.beginGroup("temperature");
  // The default single point at 37 degrees is kept unless points are given.
  if (!text(ini, "points").isEmpty()) s.temperature = pairs(ini, "points");
  ini.endGroup();

  // A reference, so each curve lands directly in the result and readTube sees every curve read so
  // far.
  QMap<QString, QPair<double, double>>& curves = s.curves;
  ini.beginGroup("curves");
  for (const QString& name : ini.childKeys()) {
    const QStringList ab = text(ini, name).split(QRegularExpression("\\s+"), Qt::SkipEmptyParts);
    bool ok1 = false, ok2 = false;
    curves.insert(name, {ab.value(0).toDouble(&ok1), ab.value(1).toDouble(&ok2)});
    if (ab.size() != 2 || !ok1 || !ok2) fail("curve " + name + ": expected \"a b\"");
  }
  ini.endGroup();

  // Groups other than well.* and fault.* are skipped here. Names like "well.1" and "well.01" give
  // the same number, so one tube replaces the other.
  for (const QString& group : ini.childGroups()) {
    if (group.startsWith("well.")) {
      bool ok = false;
      const int well = group.mid(5).toInt(&ok);
      // Anything after "well." that is not a whole number from 1 to 128 throws.
      if (!ok || well < 1 || well > 128) fail("bad well section " + group);
      ini.beginGroup(group);
      s.tubes.insert(well, readTube(ini, well, curves));
      ini.endGroup();
    } else if (group.startsWith("fault.")) {
      ini.beginGroup(group);
      Fault f;
      f.kind = faultKind(text(ini, "kind"));
      f.command = commandByte(text(ini, "command"));
      f.from = static_cast<int>(number(ini, "from", 1));
      f.count = static_cast<int>(number(ini, "count", 1));
      f.delayMs = number(ini, "delay", 1000);
      // pieces is at least 2, and every is at least 1, because Fault::covers takes a remainder by
      // every.
      f.pieces = std::max(2, static_cast<int>(number(ini, "pieces", 2)));
      f.gapMs = number(ini, "gap", 300);
      f.garble = text(ini, "garble", "flip");
      f.atSegment = number(ini, "atSegment", 0) != 0;
      f.every = std::max(1, static_cast<int>(number(ini, "every", 1)));
      f.durationMs = number(ini, "duration", 0);
      // Left at -1 when absent, which covers() callers treat as a device that never comes back.
      f.returnAfterMs = number(ini, "return", -1);
      s.faults.append(f);
      ini.endGroup();
    }
  }
  return s;
}

// Points are taken in the order given. Before the first point, its value holds; past the last, the
// last value holds. With (0, 37) and (600, 40), t = 300 gives 38.5.
double Scenario::temperatureAt(double t) const {
  if (temperature.isEmpty()) return 37.0;
  if (t <= temperature.first().first) return temperature.first().second;
  for (int i = 1; i < temperature.size(); ++i) {
    const auto [t1, v1] = temperature[i];
    if (t <= t1) {
      const auto [t0, v0] = temperature[i - 1];
      // Two points at the same time give the later value instead of dividing by zero.
      return t1 == t0 ? v1 : v0 + (v1 - v0) * (t - t0) / (t1 - t0);
    }
  }
  return temperature.last().second;
}

}  // namespace sim
