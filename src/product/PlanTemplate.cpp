/*
 * Converts a tube plan to and from template text lines, where each row is its four cells each
 * followed by '#'. It checks loaded bytes before they touch the plan, and runs the save and load
 * dialogs through the prompter. Saving skips rows whose line has only separators. Loading reads
 * the file with a size cap and refuses it whole if TemplateProblem finds anything, then writes the
 * lines into rows 1 onward with ApplyTemplate. LoadTemplate returns the lines applied plus one, so
 * 0 stays free to mean nothing was loaded.
 */
#include "product/PlanTemplate.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

#include "base/CappedRead.h"
#include "base/NarrowText.h"
#include "base/Prompter.h"

namespace tubalyx {

namespace {
// This is the line TemplateLine gives for a row with all four cells empty, which TemplateLines
// leaves out.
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
    // A gap between filled rows is dropped rather than kept as an empty line, so later rows move
    // up on reload: with rows 1 and 3 filled, they come back as rows 1 and 2.
    if (line != kEmptyLine) lines << line;
  }
  return lines;
}

// Walks the '#' positions left to right. For "a#b#", cells 0 and 1 take "a" and "b", the loop
// stops at the missing third '#', and cells 2 and 3 stay empty. Text after the last '#' found is
// never read.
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
  // Capped at kPlanRows, so extra lines are ignored and rows beyond the number of lines keep their
  // contents; plan rows are 1-based, hence i + 1.
  const int used = int(std::min<qsizetype>(lines.size(), kPlanRows));
  for (int i = 0; i < used; ++i) plan.setRow(i + 1, ParseTemplateLine(lines[i]));
  return used;
}

QString TemplateProblem(const QByteArray& content) {
  // Checked on the raw bytes before any decoding, so a file with non-text bytes is refused before
  // decode sees it.
  if (!NarrowText::isNarrowText(content)) return QStringLiteral("含有不是文字的字节");
  const QList<QByteArray> raw = NarrowText::splitRawLines(content);
  if (raw.isEmpty()) return QStringLiteral("没有任何试管行");
  for (qsizetype i = 0; i < raw.size(); ++i) {
    const QString line = NarrowText::decode(raw[i]);
    const QString where = QStringLiteral("第%1行").arg(i + 1);
    for (QChar c : line)
      if (c.category() == QChar::Other_Control) return where + QStringLiteral("含有控制字符");
    // An empty line passes without '#': ParseTemplateLine turns it into a row of four empty cells.
    if (!line.isEmpty() && !line.contains(QLatin1Char('#')))
      return where + QStringLiteral("不是“名称#批号#稀释倍数#浓度#”的形式");
    const QStringList cells = line.split(QLatin1Char('#'));
    // Only the first four cells are length-checked because ParseTemplateLine keeps only those;
    // text after the fourth '#' may be of any length.
    for (qsizetype c = 0; c < std::min<qsizetype>(cells.size(), 4); ++c)
      if (cells[c].size() > kPlanCellLength)
        return where + QStringLiteral("第%1格超过%2个字符").arg(c + 1).arg(kPlanCellLength);
  }
  return QString();
}

QString NotATemplateMessage(const QString& path, const QString& reason) {
  return QStringLiteral("文件 %1 不是试管模板：%2").arg(QDir::toNativeSeparators(path), reason);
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
  // A name typed without an extension gets ".tmp"; any other extension the user gives is kept.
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
  QByteArray content;
  QString unreadable;
  // Missing returns 0 with no message from here; Refused shows the reason ReadDataFile filled in.
  switch (ReadDataFile(path, kSmallFileCap, &content, &unreadable)) {
    case FileRead::Missing:
      return 0;
    case FileRead::Refused:
      prompter.error(unreadable);
      return 0;
    case FileRead::Read:
      break;
  }
  // The whole content is validated before any row changes, so a refused file leaves the plan as it
  // was.
  const QString problem = TemplateProblem(content);
  if (!problem.isEmpty()) {
    prompter.error(NotATemplateMessage(path, problem));
    return 0;
  }
  QStringList lines;
  for (const QByteArray& line : NarrowText::splitRawLines(content)) lines << NarrowText::decode(line);
  // Returns the next start tube: 3 lines applied give 4.
  return ApplyTemplate(plan, lines) + 1;
}

}  // namespace tubalyx
