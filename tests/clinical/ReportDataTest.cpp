/*
 * Checks how a measured-value text becomes a mark and unit, and how stored exam rows turn into
 * list rows, print tables, workbook cells and result sheets. JudgeResult is the shared step, since
 * ResultList and MakeResultSheet both show its mark and unit, so the first tests pin its limits.
 * The Result helper builds rows that differ only in name, value and lot. Later tests send those
 * rows through fill(), MakeResultListPrint with DrawResultListPage, and MakeResultSheet with
 * DrawResultSheet, and read the drawn text back from a RecordingCanvas.
 */
#include <gtest/gtest.h>

#include "QtPrinters.h"
#include "clinical/ResultJudgement.h"
#include "clinical/ResultList.h"
#include "clinical/ResultListPages.h"
#include "clinical/ResultSheet.h"
#include "clinical/ResultSheetPage.h"
#include "db/MissingReadings.h"
#include "report/RecordingCanvas.h"

using namespace tubalyx;

TEST(ResultJudgement, MarksFollowTheItemLimitsOfTheUnit) {
  // Each unit has its own limits, tested on both sides of every step: EU/mL gives - at 0.053, ±
  // from 0.054 to 0.109 and + from 0.11, while pg/mL steps at 100.6 and 151.6. Values with a < or
  // > bound still judge, so does a value followed by a comma and more text, and Error! is readable
  // with the reagent mark.
  const std::pair<const char*, const char*> cases[] = {
      {"0.053 EU/mL", "-"},   {"0.054 EU/mL", "±"},  {"0.109 EU/mL", "±"},  {"0.11 EU/mL", "+"},
      {"100.5 pg/mL", "-"},   {"100.6 pg/mL", "±"},  {"151.5 pg/mL", "±"},  {"151.6 pg/mL", "+"},
      {"<0.0025 EU/mL", "-"}, {">0.25 EU/mL", "+"},  {"<5 pg/mL", "-"},     {">500 pg/mL", "+"},
      {"<0.025 EU/mL", "-"},  {"0.2 EU/mL,1.3", "+"}, {"Error!", "试  剂"},
  };
  for (const auto& [value, mark] : cases) {
    SCOPED_TRACE(value);
    const Judgement judgement = JudgeResult(value);
    EXPECT_TRUE(judgement.readable);
    EXPECT_EQ(judgement.mark, mark);
  }
  // The unit keeps its leading space, and a text with no number gives an empty unit.
  EXPECT_EQ(JudgeResult("<5 pg/mL").unit, " pg/mL");
  EXPECT_EQ(JudgeResult("Error!").unit, "");
}

TEST(ResultJudgement, ATextThatIsNoResultIsUnreadableNotACrash) {
  // None of these texts has a number to judge: empty, letters, a unit alone, a number written with
  // a comma, and a bound sign with no number. Each must come back unreadable with no mark rather
  // than throw.
  for (const char* value : {"", "abc", "EU/mL", "1,5 EU/mL", "> EU/mL"}) {
    SCOPED_TRACE(value);
    const Judgement judgement = JudgeResult(value);
    EXPECT_FALSE(judgement.readable);
    EXPECT_EQ(judgement.mark, "");
  }
}

TEST(ResultJudgement, ItemTextsByWhatTheItemContains) {
  // The texts are chosen by what the item text contains, so these short names pick the full glucan
  // name and each item's reference range; lipopolysaccharide has four notes and the third names
  // EU/mL.
  EXPECT_EQ(ItemTextsFor("真菌葡聚糖").reference, "0-100.5");
  EXPECT_EQ(ItemTextsFor("真菌葡聚糖").name, "真菌(1-3)-β-D葡聚糖");
  EXPECT_EQ(ItemTextsFor("脂多糖").reference, "0-0.053");
  EXPECT_EQ(ItemTextsFor("脂多糖").notes.size(), 4);
  EXPECT_TRUE(ItemTextsFor("脂多糖").notes[2].contains("EU/mL"));
}

namespace {
// Dilution, CV, item, sample kind and sample batch are fixed; lot defaults to L1 so a caller can
// pass an empty lot instead.
CliniExamListRow Result(const QString& name, const QString& value, const QString& lot = "L1") {
  return {{"姓名", name}, {"稀释倍数", "10"}, {"实测值", value}, {"变异系数", "2.5"},
          {"检测项目", "脂多糖"}, {"试剂批号", lot}, {"样品品种", "血浆"}, {"样品批号", "S-7"}};
}
}  // namespace

TEST(ResultList, RowsCarryValueUnitJudgementAndAPrintMark) {
  ResultList list;
  list.fill({Result("张三", "0.02 EU/mL"), Result("李四", "Error!", ""), Result("王五", "")});
  ASSERT_EQ(list.size(), 3);
  // A list row has eleven cells: an index counted from 1, name, dilution, the number part of the
  // value, unit, CV, item, mark, lot, print mark and a last empty cell.
  EXPECT_EQ(list.row(0), QStringList({"1", "张三", "10", "0.02", "EU/mL", "2.5", "脂多糖", "-", "L1", "√", ""}));
  EXPECT_EQ(list.row(1)[3], "");
  EXPECT_EQ(list.row(1)[4], "rror!");
  EXPECT_EQ(list.row(1)[7], "试  剂");
  // An empty lot shows as No, and only the row with an empty value is listed as unreadable; Error!
  // is not.
  EXPECT_EQ(list.row(1)[8], "No");
  EXPECT_EQ(list.unreadableNames(), QStringList({"王五"}));

  // Toggling flips the print mark between √ and ×. A row marked × stays in printTable as an empty
  // row, so later rows keep their indexes.
  list.toggleMark(0);
  EXPECT_EQ(list.row(0)[9], "×");
  const QList<QStringList> table = list.printTable();
  ASSERT_EQ(table.size(), 4);
  EXPECT_EQ(table[0][1], "姓名");  // header cells trimmed, nine columns
  EXPECT_EQ(table[0].size(), 9);
  EXPECT_TRUE(table[1].isEmpty());  // marked "×"
  EXPECT_EQ(table[2][1], "李四");
  list.toggleMark(0);
  EXPECT_EQ(list.row(0)[9], "√");
  // Row 0 of cells() is the header, and its print caption keeps a leading space, unlike the
  // trimmed print header.
  EXPECT_EQ(list.cells().size(), 4);
  EXPECT_EQ(list.cells()[0][9], " 打印");
}

TEST(ResultList, PrintTableStopsAtFourPages) {
  QList<CliniExamListRow> rows;
  // With 129 rows, printTable keeps the header plus 128 rows, the four-page limit, while cells()
  // keeps every row.
  for (int i = 0; i < 129; ++i) rows << Result(QString("P%1").arg(i + 1), "0.02 EU/mL");
  ResultList list;
  list.fill(rows);
  EXPECT_TRUE(list.exceedsPrintedPages());
  EXPECT_EQ(list.printTable().size(), 1 + 128);
  EXPECT_EQ(list.cells().size(), 1 + 129);
}

TEST(ResultSheet, ResultRowAndNotesFollowTheValueAndItem) {
  CliniExamListRow row = Result("张三", "<0.025 EU/mL");
  // Result cells are index, full item name, value, unit, sample kind, mark and reference range;
  // the row's sample batch is read under 标本编号.
  const ResultSheet sheet = MakeResultSheet(row, "2026-12-12 10:00:00");
  EXPECT_EQ(sheet.resultCells, QStringList({"1", "革兰氏阴性菌脂多糖", "<0.025", "EU/mL", "血浆", "-", "0-0.053"}));
  EXPECT_EQ(sheet.row.value("标本编号"), "S-7");
  EXPECT_EQ(sheet.notes.size(), 4);
  // An empty time is accepted. For Error! the unit cell stays empty and the mark is the reagent
  // text.
  const ResultSheet failed = MakeResultSheet(Result("李四", "Error!"), {});
  EXPECT_EQ(failed.resultCells[3], "");
  EXPECT_EQ(failed.resultCells[5], "试  剂");
}

// The missing-readings note reaches the list, its printed page, the workbook's cells and the
// sheet; a sample to be measured again shows neither value nor judgement anywhere.
TEST(MissingReadingsNote, ShownOnTheListTheSheetAndTheirPrintedPages) {
  // The lost-readings note keeps the value and its + mark. The retest note blanks value, unit, CV
  // and judgement, but the item stays.
  CliniExamListRow lost = Result("张三", "0.2 EU/mL");
  lost.insert(kReadingsMissingColumn, kReadingsLostNote);
  CliniExamListRow retest = Result("李四", "0.02 EU/mL");
  retest.insert(kReadingsMissingColumn, kRetestNote);
  ResultList list;
  list.fill({lost, retest, Result("王五", "0.02 EU/mL")});
  EXPECT_EQ(list.row(0)[7], "+");
  EXPECT_EQ(list.row(0)[kMissingReadingsColumn], kReadingsLostNote);
  EXPECT_EQ(list.row(1).mid(3, 5), QStringList({"", "", "", "脂多糖", ""}));  // value, unit, CV, item, judgement
  EXPECT_EQ(list.row(1)[kMissingReadingsColumn], kRetestNote);
  EXPECT_TRUE(list.unreadableNames().isEmpty());
  // Row 0 of cells() is the header, so this checks the note column's caption; row 2 is the retest
  // sample, whose note appears as stored.
  EXPECT_EQ(list.cells()[0][kMissingReadingsColumn], "读数缺失");
  EXPECT_EQ(list.cells()[2][kMissingReadingsColumn], kRetestNote);

  RecordingCanvas page;
  // Page 0 is drawn, and each text call is recorded as "text x,y string". The note column sits at
  // x 1300 with rows 80 apart, and the mark sits at x 2400.
  DrawResultListPage(page, MakeResultListPrint(list, "仁心医院", "2017-05-03", "now", 100), 0);
  EXPECT_TRUE(page.calls().contains("text 1300,1000 读数有缺失"));
  EXPECT_TRUE(page.calls().contains("text 1300,1080 读数缺失，需复检"));
  EXPECT_TRUE(page.calls().contains("text 2400,1000 +"));
  EXPECT_EQ(page.calls().filter("text 1300,").size(), 2);  // 王五 has no note

  RecordingCanvas sheetPage;
  DrawResultSheet(sheetPage, {"仁心医院检验报告单", MakeResultSheet(retest, "2017-05-04 08:00:00"),
                              {"备  注", "样本状态"}, 100});
  // The sheet adds the note as a line prefixed with 注：, and its value cell at 1160,780 is drawn
  // once, as empty text.
  EXPECT_TRUE(sheetPage.calls().contains("text 560,860 注：读数缺失，需复检"));
  EXPECT_EQ(sheetPage.calls().filter("text 1160,780").size(), 1);  // the value cell is empty
  EXPECT_TRUE(sheetPage.calls().contains("text 1160,780 "));
  const ResultSheet sheet = MakeResultSheet(lost, {});
  EXPECT_EQ(sheet.resultCells[2], "0.2");
  // MissingReadingsLine is empty for a row without a note.
  EXPECT_EQ(MissingReadingsLine(sheet), "注：读数有缺失");
  EXPECT_EQ(MissingReadingsLine(MakeResultSheet(Result("王五", "0.02 EU/mL"), {})), "");
}
