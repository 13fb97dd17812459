#include "product/CurveFileStore.h"

#include <QDir>
#include <QFileInfo>

#include "base/Prompter.h"

namespace tubalyx {

bool StoreCurveFile(Prompter& prompter, const QString& standardFolder, const QString& reagentLot,
                    const QString& standardLot, const CurveFileHead& head,
                    const StandardCurve& curve, const std::vector<StandardPointText>& points) {
  const QString proposed =
      QDir(standardFolder).filePath(CurveFileName(reagentLot, standardLot, curve.kind));
  const QString path =
      prompter.saveFile(QStringLiteral("存储标准曲线"), proposed, QStringLiteral("*.std"));
  if (path.isEmpty()) {
    prompter.information(QStringLiteral("取消标准曲线存储！"));
    return false;
  }
  if (QFileInfo::exists(path) && !prompter.question(QStringLiteral("同名文件已存在，是否复盖？"))) {
    prompter.information(QStringLiteral("不用复盖"));
    return false;
  }
  QString error;
  if (!WriteCurveFile(path, head, curve, points, &error)) {
    prompter.error(error);
    return false;
  }
  return true;
}

}  // namespace tubalyx
