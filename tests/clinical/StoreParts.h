#pragma once
// A fresh data folder with a results database, and the evaluation and sample store of a run
// that began on 2017-05-12 at 08:30:15 (no curves stored), stored by TEVO at the clock's time.
#include "TempDataFolder.h"
#include "base/Clock.h"
#include "base/Prompter.h"
#include "base/SiteSettings.h"
#include "clinical/Evaluation.h"
#include "clinical/SampleStore.h"
#include "db/ResultsDatabase.h"
#include "kinetics/ClinicalConcentration.h"
#include "kinetics/Diagnostics.h"
#include "log/TextLog.h"

struct StoreParts {
  StoreParts()
      : database(folder.paths()),
        concentration(curves, settings, notes),
        evaluation(concentration, "17-32-001"),
        store((database.start(), database.db()), folder.paths(), evaluation, prompter, "TEVO", clock) {
    tubalyx::ConfigureTextLogs(folder.paths().databaseFolder());
    store.beginRun("2017-05-12", "08:30:15");
  }

  QString monthFile() const { return folder.file("DataBaseFiles/Clini/201705/2017-05-12_083015.dat"); }

  TempDataFolder folder;
  tubalyx::ResultsDatabase database;
  tubalyx::DiagnosticList notes;
  tubalyx::SiteSettings settings;
  tubalyx::ClinicalCurveSet curves;
  tubalyx::ClinicalConcentration concentration;
  tubalyx::Evaluation evaluation;
  tubalyx::ScriptedPrompter prompter;
  tubalyx::ManualClock clock{QDateTime(QDate(2017, 5, 12), QTime(9, 45, 15))};
  tubalyx::SampleStore store;
};
