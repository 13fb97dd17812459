/*
 * CurveFixture gives each curve test a temporary data folder, a started ResultsDatabase, a
 * ScriptedPrompter and a clock fixed to one moment, and it creates the standard and drop folders.
 * engine() builds a CurveImport over these shared parts, and writeSet writes a lot's curve files
 * into a folder. expectLotReadsBack then loads the stored rows into a ClinicalCurveSet and checks
 * each curve exactly. GlucanLot and EndotoxinLot are the two lots, with five curves each.
 */
#pragma once
// A fresh data folder with a real results database, a scripted prompter, a fixed clock and
// two demonstration lots whose numbers survive the round trip through text exactly.
#include <gtest/gtest.h>

#include <QDir>
#include <vector>

#include "QtPrinters.h"
#include "TempDataFolder.h"
#include "base/Clock.h"
#include "base/Prompter.h"
#include "curves/CurveImport.h"
#include "curves/CurveItems.h"
#include "DemoCurves.h"
#include "db/CliniExamStdTable.h"
#include "db/ResultsDatabase.h"
#include "kinetics/ClinicalCurveSet.h"
#include "kinetics/Diagnostics.h"

inline tubalyx::DemoLot GlucanLot() {
  return {"BG26A0101", tubalyx::kGlucanItem, "2026-11-02", "QC", {
      {95, 2.812, -0.3125, 0.0125, -0.9991, 0.01, 0.6},
      {94, 2.837, -0.3125, 0.0125, -0.9990, 0.01, 0.6},
      {90, 2.909, -0.3125, 0.0125, -0.9989, 0.01, 0.6},
      {85, 2.974, -0.3125, 0.0125, -0.9987, 0.01, 0.6},
      {3600, 0.015, 0.5, 0, 0.998, 0.005, 0.6},
  }};
}

inline tubalyx::DemoLot EndotoxinLot() {
  return {"LPS2611B07", tubalyx::kEndotoxinItem, "2026-10-20", "QC", {
      {95, 2.955, -0.2875, 0.0105, -0.9993, 0.0025, 0.5},
      {94, 2.98, -0.2875, 0.0105, -0.9992, 0.0025, 0.5},
      {90, 3.052, -0.2875, 0.0105, -0.999, 0.0025, 0.5},
      {85, 3.117, -0.2875, 0.0105, -0.9988, 0.0025, 0.5},
      {4500, 0.02, 0.8, 0, 0.997, 0.0025, 0.5},
  }};
}

class CurveFixture : public ::testing::Test {
 protected:
  // folder is declared before database, so folder.paths() already exists when database is built
  // from it. The folders are created here so that imports and writeSet find them.
  CurveFixture() : database(folder.paths()), clock(QDateTime(QDate(2026, 12, 12), QTime(9, 30))) {
    database.start();
    QDir().mkpath(folder.paths().standardFolder());
    QDir().mkpath(folder.paths().curveDropFolder());
  }

  tubalyx::Database& db() { return database.db(); }
  // Each call builds a new CurveImport, but every import shares the same prompter, so scripted
  // answers are used up across calls.
  tubalyx::CurveImport engine() { return tubalyx::CurveImport(db(), folder.paths(), prompter, kUser, clock); }
  QList<tubalyx::CliniExamStdRow> stored() { return tubalyx::LoadCliniExamStd(db()); }
  QStringList writeSet(const tubalyx::DemoLot& lot, const QString& where) {
    QString error;
    const QStringList files = tubalyx::WriteDemoCurveSet(where, lot, &error);
    // A short list fails the test with the writer's error text, but the list is still returned.
    EXPECT_EQ(files.size(), lot.curves.size()) << error.toStdString();
    return files;
  }

  // Every curve of the lot is found by the kinetic lookup with the very numbers it was made of.
  void expectLotReadsBack(const tubalyx::DemoLot& lot) {
    const QList<tubalyx::CliniExamStdRow> rows = stored();
    tubalyx::DiagnosticList notes;
    // The diagnostics gathered in notes are not checked here.
    const tubalyx::ClinicalCurveSet set(tubalyx::ClinicalCurveRows(rows), notes);
    for (const tubalyx::DemoCurve& curve : lot.curves) {
      SCOPED_TRACE(curve.threshold);
      // A curve is looked up by item, lot and threshold.
      const tubalyx::CurveLookup found = set.find(lot.item, lot.lot, curve.threshold);
      ASSERT_TRUE(found.found());
      // Exact equality is intended: the stored text must parse back to the identical double.
      EXPECT_EQ(found.curve.a, curve.a);
      EXPECT_EQ(found.curve.b, curve.b);
      EXPECT_EQ(found.curve.c, curve.c);
      // maxConc is held as text, so it is converted before the comparison.
      EXPECT_EQ(found.curve.maxConc.toDouble(), curve.maxConc);
    }
  }

  static inline const QString kUser = QStringLiteral("TEVO");
  TempDataFolder folder;
  tubalyx::ResultsDatabase database;
  tubalyx::ScriptedPrompter prompter;
  tubalyx::ManualClock clock;
};
