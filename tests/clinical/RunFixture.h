#pragma once
// A clinical run on a temporary data folder with a real operation log, a tube table set up for
// both items and a way to feed it measurement cycles.
#include <QDir>
#include <functional>
#include <map>

#include "TempDataFolder.h"
#include "base/Clock.h"
#include "base/Prompter.h"
#include "clinical/ReagentLots.h"
#include "clinical/TubeTable.h"
#include "log/OperationLog.h"
#include "log/TextLog.h"

class RunFixtureBase {
 public:
  RunFixtureBase()
      : clock(QDateTime(QDate(2017, 5, 12), QTime(8, 30, 15))),
        log(folder.paths().logDatabase(), clock),
        table(prompter, hooks()) {
    tubalyx::ConfigureTextLogs(folder.paths().databaseFolder(), &clock);
    tubalyx::InstallOperationLog(&log);
    form.setWellCount(128);
    form.fields.testDate = "2017-05-12";
    form.fields.operatorName = "王";
    form.fields.instrumentNumber = "17-32-001";
  }
  // The error log must not keep reading this fixture's clock after it is gone.
  ~RunFixtureBase() {
    tubalyx::InstallOperationLog(nullptr);
    tubalyx::ConfigureTextLogs("DataBaseFiles");
  }

  tubalyx::TubeTableHooks hooks() {
    tubalyx::TubeTableHooks h;
    h.readingCount = [this](int well) { return readingCount ? readingCount(well) : 0; };
    return h;
  }

  // Writes one sample at `tube` with `tubes` wells.
  void fill(int tube, const QString& name, const QString& item, int tubes, const QString& lot = "LOT1") {
    form.fields.item = item;
    form.fields.lot = lot;
    form.fields.name = name;
    form.fields.startTube = tube;
    form.setParallel(tubes);
    if (!table.fillSingle(form)) throw std::runtime_error("fill refused");
  }

  QStringList logTexts() {
    QStringList texts;
    for (const tubalyx::LogEntry& e : log.entriesNewestFirst()) texts.prepend(e.text);
    return texts;
  }

  TempDataFolder folder;
  tubalyx::ManualClock clock;
  tubalyx::OperationLog log;
  tubalyx::ScriptedPrompter prompter;
  tubalyx::SetupForm form;
  tubalyx::TubeTable table;
  std::function<int(int)> readingCount;
};
