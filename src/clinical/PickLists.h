#pragma once
// The small files of the clinical set-up sheet in DataBaseFiles: the operator and doctor pick
// lists (Operator.txt, Doctor.txt) and the last glucan sample kind (item.ini).
#include <QString>
#include <QStringList>

namespace tubalyx {

class DataPaths;

struct PickLists {
  QStringList operators;
  QStringList doctors;
};

// Up to 20 entries of each file; doctor names cut to 10 characters. Missing files: empty lists.
PickLists ReadPickLists(const DataPaths& paths);

// The list as it is saved: the current entry first, then up to 19 other entries unlike it.
QStringList ListWithCurrentFirst(const QString& current, const QStringList& entries);

// Saves both lists, and for the glucan item the chosen sample kind's index (0, 1, 2) in
// item.ini. A file that cannot be written leaves a line in the error log.
void SavePickLists(const DataPaths& paths, const QString& currentOperator, const QStringList& operators,
                   const QString& currentDoctor, const QStringList& doctors, const QString& item,
                   int sampleKindIndex);

// The glucan sample kind remembered in item.ini: "血浆" for "0", else (or no file) "血清".
QString RememberedGlucanSampleKind(const DataPaths& paths);

}  // namespace tubalyx
