#pragma once
// The fields of the clinical set-up sheet (run parameters, patient and sample, batch range)
// and the rules that tie them together: lot lists from the stored curves, validity, the item
// choice and the number of tubes per sample that a reagent lot asks for.
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>

#include "db/CliniExamStdRow.h"

namespace tubalyx {

struct SampleFields {
  int parallel = 2;    // 平行管数, 1 or 2
  int startTube = 1;   // 管号
  QString name;
  QString sex = QStringLiteral("男");
  int age = 20;
  QString caseNumber, department, inpatientNumber, bed, sampleNumber;
  QString dilution = QStringLiteral("10");
  QString item;        // "脂多糖", "真菌葡聚糖" or empty (not chosen)
  QString qcPotency;
  QString sampleKind = QStringLiteral("血浆");
  QString doctor, validity, lot;
  QString receiver;
  QDate receiveDate;
  QTime receiveTime;
  QString sampleState, diagnosis;
  // Run parameters copied into every row.
  QString operatorName;
  QString testDate;          // "YYYY-MM-DD"
  QString instrumentNumber;  // 仪器型号
};

struct BatchRange {
  QString prefix;
  qint64 first = 1;
  qint64 last = 1;
};

class SetupForm {
 public:
  SampleFields fields;
  BatchRange batch;
  QString lipoLot, lipoValidity;
  QString glucanLot, glucanValidity;
  QString unitLabel = QStringLiteral("EU/mL");

  // The stored curves: lot lists with the last lot of each selected.
  void loadCurves(QList<CliniExamStdRow> curves);
  const QStringList& lipoLots() const { return lipoLots_; }
  const QStringList& glucanLots() const { return glucanLots_; }

  // Changing a lot list forgets the item choice.
  void chooseLipoLot(const QString& lot);
  void chooseGlucanLot(const QString& lot);
  // `rememberedGlucanKind` is the kind item.ini holds (read only for the glucan item).
  void chooseItem(const QString& item, const QString& rememberedGlucanKind);
  // 试剂批号 changed: the kit's curves are selected and the parallel count follows the lot.
  void setLot(const QString& lot);
  void setParallel(int count);
  // Editing the name forgets the sample state and diagnosis.
  void nameEdited(const QString& name);

  int wellCount() const { return wellCount_; }
  // From the module scan: the batch range ends at half the well count.
  void setWellCount(int wells);

  const QList<CliniExamStdRow>& kitCurves() const { return kitCurves_; }

 private:
  QList<CliniExamStdRow> curves_;
  QList<CliniExamStdRow> kitCurves_;
  QStringList lipoLots_, glucanLots_;
  int wellCount_ = 0;
};

}  // namespace tubalyx
