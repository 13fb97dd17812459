#include "db/LogHeadTable.h"

namespace tubalyx {

bool CreateLogHeadTable(Database& db) {
  if (db.hasTable("LogHead")) return false;
  db.exec("CREATE TABLE LogHead (Id INTEGER PRIMARY KEY CHECK (Id = 1), Sequence INTEGER NOT NULL, Hash TEXT NOT NULL)");
  return true;
}

void RecordLogHead(Database& db, const ChainHead& head) {
  // One row, replaced: an update, or the first insert (the same on every engine).
  if (db.run("UPDATE LogHead SET Sequence = ?1, Hash = ?2 WHERE Id = 1", {head.sequence, head.hash}) == 0)
    db.run("INSERT INTO LogHead (Id, Sequence, Hash) VALUES (1, ?1, ?2)", {head.sequence, head.hash});
}

std::optional<ChainHead> RecordedLogHead(Database& db) {
  Statement q = db.prepare("SELECT Sequence, Hash FROM LogHead WHERE Id = 1");
  if (!q.step()) return std::nullopt;
  return ChainHead{q.int64(0), q.text(1)};
}

}  // namespace tubalyx
