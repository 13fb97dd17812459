// tubalyx-audit verify [DATAFOLDER]
// Checks the hash chains of the results database's audit trail and of the operation log, each
// against the head the other file recorded, with both files opened read-only. Exit status: 0
// when both chains and their cross-references hold, 1 when one breaks (the first broken row of
// each is named), 2 when the files cannot be opened or the command is wrong.
#include <QCoreApplication>
#include <QTextStream>

#include "app/ChainLinks.h"
#include "base/DataPaths.h"

using namespace tubalyx;

namespace {

const QString kUsage = QStringLiteral(
    "usage: tubalyx-audit verify [DATAFOLDER]\n"
    "  checks the audit trail and the operation log of DATAFOLDER (default: $TUBALYX_HOME or\n"
    "  ~/.local/share/Tubalyx); exit 0 when both hold, 1 when one is broken, 2 on other errors");

int Verify(const QString& folder) {
  QTextStream out(stdout);
  const DataPaths paths(folder);
  const FolderChainCheck check = CheckDataFolderChains(paths);
  if (!check.openError.isEmpty()) {
    QTextStream(stderr) << "tubalyx-audit: " << check.openError << "\n";
    return 2;
  }
  out << "数据文件夹: " << paths.root() << "\n";
  out << "审计追踪: " << check.auditRows << " 行已核对\n";
  out << "操作日志: " << check.logRows << " 行已核对\n";
  for (const QString& line : check.broken) out << "不完整: " << line << "\n";
  out << (check.ok() ? "结论: 两条链及相互记录的链头均完整\n" : "结论: 完整性检查未通过\n");
  return check.ok() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments().mid(1);
  if (args.value(0) == "--version") {
    QTextStream(stdout) << "tubalyx-audit " TUBALYX_VERSION_TEXT "\n";
    return 0;
  }
  if (args.value(0) == "--help" || args.value(0) == "-h") {
    QTextStream(stdout) << kUsage << "\n";
    return 0;
  }
  if (args.value(0) != "verify" || args.size() > 2) {
    QTextStream(stderr) << kUsage << "\n";
    return 2;
  }
  return Verify(args.size() == 2 ? args[1] : DataPaths::defaultRoot());
}
