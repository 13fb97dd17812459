#pragma once
// What a clinical acquisition window needs to run against the simulated reader: the simulator
// on COM1, a fresh data folder with its results database and operation log, the run state of a
// logged-in user and the serial link. Window and end-to-end tests build on it.
#include "../instrument/SimulatedInstrument.h"
#include "BoxLeftOpenPrompter.h"
#include "TempDataFolder.h"
#include "app/SiteSettings.h"
#include "base/RunState.h"
#include "base/TimeScale.h"
#include "db/ResultsDatabase.h"
#include "instrument/SerialLink.h"
#include "log/OperationLog.h"
#include "log/TextLog.h"

class ClinicalWindowSetup {
 protected:
  ClinicalWindowSetup(const QString& scenario, double timeScale, const QString& serialNumber)
      : sim(scenario, timeScale), database(folder.paths()), log(folder.paths().logDatabase()), serial(state) {
    tubalyx::setTimeScaleForTesting(timeScale);
    qputenv("TUBALYX_COM1", sim.device().toLocal8Bit());
    tubalyx::ConfigureTextLogs(folder.paths().databaseFolder());
    tubalyx::InstallOperationLog(&log);
    folder.paths().createFolders();
    database.start();
    state.loginUser = "王";
    state.instrumentPort = 1;
    state.instrumentSerial = serialNumber;
  }
  ~ClinicalWindowSetup() {
    tubalyx::InstallOperationLog(nullptr);
    tubalyx::setTimeScaleForTesting(1);
  }

  QStringList logTexts() {
    QStringList texts;
    for (const tubalyx::LogEntry& e : log.entriesNewestFirst()) texts.prepend(e.text);
    return texts;
  }

  SimulatedInstrument sim;
  TempDataFolder folder;
  tubalyx::ResultsDatabase database;
  tubalyx::OperationLog log;
  tubalyx::RunState state;
  tubalyx::SiteSettings settings;
  BoxLeftOpenPrompter prompter;
  tubalyx::SerialLink serial;
};
