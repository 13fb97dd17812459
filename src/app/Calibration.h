#pragma once
// The calibration page of the curve-import window: new result factors from five control
// results and a target value per item or per instrument, checked for range and written to the
// site settings. Three modes: one instrument (a glucan and an endotoxin factor), several
// instruments not linked (three glucan factors, one per instrument) and two linked instruments
// (a main and a secondary one). A factor or identity that changes is stored only with a reason
// and its audit rows (clinical/SiteSettingsChange.h); the user who calibrates is named in them.
#include <QString>
#include <array>

#include "base/Clock.h"

namespace tubalyx {

class Database;
class DataPaths;
class Prompter;
struct SiteSettings;

enum class CalibrationMode { Single, MultiInstrument, LinkedPair };

// The boxes of one row as the user sees them.
struct CalibrationRow {
  std::array<QString, 5> controls;  // "质控1" .. "质控5"
  QString target;                   // "靶值"
  QString factor;
  QString instrument;
  bool instrumentReadOnly = false;
};

struct CalibrationPage {
  static constexpr int kInstrumentRows = 3;  // glucan / instrument 1, instruments 2 and 3
  static constexpr int kEndotoxinRow = 3;
  std::array<CalibrationRow, 4> rows;
  QString identity;  // "仪器编号": site settings line 4
  QString copy;      // hidden copy of the glucan factor, edited by the service edit
};

class Calibration {
 public:
  Calibration(SiteSettings& settings, const DataPaths& paths, Prompter& prompter, Database& db, QString user,
              const Clock& clock = SystemClock::instance());

  // Every activation of the window: factor boxes from lines 2 and 3, copy box, identity box.
  void fillOnOpen(CalibrationPage& page) const;
  // A mode box was checked: factor boxes from lines 6 to 8, instrument boxes by the mode.
  void fillForMode(CalibrationPage& page, CalibrationMode mode) const;

  // "确定". After the confirming question the program ends (true), whether or not the factors
  // were in range and written. A control or target that is not a number, or a reason asked for
  // new factors and not given, stops the calibration before anything changes (false).
  bool calibrate(CalibrationPage& page, CalibrationMode mode);

  // "修改BG": the copy box becomes the glucan factor and the identity box the identity string
  // (with a reason when either changes).
  bool serviceEdit(const QString& copyText, const QString& identityText);

 private:
  bool writeLines(const SiteSettings& changed);

  SiteSettings& settings_;
  QString settingsPath_;
  QString reasonsPath_;
  Prompter& prompter_;
  Database& db_;
  QString user_;
  const Clock& clock_;
};

// Factor part of a factor line ("factor@instrument text") as a number, 1 when missing.
double FactorOfLine(const QString& line);
// Instrument part of a factor line (after "@"), empty when there is none.
QString InstrumentOfLine(const QString& line);

}  // namespace tubalyx
