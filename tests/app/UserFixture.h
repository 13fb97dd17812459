#pragma once
// A fresh results database (with its default administrator "TEVO", password hashed as in every
// newly created file), a clock that moves only when told, and the operation-log entries written.
#include <gtest/gtest.h>

#include "TempDataFolder.h"
#include "app/UserAccounts.h"
#include "db/ResultsDatabase.h"
#include "db/UserTable.h"

class UserFixture : public ::testing::Test {
 protected:
  struct Logged {
    QString op, text;
  };

  tubalyx::Database& db() { return results.db(); }
  tubalyx::UserRow row(int index) { return tubalyx::LoadUsers(db()).value(index); }
  QStringList logTexts() const {
    QStringList texts;
    for (const Logged& entry : logged) texts << entry.text;
    return texts;
  }

  TempDataFolder folder;
  tubalyx::ResultsDatabase results{folder.paths()};
  const bool started = (results.start(), true);  // before anything below reads the users
  tubalyx::ManualClock clock{QDateTime(QDate(2026, 3, 2), QTime(22, 15, 0))};
  QList<Logged> logged;
  tubalyx::UserAccounts accounts{db(), clock, [this](const QString& op, const QString& text) {
                                   logged.push_back({op, text});
                                 }};
};
