#include "app/Calibration.h"

#include <QDir>
#include <optional>

#include "base/ChangeReasons.h"
#include "base/DataPaths.h"
#include "base/Prompter.h"
#include "clinical/FactorCheck.h"
#include "clinical/SiteSettingsChange.h"
#include "kinetics/NumberText.h"
#include "log/TextLog.h"

namespace tubalyx {

namespace {

constexpr int kGlucanLine = 1;       // zero-based: line 2
constexpr int kEndotoxinLine = 2;    // line 3
constexpr int kIdentityLine = 3;     // line 4
constexpr int kFirstFactorLine = 5;  // lines 6 to 8
const QString kMainSuffix = QStringLiteral("主机");
const QString kSecondarySuffix = QStringLiteral("副机");

double NumberOr1(const QString& text) { return ParseDecimal(text).value_or(1.0); }

bool UsesInstruments(CalibrationMode mode) { return mode != CalibrationMode::Single; }

int RowsOf(CalibrationMode mode) { return mode == CalibrationMode::MultiInstrument ? 3 : 2; }

bool IsComplete(const CalibrationRow& row, CalibrationMode mode) {
  for (const QString& control : row.controls)
    if (control.trimmed().isEmpty()) return false;
  if (row.target.trimmed().isEmpty()) return false;
  return !UsesInstruments(mode) || !row.instrument.trimmed().isEmpty();
}

// Old factor times target divided by the mean of the five controls; no value when a box of
// the row does not hold a number.
std::optional<double> NewFactor(const CalibrationRow& row) {
  double sum = 0;
  for (const QString& control : row.controls) {
    const std::optional<double> value = ParseDecimal(control);
    if (!value) return std::nullopt;
    sum += *value;
  }
  const std::optional<double> target = ParseDecimal(row.target);
  if (!target) return std::nullopt;
  return NumberOr1(row.factor) * *target * 5 / sum;
}

// The rows taking part in a mode, in page order.
QList<int> RowIndexes(CalibrationMode mode) {
  if (mode == CalibrationMode::Single) return {0, CalibrationPage::kEndotoxinRow};
  QList<int> rows;
  for (int i = 0; i < RowsOf(mode); ++i) rows << i;
  return rows;
}

QString WithoutSuffix(QString text) {
  for (const QString& suffix : {kMainSuffix, kSecondarySuffix})
    if (text.endsWith(suffix)) text.chop(suffix.size());
  return text;
}

QString NotCalibratedMessage(int row) {
  return row == CalibrationPage::kEndotoxinRow ? QStringLiteral("未校准脂多糖项目！") : QStringLiteral("未校准真菌项目！");
}

}  // namespace

double FactorOfLine(const QString& line) { return NumberOr1(line.section(QLatin1Char('@'), 0, 0)); }

QString InstrumentOfLine(const QString& line) {
  const int at = line.indexOf(QLatin1Char('@'));
  return at < 0 ? QString() : line.mid(at + 1);
}

Calibration::Calibration(SiteSettings& settings, const DataPaths& paths, Prompter& prompter, Database& db, QString user,
                         const Clock& clock)
    : settings_(settings),
      settingsPath_(paths.settingsFile()),
      reasonsPath_(paths.changeReasonsFile()),
      prompter_(prompter),
      db_(db),
      user_(std::move(user)),
      clock_(clock) {}

void Calibration::fillOnOpen(CalibrationPage& page) const {
  page.rows[0].factor = FormatGeneral(NumberOr1(settings_.lines[kGlucanLine]));
  page.rows[CalibrationPage::kEndotoxinRow].factor = FormatGeneral(NumberOr1(settings_.lines[kEndotoxinLine]));
  page.copy = settings_.lines[kGlucanLine];
  page.identity = settings_.lines[kIdentityLine];
}

void Calibration::fillForMode(CalibrationPage& page, CalibrationMode mode) const {
  if (!UsesInstruments(mode)) return;
  for (int i = 0; i < CalibrationPage::kInstrumentRows; ++i) {
    const QString& line = settings_.lines[kFirstFactorLine + i];
    CalibrationRow& row = page.rows[i];
    row.factor = FormatGeneral(FactorOfLine(line));
    // A linked pair keeps its role in the line's suffix; the box shows the instrument alone so
    // that the suffix is not doubled by the next calibration.
    row.instrument = mode == CalibrationMode::LinkedPair ? WithoutSuffix(InstrumentOfLine(line)) : InstrumentOfLine(line);
    if (mode == CalibrationMode::LinkedPair && i < 2 && row.instrument.isEmpty()) row.instrument = page.identity;
    row.instrumentReadOnly = !row.instrument.isEmpty();
  }
}

bool Calibration::calibrate(CalibrationPage& page, CalibrationMode mode) {
  if (!prompter_.question(QStringLiteral("确认对仪器进行校准？"))) return false;
  const QList<int> rows = RowIndexes(mode);
  std::array<std::optional<double>, 4> computed;
  for (int i : rows) {
    if (!IsComplete(page.rows[i], mode)) continue;
    computed[i] = NewFactor(page.rows[i]);
    if (!computed[i]) {
      prompter_.error(QStringLiteral("质控或靶值不是有效数字，校准未进行！"));
      return false;
    }
  }
  SiteSettings changed = settings_;
  QList<RefusedFactor> outOfRange;
  for (int i : rows) {
    CalibrationRow& row = page.rows[i];
    if (computed[i] && UsesInstruments(mode)) prompter_.information(QStringLiteral("校准:") + row.instrument);
    if (!computed[i] && !UsesInstruments(mode)) prompter_.information(NotCalibratedMessage(i));
    const double factor = computed[i].value_or(NumberOr1(row.factor));
    row.factor = FormatGeneral(factor);
    const QString factorText = row.factor.trimmed();
    const int line = mode == CalibrationMode::Single ? (i == 0 ? kGlucanLine : kEndotoxinLine) : kFirstFactorLine + i;
    if (!FactorInRange(factor)) outOfRange.append({line + 1, factorText});
    if (mode == CalibrationMode::Single) {
      changed.lines[line] = factorText;
    } else {
      const QString role = mode == CalibrationMode::LinkedPair ? (i == 0 ? kMainSuffix : kSecondarySuffix) : QString();
      changed.lines[line] = factorText + QLatin1Char('@') + row.instrument.trimmed() + role;
    }
  }
  if (outOfRange.isEmpty()) {
    // Without a reason nothing is stored and the program goes on, so the user may try again.
    if (!writeLines(changed)) return false;
  } else {
    // Which factor fell outside, and where it would have gone, so the controls can be checked.
    const QString where = RefusedFactorsText(outOfRange, settingsPath_);
    AppendErrorLine(QStringLiteral("不在校准范围，放弃校准：") + QString(where).replace(QLatin1Char('\n'), QStringLiteral("; ")));
    prompter_.warning(QStringLiteral("不在校准范围，放弃校准！\n") + where);
  }
  prompter_.information(QStringLiteral("程序将关闭，请重新运行本程序！"));
  return true;
}

bool Calibration::serviceEdit(const QString& copyText, const QString& identityText) {
  // The glucan factor typed here multiplies every glucan result from the next start on: a
  // text that is no factor a calibration could give is not stored (an empty or unreadable
  // one would silently read as 1).
  const std::optional<double> factor = ParseDecimal(copyText);
  if (!factor || !FactorInRange(*factor)) {
    const QString text = QStringLiteral("校准系数必须是%1～%2之间的数，未保存：%3 第%4行：%5")
                             .arg(FormatGeneral(kLowestFactor), FormatGeneral(kHighestFactor),
                                  QDir::toNativeSeparators(settingsPath_))
                             .arg(kGlucanLine + 1)
                             .arg(copyText.trimmed());
    AppendErrorLine(text);
    prompter_.error(text);
    return false;
  }
  SiteSettings changed = settings_;
  changed.lines[kGlucanLine] = copyText.trimmed();
  changed.lines[kIdentityLine] = identityText.trimmed();
  return writeLines(changed);
}

// False when nothing was stored: no reason given, or the file or its audit rows could not be
// written (told to the user). Nothing to change is no failure.
bool Calibration::writeLines(const SiteSettings& changed) {
  if (changed.lines == settings_.lines) return true;
  AuditActor actor{user_, {}, clock_.now()};
  if (SiteSettingsNeedReason(settings_, changed)) {
    ChangeReasons reasons(reasonsPath_);
    const std::optional<QString> reason = prompter_.askReason(SiteSettingsChangeText(settings_, changed), reasons);
    if (!reason) return false;
    actor.reason = *reason;
  }
  QString error;
  if (!ChangeSiteSettings(db_, actor, settings_, changed, settingsPath_, &error)) {
    prompter_.error(QStringLiteral("参数文件写入失败：") + error);
    return false;
  }
  settings_ = changed;
  return true;
}

}  // namespace tubalyx
