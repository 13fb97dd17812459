#pragma once
// What every change of a product run's stored results needs beside the change itself: the
// results database it is written to, the user it is asked of and who makes it, the
// laboratory's common reasons and the time it is made.
#include <QString>

#include "base/Clock.h"
#include "db/AuditTrail.h"

namespace tubalyx {

class ChangeReasons;
class Database;
class Prompter;

// Told when a change, or its audit rows, cannot be written: nothing of it is made.
inline const QString kAuditWriteFailedMessage = QStringLiteral("修改未能连同审计追踪写入数据库，本次操作未执行：");

struct ProductChangeContext {
  Database& db;
  Prompter& prompter;
  ChangeReasons& reasons;
  const Clock& clock;
  QString user;  // the logged-in user

  AuditActor actor(const QString& reason = {}) const { return AuditActor{user, reason, clock.now()}; }
};

}  // namespace tubalyx
