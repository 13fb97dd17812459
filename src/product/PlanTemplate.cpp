#include "product/PlanTemplate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "base/NarrowText.h"
#include "base/Prompter.h"

namespace tubalyx {

namespace {
const QString kEmptyLine = QStringLiteral("####");
}

QString TemplateLine(const TubeRow& row) {
  const QChar hash = QLatin1Char('#');
  return row.name + hash + row.lot + hash + row.dilution + hash + row.concentration + hash;
}

QStringList TemplateLines(const TubePlan& plan) {
  QStringList lines;
  for (const TubeRow& row : plan.rows()) {
    const QString line = TemplateLine(row);
    if (line != kEmptyLine) lines << line;
  }
  return lines;
}

TubeRow ParseTemplateLine(const QString& line) {
  QString cells[4];
  qsizetype from = 0;
  for (QString& cell : cells) {
    const qsizetype hash = line.indexOf(QLatin1Char('#'), from);
    if (hash < 0) break;
    cell = line.mid(from, hash - from);
    from = hash + 1;
  }
  return {cells[0], cells[1], cells[2], cells[3]};
}

int ApplyTemplate(TubePlan& plan, const QStringList& lines) {
  const int used = int(std::min<qsizetype>(lines.size(), kPlanRows));
  for (int i = 0; i < used; ++i) plan.setRow(i + 1, ParseTemplateLine(lines[i]));
  return used;
}

QString ProposedTemplateName(const QDate& today) {
  return QStringLiteral("模板") + today.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".tmp");
}

bool SaveTemplate(const TubePlan& plan, Prompter& prompter, const QString& folder, const QDate& today) {
  if (plan.namedRows() == 0) {
    prompter.error(kEmptyTemplateMessage);
    return false;
  }
  QString path = prompter.saveFile(QStringLiteral("保存模板"), QDir(folder).filePath(ProposedTemplateName(today)),
                                   kTemplateFilter);
  if (path.isEmpty()) {
    prompter.error(kSaveCancelledMessage);
    return false;
  }
  if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".tmp");
  QString reason;
  if (!NarrowText::writeLines(path, TemplateLines(plan), &reason)) {
    prompter.error(path + QStringLiteral(": ") + reason);
    return false;
  }
  return true;
}

int LoadTemplate(TubePlan& plan, Prompter& prompter, const QString& folder) {
  const QString path = prompter.openFile(QStringLiteral("调用模板"), folder, kTemplateFilter);
  if (path.isEmpty()) {
    prompter.error(kLoadCancelledMessage);
    return 0;
  }
  if (!QFileInfo::exists(path)) return 0;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    prompter.error(path + QStringLiteral(": ") + file.errorString());
    return 0;
  }
  file.close();
  const QStringList lines = NarrowText::readLines(path);
  return ApplyTemplate(plan, lines) + 1;
}

}  // namespace tubalyx
