/*
 * Maps the seven editable laboratory limits to RunCriteria members through one table. Captions,
 * shown texts, parsing of the typed boxes and the change summary all walk the same fields in the
 * same order. LoadCriteriaChoice reads the file's sets and replaces the requested id with the id
 * of the set actually chosen.
 */
#include "product/CriteriaChoice.h"

#include <cmath>

#include "kinetics/NumberText.h"
#include "product/CriteriaFile.h"

namespace tubalyx {

namespace {

// Exactly one of real and whole is set; LabFieldText and ReadLaboratoryFields choose between them
// by testing real.
struct LabField {
  const char* caption;
  double RunCriteria::*real;
  int RunCriteria::*whole;
};
const LabField kLabFields[] = {
    {"|r| ≥", &RunCriteria::minAbsR, nullptr},
    {"浓度数 ≥", nullptr, &RunCriteria::minLevels},
    {"平行管 ≥", nullptr, &RunCriteria::minReplicates},
    {"验证平行管 ≥", nullptr, &RunCriteria::validationReplicates},
    {"回收率 % ≥", &RunCriteria::recoveryLow, nullptr},
    {"回收率 % ≤", &RunCriteria::recoveryHigh, nullptr},
    {"CV % ≤", &RunCriteria::maxCvPercent, nullptr},
};

QString LabFieldText(const RunCriteria& set, const LabField& f) {
  return f.real ? FormatGeneral(set.*f.real) : QString::number(set.*f.whole);
}

}  // namespace

QStringList LaboratoryFieldCaptions() {
  QStringList captions;
  for (const LabField& f : kLabFields) captions << QString::fromUtf8(f.caption);
  return captions;
}

QStringList LaboratoryFieldTexts(const RunCriteria& set) {
  QStringList texts;
  for (const LabField& f : kLabFields) texts << LabFieldText(set, f);
  return texts;
}

std::optional<RunCriteria> ReadLaboratoryFields(RunCriteria set, const QStringList& typed, QString* problem) {
  int i = 0;
  for (const LabField& f : kLabFields) {
    // QStringList::value gives an empty text when fewer boxes than fields were passed.
    const QString text = typed.value(i++);
    const std::optional<double> v = ParseDecimal(text);
    if (!v) {
      if (problem) *problem = "实验室标准 “" + QString::fromUtf8(f.caption) + "” 不是数字：" + text;
      return std::nullopt;
    }
    // For example, 3 stays 3, while 2.5 (not whole) and 2e7 (above 1e6) both become -1.
    if (f.real)
      set.*f.real = *v;
    else
      set.*f.whole = std::floor(*v) == *v && std::fabs(*v) <= 1e6 ? int(*v) : -1;  // -1 is refused on saving
  }
  return set;
}

QString LaboratoryChangeText(const RunCriteria& before, const RunCriteria& after) {
  QStringList changes;
  for (const LabField& f : kLabFields)
    if (LabFieldText(before, f) != LabFieldText(after, f))
      changes << QString::fromUtf8(f.caption) + " " + LabFieldText(before, f) + " → " + LabFieldText(after, f);
  return changes.isEmpty() ? QString() : "修改实验室判定标准：" + changes.join("；");
}

CriteriaChoice LoadCriteriaChoice(const DataPaths& paths, const QString& chosenId) {
  CriteriaLoad load = LoadCriteriaSets(CriteriaFilePath(paths));
  CriteriaChoice choice{std::move(load.sets), chosenId.trimmed(), std::move(load.problem)};
  // Storing the chosen set's id makes an unknown or empty request read back as the id in force.
  choice.chosenId = choice.chosen().id;
  return choice;
}

}  // namespace tubalyx
