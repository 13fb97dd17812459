#pragma once
// The laboratory's common reasons for changing or deleting a stored result ("录入错误", "复检",
// ...), offered in the reason box so the same reason reads the same in the audit trail. The
// list lives in the data folder (UTF-8, one reason per line) and users add and remove entries
// from the box itself; a missing file gives the starting list.
#include <QString>
#include <QStringList>

namespace tubalyx {

class ChangeReasons {
 public:
  explicit ChangeReasons(QString file);

  QStringList list() const;
  // Adds a reason (trimmed, once); false when it is empty, present already or cannot be saved.
  bool add(const QString& reason);
  // Removes a reason; false when it was not in the list or the list cannot be saved.
  bool remove(const QString& reason);

  static QStringList startingList();

 private:
  bool save(const QStringList& reasons) const;

  QString file_;
};

// A reason the trail accepts: not empty once trimmed. The reason box refuses the others.
bool IsUsableReason(const QString& reason);

}  // namespace tubalyx
