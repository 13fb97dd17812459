// The test head of a product run: each field a user may type must come back from the run's
// raw-data file as it was typed, or be refused where it is typed.
#include <gtest/gtest.h>

#include "QtPrinters.h"
#include "kinetics/Scramblers.h"
#include "product/ProductDataFile.h"
#include "product/ProductHeadCheck.h"

using namespace tubalyx;

namespace {

ProductRunSetup TypicalHead() {
  ProductRunSetup s;
  s.operatorName = "王";
  s.reagentLot = "R1";
  s.sensitivity = "0.125";
  s.standardLot = "EC1";
  s.waterLot = "W1";
  s.roomTemp = "22";
  return s;
}

// Where each box's field stands in the file's head.
constexpr int kHeadIndex[] = {HeadField::Operator, HeadField::ReagentLot, HeadField::StandardLot,
                              HeadField::WaterLot, HeadField::Sensitivity, HeadField::RoomTemp};

QString* Field(ProductRunSetup& s, HeadBoxField f) {
  QString* fields[] = {&s.operatorName, &s.reagentLot, &s.standardLot, &s.waterLot, &s.sensitivity, &s.roomTemp};
  return fields[static_cast<int>(f)];
}

// The head as the raw-data file holds it after a write and a read.
ProductHead ReadBack(const ProductRunSetup& s) {
  ProductRunRecord record;
  record.head = {"2017-05-03_09:41:07", s.operatorName, s.reagentLot, s.sensitivity, s.standardLot,
                 s.waterLot,            s.roomTemp,     "",           "10",          "405nm,Type: 1"};
  TubePlan plan;
  record.plan = &plan;
  QStringList lines = ProductDataLines(record);
  for (QString& line : lines) line = BlockScrambleN(line);
  return ParseProductDataLines(lines).head;
}

}  // namespace

// Every field that passes the check reads back unchanged; "#" (the operator "QA#2" once read
// back as reagent lot "2"), a line break or a character GBK lacks are refused in every field
// with the message every typed field gives, naming the field.
TEST(ProductHeadCheck, AcceptedHeadsReadBackAsTypedAndSeparatorsAreRefused) {
  struct Case {
    QString text;
    const char* refusal;  // empty: accepted
  };
  const Case cases[] = {
      {"QA2", ""},
      {"李 明 (QA)", ""},
      {"LOT-2610/1+", ""},
      {"QA#2", "中的字符“#”（U+0023）无法保存到数据文件"},
      {"#", "“#”"},
      {"QA\n2", "换行或控制字符"},
      {"QA😀", "无法保存到数据文件"},
      {QString(201, QChar(u'x')), "最多200个字符"},
  };
  for (int f = 0; f < 6; ++f) {
    const HeadBoxField field = HeadBoxField(f);
    for (const Case& c : cases) {
      SCOPED_TRACE(HeadFieldCaption(field).toStdString() + ": " + c.text.left(20).toStdString());
      ProductRunSetup setup = TypicalHead();
      *Field(setup, field) = c.text;
      const QString problem = CheckProductHead(setup);
      if (*c.refusal == '\0') {
        EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
        EXPECT_EQ(ReadBack(setup)[size_t(kHeadIndex[f])], c.text);
      } else {
        EXPECT_TRUE(problem.startsWith("“" + HeadFieldCaption(field) + "”")) << problem.toStdString();
        EXPECT_TRUE(problem.contains(QString::fromUtf8(c.refusal))) << problem.toStdString();
        EXPECT_EQ(HeadTextProblem(field, c.text), problem);
      }
    }
  }
}

TEST(ProductHeadCheck, InvisibleMarksAreRemovedBeforeTheCheck) {
  ProductRunSetup setup = TypicalHead();
  setup.operatorName = QString("Q") + QChar(0x200B) + "A";
  EXPECT_TRUE(CheckProductHead(setup).isEmpty());
  EXPECT_EQ(setup.operatorName, "QA");
}
