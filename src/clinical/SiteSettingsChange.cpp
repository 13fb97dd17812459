#include "clinical/SiteSettingsChange.h"

#include <QStringList>

#include "base/ChangeReasons.h"
#include "clinical/SiteSettingsFile.h"
#include "db/AuditActions.h"
#include "db/AuditedFileChange.h"

namespace tubalyx {

namespace {

constexpr int kGlucanFactor = 1;
constexpr int kEndotoxinFactor = 2;
constexpr int kIdentity = 3;
constexpr int kBatchCode = 4;
constexpr int kFirstInstrumentFactor = 5;
constexpr int kLastInstrumentFactor = 7;

// True for indexes 1, 2, 5, 6 and 7.
bool IsFactorLine(int index) {
  return index == kGlucanFactor || index == kEndotoxinFactor ||
         (index >= kFirstInstrumentFactor && index <= kLastInstrumentFactor);
}

QString InstrumentText(const QString& factorLine) {
  const qsizetype at = factorLine.indexOf(QLatin1Char('@'));
  // Example: "1.05 @ B7" gives "B7"; a line without "@" gives an empty string.
  return at < 0 ? QString() : factorLine.mid(at + 1).trimmed();
}

// The instrument a factor line calibrates: the single instrument's identity for the two item
// factors, the text after "@" for the per-instrument lines.
QString FactorRecordKey(int index, const SiteSettings& before, const SiteSettings& after) {
  QString instrument;
  if (index == kGlucanFactor || index == kEndotoxinFactor) {
    instrument = after.instrumentIdentity().trimmed();
  } else {
    instrument = InstrumentText(after.lines[size_t(index)]);
    // When the new text names no instrument, the old text is used, so a factor whose instrument
    // name was deleted is still recorded under that instrument.
    if (instrument.isEmpty()) instrument = InstrumentText(before.lines[size_t(index)]);
  }
  return QStringLiteral("仪器 ") + (instrument.isEmpty() ? QStringLiteral("（未命名）") : instrument);
}

}  // namespace

QString SiteSettingName(int index) {
  // The index must lie in [0, kLineCount); nothing here checks it.
  static const char* const names[SiteSettings::kLineCount] = {
      "单位名称", "真菌校准系数", "脂多糖校准系数", "仪器编号",  "批量填表起始编号",
      "仪器1校准系数", "仪器2校准系数", "仪器3校准系数", "判定标准"};
  // Example: index 1 gives "第2行 真菌校准系数".
  return QStringLiteral("第%1行 ").arg(index + 1) + QString::fromUtf8(names[index]);
}

bool SiteSettingDecidesResults(int index) {
  // The last line is the criteria set in force, so a change to it also needs a reason.
  return IsFactorLine(index) || index == kIdentity || index == SiteSettings::kLineCount - 1;
}

bool SiteSettingAudited(int index) { return index != kBatchCode; }

std::vector<AuditEntry> SiteSettingRows(const AuditActor& actor, const SiteSettings& before, const SiteSettings& after) {
  const QString file = QStringLiteral("HospitalName.txt");
  std::vector<AuditEntry> rows;
  for (int i = 0; i < SiteSettings::kLineCount; ++i) {
    const QString& old = before.lines[size_t(i)];
    const QString& now = after.lines[size_t(i)];
    // The comparison is exact text, so a change in spaces alone still yields a row.
    if (old == now || !SiteSettingAudited(i)) continue;
    if (IsFactorLine(i))
      rows.push_back(AuditRow(actor, audit::kCalibrationFactor, file, FactorRecordKey(i, before, after),
                              SiteSettingName(i), old, now));
    else
      rows.push_back(AuditRow(actor, audit::kSiteSetting, file, file, SiteSettingName(i), old, now));
  }
  return rows;
}

bool SiteSettingsNeedReason(const SiteSettings& before, const SiteSettings& after) {
  for (int i = 0; i < SiteSettings::kLineCount; ++i)
    if (SiteSettingDecidesResults(i) && before.lines[size_t(i)] != after.lines[size_t(i)]) return true;
  return false;
}

QString SiteSettingsChangeText(const SiteSettings& before, const SiteSettings& after) {
  QStringList changes;
  // Lists every line that differs, the unaudited batch code included, and gives an empty string
  // when nothing changed.
  for (int i = 0; i < SiteSettings::kLineCount; ++i)
    if (before.lines[size_t(i)] != after.lines[size_t(i)])
      changes << SiteSettingName(i) + QStringLiteral("：") + before.lines[size_t(i)] + QStringLiteral(" → ") +
                     after.lines[size_t(i)];
  return changes.join(QStringLiteral("；"));
}

bool ChangeSiteSettings(Database& db, const AuditActor& actor, const SiteSettings& before, const SiteSettings& after,
                        const QString& path, QString* error) {
  // The refusal comes before any row is built or any file is touched.
  if (SiteSettingsNeedReason(before, after) && !IsUsableReason(actor.reason)) {
    if (error) *error = QStringLiteral("修改校准系数、仪器编号或判定标准须说明原因，未保存");
    return false;
  }
  // The rows are built from `before` and `after` here, and the lambda writes `after` only when
  // CommitFileChange calls it.
  return CommitFileChange(db, SiteSettingRows(actor, before, after), path,
                          [&](QString* why) { return WriteSiteSettings(after, path, why); }, error);
}

}  // namespace tubalyx
