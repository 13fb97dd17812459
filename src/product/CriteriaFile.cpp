/*
 * Reads, checks, writes and audits the criteria file. Fields() is the one table of keys, writers
 * and range-checking readers, and the file text, the parser and the audit fields all use it.
 * ParseCriteriaText starts from DefaultCriteriaSets and reads every section into a copy. It then
 * keeps only the laboratory set from that copy and reports fixed sets whose limits differ.
 * LoadCriteriaSets falls back to the defaults on any problem and logs it. ChangeLaboratoryCriteria
 * validates by a text round trip, builds per-field audit rows against the stored set, and commits
 * rows and file together.
 */
#include "product/CriteriaFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>
#include <cmath>
#include <functional>

#include "base/CappedRead.h"
#include "base/ChangeReasons.h"
#include "base/DataPaths.h"
#include "db/AuditActions.h"
#include "db/AuditedFileChange.h"
#include "kinetics/NumberText.h"
#include "log/TextLog.h"

namespace tubalyx {

namespace {

// One key of a set: how it is written and how a read value is checked and stored.
struct Field {
  const char* key;
  std::function<QString(const RunCriteria&)> write;
  std::function<bool(RunCriteria&, double)> read;  // false: the value is out of its range
};

// For example, 3 passes the range 2–20, while 2.5 and 21 fail.
bool WholeIn(double v, int low, int high) { return v >= low && v <= high && std::floor(v) == v; }

const std::vector<Field>& Fields() {
  static const std::vector<Field> fields = {
      {"min_abs_r", [](const RunCriteria& c) { return FormatGeneral(c.minAbsR); },
       [](RunCriteria& c, double v) { c.minAbsR = v; return v > 0 && v <= 1; }},
      {"min_levels", [](const RunCriteria& c) { return QString::number(c.minLevels); },
       [](RunCriteria& c, double v) { return WholeIn(v, 2, 20) && (c.minLevels = int(v), true); }},
      {"min_replicates", [](const RunCriteria& c) { return QString::number(c.minReplicates); },
       [](RunCriteria& c, double v) { return WholeIn(v, 1, 10) && (c.minReplicates = int(v), true); }},
      {"validation_replicates", [](const RunCriteria& c) { return QString::number(c.validationReplicates); },
       [](RunCriteria& c, double v) { return WholeIn(v, 1, 10) && (c.validationReplicates = int(v), true); }},
      {"recovery_low_percent", [](const RunCriteria& c) { return FormatGeneral(c.recoveryLow); },
       [](RunCriteria& c, double v) { c.recoveryLow = v; return v >= 0 && v <= 1000; }},
      {"recovery_high_percent", [](const RunCriteria& c) { return FormatGeneral(c.recoveryHigh); },
       [](RunCriteria& c, double v) { c.recoveryHigh = v; return v >= 0 && v <= 1000; }},
      {"max_cv_percent", [](const RunCriteria& c) { return FormatGeneral(c.maxCvPercent); },
       [](RunCriteria& c, double v) { c.maxCvPercent = v; return v > 0 && v <= 100; }},
      {"endotoxin_limit", [](const RunCriteria& c) { return FormatGeneral(c.endotoxinLimit); },
       [](RunCriteria& c, double v) { c.endotoxinLimit = v; return v >= 0; }},
  };
  return fields;
}

const Field* FieldNamed(const QString& key) {
  for (const Field& f : Fields())
    if (key == QLatin1String(f.key)) return &f;
  return nullptr;
}

RunCriteria* SetWithId(std::vector<RunCriteria>& sets, const QString& id) {
  for (RunCriteria& set : sets)
    if (set.id == id) return &set;
  return nullptr;
}

// Sets the reason and returns false, so each refusal in ParseCriteriaText is a single return
// statement.
bool Refuse(QString* problem, const QString& why) {
  *problem = why;
  return false;
}

QString LineProblem(int line, const QString& what) { return QStringLiteral("第%1行：%2").arg(line).arg(what); }

}  // namespace

QString CriteriaFilePath(const DataPaths& paths) { return paths.inDatabaseFolder("RunCriteria.txt"); }

QString CriteriaFileText(const std::vector<RunCriteria>& sets) {
  QStringList lines = {QStringLiteral("# 实验室有效性判定标准；百分数以 % 计，endotoxin_limit=0 表示未给出限值"),
                       QStringLiteral("# 药典标准固定在程序中，不在此文件")};
  for (const RunCriteria& set : sets) {
    // Any set other than the laboratory's is skipped, so its values never reach the file.
    if (set.id != kLaboratorySetId) continue;
    lines << "" << "[" + set.id + "]" << "name=" + set.name;
    for (const Field& f : Fields()) lines << QLatin1String(f.key) + "=" + f.write(set);
  }
  return lines.join("\n") + "\n";
}

bool ParseCriteriaText(const QString& text, std::vector<RunCriteria>& sets, QString* problem, QString* ignored) {
  // Starting from the defaults means a set with no section keeps its default values, and the
  // result always holds every default set in order.
  std::vector<RunCriteria> parsed = DefaultCriteriaSets();
  // Files of earlier versions also hold the fixed sets: read, so a file is checked whole,
  // then put back to the program's values.
  std::vector<RunCriteria> asWritten = parsed;
  // Stays null until the first section header, so a key line before any header is refused.
  RunCriteria* current = nullptr;
  // A CR left over from CR LF files is removed by trimmed() below.
  const QStringList lines = text.split('\n');
  for (int i = 0; i < lines.size(); ++i) {
    const QString line = lines[i].trimmed();
    const int number = i + 1;
    if (line.isEmpty() || line.startsWith('#')) continue;
    if (line.startsWith('[') && line.endsWith(']')) {
      // The id must be one of the default sets; a repeated section writes into the same set again.
      current = SetWithId(asWritten, line.mid(1, line.size() - 2).trimmed());
      if (!current) return Refuse(problem, LineProblem(number, "未知的标准 " + line));
      continue;
    }
    const qsizetype eq = line.indexOf('=');
    if (!current || eq < 0) return Refuse(problem, LineProblem(number, "无法识别 “" + line + "”"));
    const QString key = line.left(eq).trimmed();
    const QString value = line.mid(eq + 1).trimmed();
    if (key == "name") {
      // An empty name keeps the name the set already has.
      if (!value.isEmpty()) current->name = value;
      continue;
    }
    const Field* field = FieldNamed(key);
    if (!field) return Refuse(problem, LineProblem(number, "未知的项 " + key));
    const std::optional<double> v = ParseDecimal(value);
    // For example, max_cv_percent=0 fails because its reader needs a value above 0.
    if (!v || !field->read(*current, *v)) return Refuse(problem, LineProblem(number, key + " 的值 “" + value + "” 无效"));
  }
  // The recovery order is checked on every set as written, the fixed ones included.
  for (const RunCriteria& set : asWritten)
    if (set.recoveryLow > set.recoveryHigh)
      return Refuse(problem, "标准 " + set.id + " 的回收率下限高于上限");
  QStringList changedFixed;
  // The indexes match because asWritten started as a copy of parsed.
  for (std::size_t i = 0; i < parsed.size(); ++i) {
    if (parsed[i].id == kLaboratorySetId) {
      parsed[i] = asWritten[i];
      continue;
    }
    RunCriteria limits = asWritten[i];
    // Names are excluded from the comparison, so only a changed limit of a fixed set is reported.
    limits.name = parsed[i].name;
    if (!(limits == parsed[i])) changedFixed << parsed[i].name;
  }
  if (ignored)
    *ignored = changedFixed.isEmpty() ? QString()
                                      : "文件中对 " + changedFixed.join("、") + " 的改动不生效：药典标准固定在程序中";
  // Assigned only on success; a refused text leaves the caller's vector as it was.
  sets = parsed;
  return true;
}
bool SaveCriteriaSets(const QString& path, const std::vector<RunCriteria>& sets, QString* error) {
  // QSaveFile writes to a temporary file and replaces the target only on commit, so a failure
  // leaves the old file in place.
  QSaveFile file(path);
  if (file.open(QIODevice::WriteOnly) && file.write(CriteriaFileText(sets).toUtf8()) >= 0 && file.commit())
    return true;
  if (error) *error = path + "：" + file.errorString();
  return false;
}

CriteriaLoad LoadCriteriaSets(const QString& path) {
  CriteriaLoad load{DefaultCriteriaSets(), {}};
  // A missing file is created with the defaults; if that fails, the defaults are still returned
  // and the problem is logged.
  if (!QFileInfo::exists(path)) {
    QString error;
    if (!SaveCriteriaSets(path, load.sets, &error)) {
      load.problem = "有效性判定标准文件无法写入，使用默认标准（" + error + "）";
      AppendErrorLine("RunCriteria: " + load.problem);
    }
    return load;
  }
  QByteArray content;
  QString problem;
  if (ReadCappedFile(path, 64 * 1024, &content, &problem)) {
    // Ignored edits of fixed sets do not stop the load; only a notice is reported.
    if (QString ignored; ParseCriteriaText(QString::fromUtf8(content), load.sets, &problem, &ignored) &&
                         !ignored.isEmpty()) {
      load.problem = "有效性判定标准文件 " + path + "：" + ignored;
      AppendErrorLine("RunCriteria: " + load.problem);
    }
  }
  if (!problem.isEmpty()) {
    load.sets = DefaultCriteriaSets();
    load.problem = "有效性判定标准文件 " + path + " 有误，使用默认标准（" + problem + "）";
    AppendErrorLine("RunCriteria: " + load.problem);
  }
  return load;
}

namespace {

// `changed` as the laboratory's set of a file whose set is now `current`: never another set's
// id, no item, the current name when no name is given.
RunCriteria AsLaboratorySet(const RunCriteria& changed, const RunCriteria& current) {
  // Example: a typed name of "  Lab   A " becomes "Lab A", while a blank name keeps current.name.
  RunCriteria laboratory = changed;
  laboratory.id = kLaboratorySetId;
  laboratory.item = std::nullopt;
  laboratory.name = changed.name.simplified().isEmpty() ? current.name : changed.name.simplified();
  laboratory.sampleLimits = {};
  return laboratory;
}

// The laboratory set as the file holds it; no value when the file is missing or cannot be read.
std::optional<RunCriteria> StoredLaboratorySet(const QString& path) {
  QByteArray content;
  QString problem;
  std::vector<RunCriteria> sets;
  // Any read or parse problem gives no value, so the audit treats a damaged file like a missing
  // one.
  if (!QFileInfo::exists(path) || !ReadCappedFile(path, 64 * 1024, &content, &problem) ||
      !ParseCriteriaText(QString::fromUtf8(content), sets, &problem))
    return std::nullopt;
  return ChosenCriteria(sets, kLaboratorySetId);
}

}  // namespace

// Validates by writing the set as file text and parsing that text back, so the same readers and
// recovery check as on load apply. A -1 from a fractional whole-number box fails here.
QString LaboratoryCriteriaProblem(const RunCriteria& changed) {
  std::vector<RunCriteria> sets = DefaultCriteriaSets();
  // Never null, because the defaults contain the laboratory set.
  RunCriteria* laboratory = SetWithId(sets, kLaboratorySetId);
  *laboratory = AsLaboratorySet(changed, *laboratory);
  std::vector<RunCriteria> checked;
  QString problem;
  ParseCriteriaText(CriteriaFileText(sets), checked, &problem);
  return problem;
}

bool SaveLaboratoryCriteria(const QString& path, const RunCriteria& changed, QString* error) {
  // The change is based on the loaded set, so a blank name keeps the name the file has now.
  CriteriaLoad load = LoadCriteriaSets(path);
  RunCriteria* laboratory = SetWithId(load.sets, kLaboratorySetId);
  *laboratory = AsLaboratorySet(changed, *laboratory);
  if (const QString problem = LaboratoryCriteriaProblem(*laboratory); !problem.isEmpty()) {
    if (error) *error = problem;
    return false;
  }
  return SaveCriteriaSets(path, load.sets, error);
}

QMap<QString, QString> CriteriaFields(const RunCriteria& set) {
  // Values are formatted by the file's own writers, so audit values read as the file does.
  QMap<QString, QString> fields{{QStringLiteral("name"), set.name}};
  for (const Field& f : Fields()) fields.insert(QLatin1String(f.key), f.write(set));
  return fields;
}

bool ChangeLaboratoryCriteria(Database& db, const AuditActor& actor, const QString& path, const RunCriteria& changed,
                              QString* error) {
  // Checked before the file is read or a reason is needed, so an invalid change fails first.
  if (const QString problem = LaboratoryCriteriaProblem(changed); !problem.isEmpty()) {
    if (error) *error = problem;
    return false;
  }
  const std::optional<RunCriteria> stored = StoredLaboratorySet(path);
  // With no stored set, the default laboratory set supplies the name for a blank one.
  const RunCriteria after = AsLaboratorySet(changed, stored.value_or(DefaultLaboratoryCriteria()));
  const std::vector<AuditEntry> rows =
      FieldChangeRows(actor, audit::kCriteriaSet, QFileInfo(path).fileName(), QStringLiteral("判定标准 ") + after.id,
                      stored ? CriteriaFields(*stored) : QMap<QString, QString>(), CriteriaFields(after));
  if (rows.empty()) return true;
  if (!IsUsableReason(actor.reason)) {
    if (error) *error = QStringLiteral("修改判定标准须说明原因，未保存");
    return false;
  }
  // SaveLaboratoryCriteria loads and validates again before writing.
  return CommitFileChange(db, rows, path, [&](QString* why) { return SaveLaboratoryCriteria(path, after, why); },
                          error);
}

}  // namespace tubalyx
