#pragma once
// The selections of the clinical report and quality-control windows over CliniExamList. Every
// value a user chose or typed is bound; prefix matches are range comparisons (so they use the
// report indexes and a "%" or "_" in the text is only itself), contains matches escape the
// LIKE wildcards.
#include <QList>
#include <QString>
#include <QStringList>

#include "db/CliniExamListTable.h"
#include "db/Sqlite.h"

namespace tubalyx {

// The report window's filter boxes; an empty text means "no limit".
struct ReportFilter {
  QString testTime;  // 送检日期 begins with it
  QString examiner;  // 检验员 begins with it
  QString item;      // 检测项目 begins with it
  QString lot;       // 试剂批号 equals it
};

enum class ReportOrder { NewestFirst, OldestFirst, Stored };

// Rows carry every column plus 标本编号 (the 样品批号 under the name the report shows).
QList<CliniExamListRow> SelectReportRows(Database& db, const ReportFilter& filter, ReportOrder order);
// Rows whose 姓名 contains `namePart` as typed (quotes, "%" and "_" included), in stored order.
QList<CliniExamListRow> SelectRowsByName(Database& db, const QString& namePart);
qint64 CountCliniExamList(Database& db);

// Every distinct non-empty trimmed 送检日期, newest first.
QStringList DistinctTestTimes(Database& db);
// Every distinct non-empty value of 检验员 or 检测项目 (other columns are refused).
QStringList DistinctReportValues(Database& db, const QString& column);

// Quality control (rows of samples to be measured again are left out, having no value):
// rows of an item (检测项目 contains it), newest 送检日期 first.
QList<CliniExamListRow> SelectItemRows(Database& db, const QString& item);
// Rows of an item whose 送检日期 begins with `datePrefix` (callers narrow to the exact month).
QList<CliniExamListRow> SelectItemRowsFrom(Database& db, const QString& item, const QString& datePrefix);
// Positive quality-control rows (姓名 contains "质控阳性") of one item, lot and date prefix, in Clini_ID order.
QList<CliniExamListRow> SelectQualityControlRows(Database& db, const QString& item, const QString& datePrefix,
                                                 const QString& lot);

// The indexes the report and quality-control selections need; true when one was missing and made.
bool CreateReportIndexes(Database& db);

// Escapes "\", "%" and "_" for a LIKE ... ESCAPE '\' pattern.
QString EscapeLike(const QString& text);

}  // namespace tubalyx
