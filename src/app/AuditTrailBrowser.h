#pragma once
// What the audit-trail window shows, without the window: the filter the user chose (a range of
// local dates, a user, an action, part of a record key), the rows it picked, newest first, and
// the same rows as printed pages and as spreadsheet cells. Reading only: the trail is never
// changed from here.
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

#include "db/AuditQuery.h"
#include "report/PageSource.h"

namespace tubalyx {

class Clock;
class Database;

struct AuditTrailChoice {
  QDate from;          // local dates, both days included
  QDate to;
  QString user;        // empty: every user
  QString action;      // empty: every action
  QString recordText;  // part of the record key; empty: every record
};

class AuditTrailBrowser {
 public:
  // At most this many rows are shown; a wider filter says so and shows the newest.
  static constexpr int kShownRows = 10000;

  AuditTrailBrowser(Database& db, const Clock& clock);

  // The last month up to today.
  AuditTrailChoice defaultChoice() const;
  // The users found in the trail and the actions it knows, for the pickers.
  QStringList users();
  static QStringList actions();

  // Runs the filter; false (rows emptied, problem() says why) when the dates are the wrong way
  // round or the trail cannot be read.
  bool query(const AuditTrailChoice& choice);

  const std::vector<AuditRecord>& rows() const { return rows_; }
  // More rows matched than are shown.
  bool truncated() const { return truncated_; }
  const QString& problem() const { return problem_; }
  // "共 12 行", or that only the newest kShownRows are shown.
  QString summary() const;
  // The filter in words, as the printed head and the window say it.
  QString filterText() const;

  // Captions and the shown rows, times in local time: the spreadsheet export.
  QList<QStringList> cells() const;
  // The shown rows on landscape pages, the filter and the print time (the clock's now) in the head.
  PageSource pages() const;

 private:
  Database& db_;
  const Clock& clock_;
  AuditTrailChoice choice_;
  std::vector<AuditRecord> rows_;
  bool truncated_ = false;
  QString problem_;
};

}  // namespace tubalyx
