#pragma once
// The criteria set in force for this site: the sets of the criteria file and the set named
// in the site settings (line 9, read and written with the other site settings).
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "product/RunCriteria.h"

namespace tubalyx {

class DataPaths;

struct CriteriaChoice {
  std::vector<RunCriteria> sets;
  QString chosenId;
  QString problem;  // a damaged criteria file: told once to the user, the defaults are used

  RunCriteria chosen() const { return ChosenCriteria(sets, chosenId); }
};

// `chosenId` as the site settings name it; an unknown or empty id chooses the default set.
CriteriaChoice LoadCriteriaChoice(const DataPaths& paths, const QString& chosenId);

// The limits of the laboratory's set an administrator edits, one box each, in this order:
// "|r| ≥", "浓度数 ≥", "平行管 ≥", "验证平行管 ≥", "回收率 % ≥", "回收率 % ≤", "CV % ≤".
QStringList LaboratoryFieldCaptions();
QStringList LaboratoryFieldTexts(const RunCriteria& set);
// `set` with the typed texts in place of its limits. No value, with *problem naming the box,
// when a text is not a number; a whole-number limit typed with a fraction is kept out of range
// so that saving refuses it.
std::optional<RunCriteria> ReadLaboratoryFields(RunCriteria set, const QStringList& typed, QString* problem);
// "修改实验室判定标准：|r| ≥ 0.98 → 0.99；CV % ≤ 10 → 7.5" (empty when nothing changed).
QString LaboratoryChangeText(const RunCriteria& before, const RunCriteria& after);

}  // namespace tubalyx
