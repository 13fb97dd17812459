#include <gtest/gtest.h>

#include <QFile>

#include "QtPrinters.h"
#include "TempDataFolder.h"
#include "base/Prompter.h"
#include "base/SiteSettings.h"
#include "clinical/ReagentLots.h"
#include "clinical/SampleStore.h"
#include "db/ResultsDatabase.h"
#include "kinetics/ClinicalConcentration.h"
#include "log/TextLog.h"
#include "kinetics/Diagnostics.h"

using namespace tubalyx;

namespace {

class SampleStoreTest : public ::testing::Test {
 protected:
  SampleStoreTest()
      : database(folder.paths()),
        concentration(curves, settings, notes),
        evaluation(concentration, "17-32-001"),
        store((database.start(), database.db()), folder.paths(), evaluation, prompter) {
    ConfigureTextLogs(folder.paths().databaseFolder());
    store.beginRun("2017-05-12", "08:30:15");
  }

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

  QString monthFile() const { return folder.file("DataBaseFiles/Clini/201705/2017-05-12_083015.dat"); }

  TempDataFolder folder;
  ResultsDatabase database;
  DiagnosticList notes;
  SiteSettings settings;
  ClinicalCurveSet curves;
  ClinicalConcentration concentration;
  Evaluation evaluation;
  ScriptedPrompter prompter;
  SampleStore store;
};

TEST_F(SampleStoreTest, SampleIsAppendedAndCommittedAtOnce) {
  const RunSample sample = Sample("张三", 5);
  EXPECT_EQ(store.store(sample), "<0.025 EU/mL");  // no curve stored for the lot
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

TEST(RawDataFileNames, ShortTestDateGoesToTheErrorFolder) {
  TempDataFolder folder;
  RawDataFile file(folder.paths(), "17", "08:30:15");
  EXPECT_EQ(file.path(), folder.file("DataBaseFiles/Clini/error/_083015.dat"));
  EXPECT_TRUE(file.append({"a"}));
  EXPECT_EQ(RawDataFile::readLines(file.path()), QStringList{"a"});
}

}  // namespace
