#pragma once
// Tube-plan templates (".tmp"): one line per filled plan row in row order, the four cells
// each followed by "#", in the narrow code page with CR LF; no header. Empty rows are not
// stored, so a plan with gaps comes back compacted.
#include <QDate>
#include <QString>
#include <QStringList>

#include "product/TubePlan.h"

namespace tubalyx {

class Prompter;

inline const QString kEmptyTemplateMessage = QStringLiteral("没有数据作模板！");
inline const QString kSaveCancelledMessage = QStringLiteral("取消存储！");
inline const QString kLoadCancelledMessage = QStringLiteral("取消模板调用！");
inline const QString kTemplateFilter = QStringLiteral("模板文件 (*.tmp)");

// "name#lot#dilution#concentration#".
QString TemplateLine(const TubeRow& row);
QStringList TemplateLines(const TubePlan& plan);
// The cells before the first to fourth "#"; what follows the fourth is ignored, a missing
// field is an empty cell.
TubeRow ParseTemplateLine(const QString& line);
// Line i fills row i (at most 128 lines); later rows keep their contents. Returns the lines used.
int ApplyTemplate(TubePlan& plan, const QStringList& lines);

// Empty when the bytes are a tube-plan template; else why they are not: bytes that are no text
// of the code page, a control character, a non-empty line without "#", a cell longer than the
// plan holds, or no line at all. Such a file is refused whole rather than cut to fit, so the
// plan never takes part of something that was not a plan.
QString TemplateProblem(const QByteArray& content);
// "文件 <path> 不是试管模板：<reason>"
QString NotATemplateMessage(const QString& path, const QString& reason);

// "模板2017-05-03.tmp"
QString ProposedTemplateName(const QDate& today);

// The "保存模板" and "调用模板" buttons after their log entries: dialogs and messages through the
// prompter. Saving returns true when the file was written; loading returns the new start tube
// (lines read + 1), or 0 when nothing was loaded (cancelled, missing, unreadable, or not a
// template: the plan is then unchanged).
bool SaveTemplate(const TubePlan& plan, Prompter& prompter, const QString& folder, const QDate& today);
int LoadTemplate(TubePlan& plan, Prompter& prompter, const QString& folder);

}  // namespace tubalyx
