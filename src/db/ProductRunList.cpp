/*
 * Lists, filters and deletes product runs kept in TestHeadList, with their tubes in TestDataList.
 * ProductRuns turns the filter's chosen values into bound LIKE conditions. ProductRunFilterChoices
 * offers the values those filters can take, with each list headed by kAnyValue. DeleteProductRun
 * reads a run and its tubes and deletes them. It then writes one audit row for the head and one
 * per tube, keyed through RunIdentityOf, all in a single transaction.
 */
#include "db/ProductRunList.h"

#include <algorithm>
#include <functional>

#include "db/AuditActions.h"
#include "db/TestDataListTable.h"

namespace tubalyx {

namespace {

bool IsCondition(const QString& value) { return !value.isEmpty() && value != kAnyValue; }

// A typed value matches as itself: its "%", "_" and "\" are not wildcards.
QString LikeLiteral(QString value) {
  // Backslashes are doubled first so that the escapes added for "%" and "_" are not escaped again:
  // "A_1%" becomes "A\_1\%".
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
  // A single-digit month such as "2017-5-03" has its dash at index 6 and gives "2017-5". Any other
  // date gives its first seven characters, such as "2017-05".
  return date.size() >= 7 && date[6] == QLatin1Char('-') ? date.left(6) : date.left(7);
}

// These names pair by index with the row's head and tube fields, so their order must follow the
// order of those fields.
const QStringList kHeadColumns = {"检验日期",      "检验员",   "LysateLotNo",   "LysateSens",         "EndotoxinLotNo",
                                  "BETWaterLotNo", "RoomTemp", "IncubatorTemp", "CollectionInterval", "Wavelength"};
const QStringList kTubeColumns = {"TubeNo", "TubeName", "SampleLotNo", "DiluentFlod", "Endotoxin", "NoName", "Number_1"};

QString HeadValues(const TestHeadRow& row) {
  QList<std::pair<QString, QString>> values;
  for (int i = 0; i < kHeadColumns.size(); ++i) values.append({kHeadColumns[i], row.head[size_t(i)]});
  values.append({"DataFilePath", row.dataFilePath});
  return AuditValuesText(values);
}

// An older release's tube row keeps its readings in the row itself until the run is first
// opened: they go into the trail with it, so deleting the run loses none of them.
QString TubeValues(const TestDataRow& row) {
  QList<std::pair<QString, QString>> values;
  for (int i = 0; i < kTubeColumns.size(); ++i) values.append({kTubeColumns[i], row.fields[size_t(i)]});
  values.append({"DataString", row.dataString.trimmed()});
  return AuditValuesText(values);
}

}  // namespace

ProductRunIdentity RunIdentityOf(const TestHeadRow& row) {
  const QString date = row.head[0];
  if (!row.dataFilePath.isEmpty()) return {row.dataFilePath, date};
  // Without a stored path, the path is rebuilt from the date: "2017-05-03_09:41:07" gives
  // "\Instr\201705\2017-05-03_094107.dat".
  const QString month = date.mid(0, 4) + date.mid(5, 2);
  return {"\\Instr\\" + month + "\\" + QString(date).remove(QLatin1Char(':')) + ".dat", date};
}

QList<TestHeadRow> ProductRuns(Database& db, const RunFilter& filter) {
  QString where = "WHERE 1=1";
  QVariantList params;
  auto add = [&](const QString& column, const QString& value, bool prefix) {
    if (!IsCondition(value)) return;
    // The parameter number is taken after appending, so conditions are numbered ?1, ?2 and so on
    // in the order they are added. The prefix "%" is added after escaping, so it is the only
    // wildcard.
    params << LikeLiteral(value) + (prefix ? "%" : "");
    where += QString(" AND %1 LIKE ?%2 ESCAPE '\\'").arg(quoteName(column)).arg(params.size());
  };
  add("检验日期", filter.month, true);
  add("检验员", filter.operatorName, true);
  add("EndotoxinLotNo", filter.standardLot, true);
  // The reagent lot gets no trailing "%", so it must match whole.
  add("LysateLotNo", filter.reagentLot, false);
  return TestHeadsWhere(db, where + " ORDER BY " + quoteName("检验日期") + " DESC, Test_ID DESC", params);
}

RunFilterChoices ProductRunFilterChoices(Database& db) {
  RunFilterChoices choices;
  QStringList months;
  Statement q = db.prepare(QString("SELECT DISTINCT %1 FROM TestHeadList").arg(quoteName("检验日期")));
  while (q.step()) {
    const QString month = MonthOf(q.text(0));
    // Several dates fall into one month, so months are deduplicated here and then sorted as text,
    // newest first.
    if (!months.contains(month)) months << month;
  }
  std::sort(months.begin(), months.end(), std::greater<>());
  choices.months = QStringList{kAnyValue} + months;
  choices.operators = Distinct(db, "检验员");
  choices.reagentLots = Distinct(db, "LysateLotNo");
  choices.standardLots = Distinct(db, "EndotoxinLotNo");
  return choices;
}

bool DeleteProductRun(Database& db, qint64 testId, const AuditActor& actor) {
  Transaction transaction(db);
  const std::optional<TestHeadRow> head = FindTestHead(db, testId);
  if (!head) return false;
  // The head and tubes are read before the deletes so that the audit rows can carry what they
  // held.
  const QList<TestDataRow> tubes = TestDataRows(db, testId);
  db.run("DELETE FROM TestDataList WHERE Test_ID = ?1", {QString::number(testId)});
  db.run("DELETE FROM TestHeadList WHERE Test_ID = ?1", {testId});
  const ProductRunIdentity run = RunIdentityOf(*head);
  std::vector<AuditEntry> audit{
      AuditRow(actor, audit::kDeleteRun, QStringLiteral("TestHeadList"), ProductAuditKey(run), {}, HeadValues(*head))};
  for (const TestDataRow& tube : tubes)
    audit.push_back(AuditRow(actor, audit::kDeleteRun, QStringLiteral("TestDataList"),
                             ProductAuditKey(run, TubeAuditItem(tube.fields[0], tube.fields[1])), {}, TubeValues(tube)));
  AppendAuditRows(db, audit);
  transaction.commit();
  return true;
}

}  // namespace tubalyx
