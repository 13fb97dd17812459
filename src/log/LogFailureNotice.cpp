/*
 * Keeps process-wide state of one listener and a told flag. ReportLogWriteFailure passes a message
 * to the listener at most once, until ResetLogFailureNotice clears the flag.
 */
#include "log/LogFailureNotice.h"

#include <QDir>

namespace tubalyx {

namespace {

struct Notice {
  std::function<void(const QString&)> listener;
  bool told = false;
};

Notice& notice() {
  static Notice instance;
  return instance;
}

}  // namespace

void SetLogFailureListener(std::function<void(const QString&)> listener) { notice().listener = std::move(listener); }

void ReportLogWriteFailure(const QString& file, const QString& reason) {
  Notice& n = notice();
  if (n.told) return;
  // The flag is set before the listener is checked, so a failure with no listener set still uses
  // up the single notice.
  n.told = true;
  if (!n.listener) return;
  n.listener(QStringLiteral("日志无法写入：%1（%2）。\n本次运行中的操作记录或错误记录将会丢失，请检查磁盘空间和文件权限。")
                 .arg(QDir::toNativeSeparators(file), reason));
}

void ResetLogFailureNotice() { notice().told = false; }

}  // namespace tubalyx
