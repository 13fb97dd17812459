#pragma once
// The laboratory's criteria set as a small text file in the data folder
// (DataBaseFiles/RunCriteria.txt, UTF-8, a "[laboratory]" section of "key=value" lines, numbers
// with a decimal point whatever the machine's locale). Written with the defaults at first use.
// The other sets are fixed in the program: sections for them, as earlier versions wrote, are
// read and checked but never change them, and an edited value is reported. A damaged file is
// left as it is for the administrator to look at: the defaults are used, the reason goes to
// the error log and to the caller.
#include <QMap>
#include <QString>
#include <vector>

#include "db/AuditTrail.h"
#include "db/Sqlite.h"
#include "product/RunCriteria.h"

namespace tubalyx {

class DataPaths;

QString CriteriaFilePath(const DataPaths& paths);

struct CriteriaLoad {
  std::vector<RunCriteria> sets;  // always the sets of DefaultCriteriaSets(), in that order
  // Empty when the file was read (or written) as it is; else why the defaults are used or
  // which edits of fixed sets have no effect.
  QString problem;
};

// Reads the sets; writes the defaults when the file does not exist yet.
CriteriaLoad LoadCriteriaSets(const QString& path);
// Rewrites the file whole (temporary file and rename). False with *error on failure.
bool SaveCriteriaSets(const QString& path, const std::vector<RunCriteria>& sets, QString* error = nullptr);
// The file change of the administrator's change: only the laboratory set's limits are taken
// from `changed`. The program changes the set through ChangeLaboratoryCriteria, which records it.
bool SaveLaboratoryCriteria(const QString& path, const RunCriteria& changed, QString* error = nullptr);
// Why `changed` cannot be the laboratory set ("第5行：max_cv_percent 的值 “0” 无效"); empty when it can.
QString LaboratoryCriteriaProblem(const RunCriteria& changed);

// A set's fields as the audit trail names them: "name" and the keys of the file.
QMap<QString, QString> CriteriaFields(const RunCriteria& set);

// The administrator's change of the laboratory set with one audit row per changed field (a
// file missing or damaged until now: every field, as the set's creation), rows and file all or
// nothing. Needs a reason in `actor`; a change that changes nothing writes nothing and is no
// failure. False with *error when nothing was saved.
bool ChangeLaboratoryCriteria(Database& db, const AuditActor& actor, const QString& path, const RunCriteria& changed,
                              QString* error = nullptr);

// The texts of the file, exposed for its round trip.
QString CriteriaFileText(const std::vector<RunCriteria>& sets);
// False with *problem ("line 7: ...") when the text is not a valid set of criteria. A section
// of a fixed set whose limits differ from the program's is named in *ignored (when given).
bool ParseCriteriaText(const QString& text, std::vector<RunCriteria>& sets, QString* problem,
                       QString* ignored = nullptr);

}  // namespace tubalyx
