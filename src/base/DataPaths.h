#pragma once
// Where the program keeps everything it writes. The tree below the data folder is the
// established one (DataBaseFiles/, DataBaseFiles/Clini, Std/, ...), so files moved from an
// older installation are found where they always were.
#include <QString>

namespace tubalyx {

class DataPaths {
 public:
  explicit DataPaths(QString root);

  // TUBALYX_HOME when set, else ~/.local/share/Tubalyx.
  static QString defaultRoot();

  const QString& root() const { return root_; }
  QString databaseFolder() const;   // DataBaseFiles
  QString resultsDatabase() const;  // DataBaseFiles/Tubalyx_3.mdb
  QString exitCopy() const;         // DataBaseFiles/temp.dat
  QString logDatabase() const;      // DataBaseFiles/CULog.db
  QString errorLog() const;         // DataBaseFiles/error.txt
  QString rawReplyLog() const;      // DataBaseFiles/Temp_C.txt
  QString settingsFile() const;     // DataBaseFiles/HospitalName.txt
  QString printScaleFile() const;   // DataBaseFiles/PrtScale.txt
  QString changeReasonsFile() const;  // DataBaseFiles/ChangeReasons.txt
  QString clinicalDataFolder() const;  // DataBaseFiles/Clini
  QString productDataFolder() const;   // DataBaseFiles/Instr
  QString curveDropFolder() const;     // DataBaseFiles/Clinistd
  QString standardFolder() const;      // Std
  QString inDatabaseFolder(const QString& name) const;

  // A path stored in the database or a file in its backslash form ("\Instr\201705\x.dat",
  // relative to DataBaseFiles) as a path that can be opened here.
  QString fromStoredPath(const QString& stored) const;
  // The inverse: a file below DataBaseFiles in its stored backslash form.
  QString toStoredPath(const QString& path) const;

  // Creates the folders the program fills (DataBaseFiles and those below it, Std).
  bool createFolders() const;

 private:
  QString root_;
};

}  // namespace tubalyx

namespace tubalyx {

// The name a raw-data file is written under after a failed write: "x.dat" -> "x@3.dat"; a
// name that already has an "@" keeps the text up to it ("x@1.dat" -> "x@2.dat").
QString RetryDataFileName(const QString& path, int counter);

}  // namespace tubalyx
