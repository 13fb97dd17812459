#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include "FileSizeLimit.h"
#include "QtPrinters.h"
#include "StoreParts.h"
#include "base/Clock.h"
#include "clinical/ClinicalAudit.h"
#include "clinical/ReagentLots.h"
#include "clinical/UnstoredRecords.h"
#include "db/AuditQuery.h"
#include "db/MissingReadings.h"

using namespace tubalyx;

namespace {

class SampleStoreTest : public ::testing::Test, protected StoreParts {
 protected:
  static RunSample Sample(const QString& name, int tube) {
    RunSample s;
    s.firstRow = tube;
    s.record = {QString::number(tube), name, "男", "20", "B1", "内科", "Z1", "3", "S7", "10", kEndotoxinItem, "",
                "2017-05-12", "血浆", "李医生", "2019-04", "LPS1705", "王", "2", "17-32-001", "张", "2017-05-12 08:00:00",
                "", ""};
    std::vector<std::int32_t> values;
    for (int i = 1; i <= 450; ++i) values.push_back(1000 - i);
    values.push_back(37);  // the well's offset token
    s.tubes[0] = Readings::fromValues(values);
    values.resize(300);
    s.tubes[1] = Readings::fromValues(values);
    s.tubeCount = 2;
    return s;
  }

};

TEST_F(SampleStoreTest, SampleIsAppendedAndCommittedAtOnce) {
  const RunSample sample = Sample("张三", 5);
  EXPECT_EQ(store.store(sample).measured, "<0.025 EU/mL");  // no curve stored for the lot
  EXPECT_TRUE(prompter.asked().isEmpty());

  const QStringList lines = RawDataFile::readLines(monthFile());
  ASSERT_EQ(lines.size(), 24);
  EXPECT_EQ(lines[0], "张三");
  EXPECT_EQ(lines[11], "2017-05-12_08:30:15");
  EXPECT_EQ(lines[14], "5");
  EXPECT_EQ(lines[19], "<0.025 EU/mL");
  EXPECT_TRUE(lines[21].endsWith("550 37"));
  EXPECT_EQ(Readings::parse(lines[21]).values(), sample.tubes[0].values());
  EXPECT_EQ(Readings::parse(lines[22]).values(), sample.tubes[1].values());
  EXPECT_EQ(lines[23], "2");

  const QList<CliniExamListRow> rows = LoadCliniExamList(database.db());
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows[0]["姓名"], "张三");
  EXPECT_EQ(rows[0]["样品批号"], "S7");
  EXPECT_EQ(rows[0]["送检日期"], "2017-05-12_08:30:15");
  EXPECT_EQ(rows[0]["试管编号"], "5");
  EXPECT_EQ(rows[0]["数据串3"], "2");
  EXPECT_EQ(rows[0]["数据串1"], "");
  EXPECT_EQ(rows[0]["DataFilePath"], "\\Clini\\201705\\2017-05-12_083015.dat");
  EXPECT_EQ(rows[0]["平均时间"], store.recordLines(sample, evaluation.evaluate({"10", kEndotoxinItem, "血浆", "LPS1705", 5,
                                                                              sample.tubes})).at(18));

  store.store(Sample("李四", 7));
  EXPECT_EQ(RawDataFile::readLines(monthFile()).size(), 48);
}

// The state of the readings has a column of its own: the user's 样本状态 is stored as typed.
TEST_F(SampleStoreTest, LostReadingsAreNotedBesideTheSampleStateNotInIt) {
  RunSample lost = Sample("张三", 1);
  lost.record[22] = "溶血";  // 样本状态
  lost.tubes[0].markLost(200);  // one lost slot, far from any onset: the result stands
  RunSample whole = Sample("李四", 3);
  whole.record[22] = "溶血";
  RunSample retest = Sample("王五", 5);
  retest.tubes[1].markLost(112);  // the second tube's 90 % crossing lies between 112 and 113
  retest.tubes[1].markLost(113);
  store.store(lost);
  store.store(whole);
  EXPECT_EQ(store.store(retest).measured, kRetestNote);
  const QList<CliniExamListRow> rows = LoadCliniExamList(database.db());
  ASSERT_EQ(rows.size(), 3);
  EXPECT_EQ(rows[0]["样本状态"], "溶血");
  EXPECT_EQ(rows[0][kReadingsMissingColumn], kReadingsLostNote);
  EXPECT_EQ(rows[0]["实测值"], rows[1]["实测值"]);
  EXPECT_EQ(rows[1]["样本状态"], "溶血");
  EXPECT_EQ(rows[1][kReadingsMissingColumn], "");
  EXPECT_EQ(rows[2][kReadingsMissingColumn], kRetestNote);
  EXPECT_EQ(rows[2]["实测值"], kRetestNote);
  EXPECT_EQ(rows[2]["平均时间"], "");
  // The raw-data record keeps the carried readings, marked for readers that know of them.
  const QStringList lines = RawDataFile::readLines(monthFile());
  ASSERT_EQ(lines.size(), 72);
  EXPECT_EQ(Readings::parse(lines[21]).lost(), std::vector<int>{200});
  EXPECT_EQ(Readings::parse(lines[48 + 22]).lost(), (std::vector<int>{112, 113}));
}

TEST_F(SampleStoreTest, FullDiskMovesToANewNameAndNeverReportsSuccess) {
  QDir().mkpath(folder.file("DataBaseFiles/Clini/201705"));
  ASSERT_TRUE(QFile::link("/dev/full", monthFile()));
  store.store(Sample("张三", 1));
  const QString retry = folder.file("DataBaseFiles/Clini/201705/2017-05-12_083015@1.dat");
  EXPECT_EQ(RawDataFile::readLines(retry).size(), 24);
  EXPECT_TRUE(prompter.asked().isEmpty());
  EXPECT_EQ(LoadCliniExamList(database.db()).at(0)["DataFilePath"], "\\Clini\\201705\\2017-05-12_083015@1.dat");

  // Both names full: the user is told, the result still reaches the database.
  ASSERT_TRUE(QFile::link("/dev/full", folder.file("DataBaseFiles/Clini/201705/2017-05-12_083015@2.dat")));
  QFile::remove(retry);
  ASSERT_TRUE(QFile::link("/dev/full", retry));
  store.store(Sample("李四", 3));
  ASSERT_EQ(prompter.asked().size(), 1);
  EXPECT_EQ(prompter.asked()[0].kind, "error");
  EXPECT_TRUE(prompter.asked()[0].text.contains("李四"));
  EXPECT_EQ(LoadCliniExamList(database.db()).size(), 2);
}

TEST_F(SampleStoreTest, DatabaseFailureIsToldAndTheRecordStaysInTheFile) {
  database.db().exec("DROP TABLE CliniExamList");
  store.store(Sample("张三", 1));
  ASSERT_EQ(prompter.asked().size(), 1);
  EXPECT_TRUE(prompter.asked()[0].text.contains(monthFile()));
  EXPECT_EQ(RawDataFile::readLines(monthFile()).size(), 24);
}

// A crash after the record was appended and before its row was committed: the record is
// found as the only one of its run without a row, and stored as the row it would have had.
TEST_F(SampleStoreTest, ARecordLeftWithoutItsRowIsFoundAndStored) {
  store.store(Sample("张三", 1));
  store.store(Sample("李四", 3));
  const QList<CliniExamListRow> rows = LoadCliniExamList(database.db());
  ASSERT_TRUE(DeleteCliniExamList(database.db(), rows[1]["Clini_ID"].toLongLong()));
  const QDateTime lately = QDateTime::currentDateTime().addDays(-1);

  const QList<UnstoredRecord> found = FindUnstoredRecords(database.db(), folder.paths(), lately);
  ASSERT_EQ(found.size(), 1);
  EXPECT_EQ(found[0].lines[0], "李四");
  EXPECT_TRUE(FindUnstoredRecords(database.db(), folder.paths(), QDateTime::currentDateTime().addDays(1)).isEmpty());

  prompter.answerQuestions({true});
  OfferUnstoredRecords(database.db(), folder.paths(), prompter, SystemClock::instance());
  EXPECT_TRUE(prompter.asked()[0].text.contains("第3管 李四"));
  const QList<CliniExamListRow> after = LoadCliniExamList(database.db());
  ASSERT_EQ(after.size(), 2);
  for (const char* column : {"姓名", "试管编号", "实测值", "平均时间", "送检日期", "数据串3", "DataFilePath", "仪器序列号"})
    EXPECT_EQ(after[1][column], rows[1][column]) << column;
  EXPECT_TRUE(FindUnstoredRecords(database.db(), folder.paths(), lately).isEmpty());
}

// Storing a sample and storing a record the start-up check found both write the new row's
// filled fields to the audit trail, one row each, with the row in one transaction.
TEST_F(SampleStoreTest, StoringWritesTheNewValuesToTheAuditTrail) {
  store.store(Sample("张三", 5));
  store.store(Sample("李四", 7));
  ASSERT_TRUE(DeleteCliniExamList(database.db(), 2));  // 李四's row lost in a crash
  prompter.answerQuestions({true});
  OfferUnstoredRecords(database.db(), folder.paths(), prompter, clock);

  const QList<CliniExamListRow> rows = LoadCliniExamList(database.db());
  ASSERT_EQ(rows.size(), 2);
  struct Expected {
    const CliniExamListRow& row;
    QString key, user, reason;
  };
  const QString file = "\\Clini\\201705\\2017-05-12_083015.dat 2017-05-12_08:30:15 ";
  const Expected expected[] = {
      {rows[0], file + "管5 记录号1", "TEVO", ""},
      {rows[1], file + "管7 记录号3", "系统账户 " + qEnvironmentVariable("USER", qEnvironmentVariable("LOGNAME")),
       kStartupStoreReason}};
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.key.toStdString());
    const std::vector<AuditRecord> history = AuditHistory(database.db(), "CliniExamList", e.key);
    EXPECT_EQ(ClinicalAuditKey(e.row), e.key);
    QMap<QString, QString> recorded;
    for (const AuditRecord& r : history) {
      EXPECT_EQ(r.entry.action, "存储结果");
      EXPECT_EQ(r.entry.user, e.user);
      EXPECT_EQ(r.entry.reason, e.reason);
      EXPECT_EQ(r.entry.at, clock.now().toUTC());
      EXPECT_EQ(r.entry.oldValue, "");
      recorded.insert(r.entry.field, r.entry.newValue);
    }
    EXPECT_EQ(recorded, AuditedValues(e.row));
    EXPECT_EQ(recorded.value("姓名"), e.row["姓名"]);
    EXPECT_EQ(recorded.value("实测值"), "<0.025 EU/mL");
    EXPECT_FALSE(recorded.contains("数据串1"));  // empty columns are not recorded
  }
}

// A row whose audit rows cannot be written is not stored: the user is told, and the record
// waits in the raw-data file for the start-up check.
TEST_F(SampleStoreTest, ARowWithoutItsAuditRowsIsNotStored) {
  database.db().exec("DROP TABLE AuditTrail");
  store.store(Sample("张三", 1));
  ASSERT_EQ(prompter.asked().size(), 1);
  EXPECT_EQ(prompter.asked()[0].kind, "error");
  EXPECT_TRUE(prompter.asked()[0].text.contains("张三"));
  EXPECT_TRUE(LoadCliniExamList(database.db()).isEmpty());
  EXPECT_EQ(FindUnstoredRecords(database.db(), folder.paths(), QDateTime::currentDateTime().addDays(-1)).size(), 1);

  prompter.clear();
  prompter.answerQuestions({true});
  OfferUnstoredRecords(database.db(), folder.paths(), prompter, clock);  // refused whole too
  EXPECT_TRUE(LoadCliniExamList(database.db()).isEmpty());
  EXPECT_EQ(prompter.asked().last().kind, "error");
}

TEST(RawDataFileNames, ShortTestDateGoesToTheErrorFolder) {
  TempDataFolder folder;
  RawDataFile file(folder.paths(), "17", "08:30:15");
  EXPECT_EQ(file.path(), folder.file("DataBaseFiles/Clini/error/_083015.dat"));
  EXPECT_TRUE(file.append({"a"}));
  EXPECT_EQ(RawDataFile::readLines(file.path()), QStringList{"a"});
}

QStringList RecordOf(const QString& name) {
  QStringList lines(24, "x");
  lines[0] = name;
  QString readings;
  for (int i = 1; i <= 450; ++i) readings += QString::number(1000 - i) + " ";
  lines[21] = readings.trimmed();
  return lines;
}

// The disk fills 371 bytes into the second record: the part written is cut back at the
// descriptor, the file reads back as exactly the first record, and the record goes whole to
// the "@" name. When that name fills too, append() says so and neither file holds a part.
TEST(RawDataFileFullDisk, ARecordIsWholeOnDiskOrAbsent) {
  TempDataFolder folder;
  RawDataFile file(folder.paths(), "2017-05-12", "08:30:15");
  const QString first = file.path();
  ASSERT_TRUE(file.append(RecordOf("张三")));
  const qint64 oneRecord = QFileInfo(first).size();
  {
    FileSizeLimit disk(oneRecord + 371);
    EXPECT_TRUE(file.append(RecordOf("李四")));
  }
  EXPECT_EQ(QFileInfo(first).size(), oneRecord);
  EXPECT_EQ(RawDataFile::readLines(first), RecordOf("张三"));
  EXPECT_TRUE(file.path().endsWith("2017-05-12_083015@1.dat"));
  EXPECT_EQ(RawDataFile::readLines(file.path()), RecordOf("李四"));

  const QString retry = file.path();
  const QString next = folder.file("DataBaseFiles/Clini/201705/2017-05-12_083015@2.dat");
  ASSERT_TRUE(QFile::copy(retry, next));
  const qint64 retrySize = QFileInfo(retry).size();
  QString error;
  {
    FileSizeLimit disk(retrySize + 371);
    EXPECT_FALSE(file.append(RecordOf("王五"), &error));
  }
  EXPECT_TRUE(error.contains(next)) << error.toStdString();
  EXPECT_EQ(QFileInfo(retry).size(), retrySize);
  EXPECT_EQ(RawDataFile::readLines(next), RecordOf("李四"));
}

// Whatever the source of a field, a line break or control character in it never reaches the
// file: U+0019 would be shifted into a line feed and every later record read one line off.
TEST(RawDataFileFields, ARecordWithAControlCharacterIsRefused) {
  TempDataFolder folder;
  RawDataFile file(folder.paths(), "2017-05-12", "08:30:15");
  for (const QString& name : {QString("张\x19三"), QString("张\r\n三"), QString("张\n三"), QString("张\x1c三")}) {
    QString error;
    EXPECT_FALSE(file.append(RecordOf(name), &error));
    EXPECT_TRUE(error.contains("第1行")) << error.toStdString();
  }
  EXPECT_FALSE(QFile::exists(file.path()));
  ASSERT_TRUE(file.append(RecordOf("张三")));
  EXPECT_EQ(RawDataFile::readLines(file.path()).size(), 24);
}

}  // namespace

// Neither name can take a byte: each file the failed appends made is removed again, so no
// empty data file of the run is left to look like one that lost its records. The run goes on
// under the retry name once the disk has room.
TEST(RawDataFileFullDisk, AFailedRetryLeavesNoEmptyFile) {
  TempDataFolder folder;
  RawDataFile file(folder.paths(), "2017-05-12", "08:30:15");
  const QString first = file.path();
  QString error;
  {
    FileSizeLimit disk(371);
    EXPECT_FALSE(file.append(RecordOf("张三"), &error));
  }
  EXPECT_TRUE(file.path().endsWith("2017-05-12_083015@1.dat"));
  EXPECT_FALSE(QFileInfo::exists(first));
  EXPECT_FALSE(QFileInfo::exists(file.path()));
  ASSERT_TRUE(file.append(RecordOf("李四")));
  EXPECT_EQ(RawDataFile::readLines(file.path()), RecordOf("李四"));
}
