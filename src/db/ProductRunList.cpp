#include "db/ProductRunList.h"

#include <algorithm>
#include <functional>

namespace tubalyx {

namespace {

bool IsCondition(const QString& value) { return !value.isEmpty() && value != kAnyValue; }

// A typed value matches as itself: its "%", "_" and "\" are not wildcards.
QString LikeLiteral(QString value) {
  value.replace("\\", "\\\\").replace("%", "\\%").replace("_", "\\_");
  return value;
}

QStringList Distinct(Database& db, const QString& column) {
  QStringList values{kAnyValue};
  Statement q = db.prepare(QString("SELECT DISTINCT %1 FROM TestHeadList ORDER BY %1").arg(quoteName(column)));
  while (q.step()) values << q.text(0);
  return values;
}

QString MonthOf(const QString& date) {
  return date.size() >= 7 && date[6] == QLatin1Char('-') ? date.left(6) : date.left(7);
}

}  // namespace

QList<TestHeadRow> ProductRuns(Database& db, const RunFilter& filter) {
  QString where = "WHERE 1=1";
  QVariantList params;
  auto add = [&](const QString& column, const QString& value, bool prefix) {
    if (!IsCondition(value)) return;
    params << LikeLiteral(value) + (prefix ? "%" : "");
    where += QString(" AND %1 LIKE ?%2 ESCAPE '\\'").arg(quoteName(column)).arg(params.size());
  };
  add("检验日期", filter.month, true);
  add("检验员", filter.operatorName, true);
  add("EndotoxinLotNo", filter.standardLot, true);
  add("LysateLotNo", filter.reagentLot, false);
  return TestHeadsWhere(db, where + " ORDER BY " + quoteName("检验日期") + " DESC, Test_ID DESC", params);
}

RunFilterChoices ProductRunFilterChoices(Database& db) {
  RunFilterChoices choices;
  QStringList months;
  Statement q = db.prepare(QString("SELECT DISTINCT %1 FROM TestHeadList").arg(quoteName("检验日期")));
  while (q.step()) {
    const QString month = MonthOf(q.text(0));
    if (!months.contains(month)) months << month;
  }
  std::sort(months.begin(), months.end(), std::greater<>());
  choices.months = QStringList{kAnyValue} + months;
  choices.operators = Distinct(db, "检验员");
  choices.reagentLots = Distinct(db, "LysateLotNo");
  choices.standardLots = Distinct(db, "EndotoxinLotNo");
  return choices;
}

bool DeleteProductRun(Database& db, qint64 testId) {
  Transaction transaction(db);
  db.run("DELETE FROM TestDataList WHERE Test_ID = ?1", {QString::number(testId)});
  const int removed = db.run("DELETE FROM TestHeadList WHERE Test_ID = ?1", {testId});
  transaction.commit();
  return removed > 0;
}

}  // namespace tubalyx
