#pragma once
// The criteria sets as a small text file in the data folder (DataBaseFiles/RunCriteria.txt,
// UTF-8, one "[set id]" section per set and "key=value" lines, numbers with a decimal point
// whatever the machine's locale). Written with the default sets at first use. A damaged file
// is left as it is for the administrator to look at: the defaults are used, the reason goes
// to the error log and to the caller.
#include <QString>
#include <vector>

#include "product/RunCriteria.h"

namespace tubalyx {

class DataPaths;

QString CriteriaFilePath(const DataPaths& paths);

struct CriteriaLoad {
  std::vector<RunCriteria> sets;  // always the three sets, in default order
  QString problem;                // empty when the file was read (or written) as it is
};

// Reads the sets; writes the defaults when the file does not exist yet.
CriteriaLoad LoadCriteriaSets(const QString& path);
// Rewrites the file whole (temporary file and rename). False with *error on failure.
bool SaveCriteriaSets(const QString& path, const std::vector<RunCriteria>& sets, QString* error = nullptr);
// The administrator's change: only the laboratory set's limits are taken from `changed`.
bool SaveLaboratoryCriteria(const QString& path, const RunCriteria& changed, QString* error = nullptr);

// The texts of the file, exposed for its round trip.
QString CriteriaFileText(const std::vector<RunCriteria>& sets);
// False with *problem ("line 7: ...") when the text is not a valid set of criteria.
bool ParseCriteriaText(const QString& text, std::vector<RunCriteria>& sets, QString* problem);

}  // namespace tubalyx
