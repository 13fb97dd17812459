#pragma once
// Which reagent lots a clinical run may use and what follows from a lot: its validity, the
// stored curves of its reagent kit, the number of tubes per sample, and whether samples of kind
// "其它" can be judged (they need a 95 % curve).
#include <QList>
#include <QString>
#include <QStringList>

#include "db/CliniExamStdRow.h"
#include "kinetics/AssayItems.h"

namespace tubalyx {

struct ReagentLotLists {
  QStringList lipo;    // lots of lipopolysaccharide curves ("LPS..."), each once
  QStringList glucan;  // lots of glucan curves ("BG..."), each once
};

ReagentLotLists CollectReagentLots(const QList<CliniExamStdRow>& curves);

// "YYYY-MM" from the two year and two month digits after the lot's prefix.
QString LotValidity(const QString& lot, int prefixLength);
inline QString LipoLotValidity(const QString& lot) { return LotValidity(lot, 3); }
inline QString GlucanLotValidity(const QString& lot) { return LotValidity(lot, 2); }

// The curves whose reagent-kit lot (stored in 仪器温度) begins with the lot text.
QList<CliniExamStdRow> CurvesOfKit(const QList<CliniExamStdRow>& curves, const QString& lot);

// 1 when the kit's first curve marks its lot as a single-tube reagent, else 2.
int ParallelCountForKit(const QList<CliniExamStdRow>& kitCurves);

// A 95 % curve of this lot and item among the kit's curves.
bool KitHas95Curve(const QList<CliniExamStdRow>& kitCurves, const QString& lot, const QString& item);

}  // namespace tubalyx
