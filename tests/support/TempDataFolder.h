#pragma once
// A fresh data folder per test, laid out like the program's own (DataBaseFiles beneath it).
#include <QDir>
#include <QTemporaryDir>

#include "base/DataPaths.h"

class TempDataFolder {
 public:
  TempDataFolder() : paths_(dir_.path()) { QDir(dir_.path()).mkpath("DataBaseFiles"); }
  const tubalyx::DataPaths& paths() const { return paths_; }
  QString root() const { return dir_.path(); }
  QString file(const QString& relative) const { return dir_.path() + "/" + relative; }

 private:
  QTemporaryDir dir_;
  tubalyx::DataPaths paths_;
};
