/*
 * Checks TubeTable, the per-well sample table that a SetupForm fills, along with the reagent-lot,
 * batch-end and pick-list helpers it uses. The fixture's hooks record log lines and pick-list
 * saves, keep the stored batch prefix, and answer reading counts from a per-well array, so a test
 * marks a tube as being read by setting its count. A ScriptedPrompter records every message and
 * hands out yes/no answers queued in advance. The tests compare those messages exactly and check
 * that each refused action leaves the rows untouched.
 */
#include <gtest/gtest.h>

#include "QtPrinters.h"

#include <QDir>

#include "TempDataFolder.h"
#include "base/NarrowText.h"
#include "base/Prompter.h"
#include "clinical/PickLists.h"
#include "clinical/ReagentLots.h"
#include "clinical/TubeTable.h"
#include "kinetics/Scramblers.h"

using namespace tubalyx;

namespace {

// Only lot, item, threshold and kit lot are set; the other fields keep their defaults.
CliniExamStdRow Curve(const QString& lot, const QString& item, const QString& threshold, const QString& kit) {
  CliniExamStdRow row;
  row.lot = lot;
  row.item = item;
  row.threshold = threshold;
  row.kitLot = kit;
  return row;
}

class TubeTableTest : public ::testing::Test {
 protected:
  // The hooks capture this, so counts, logs and saves that a test changes are what the table sees
  // on its next call.
  TubeTableTest() : table(prompter, hooks()) {
    form.setWellCount(32);
    form.loadCurves({Curve("LPS170501", kEndotoxinItem, "94", "LPS170501"), Curve("LPS170501", kEndotoxinItem, "90", "LPS170501"),
                     Curve("BG171201", "真菌葡聚糖", "90", "BG171201")});
    form.chooseItem(kEndotoxinItem, "血清");
    form.fields.testDate = "2017-05-12";
    form.fields.operatorName = "王";
    form.fields.name = "张三";
    form.fields.receiveDate = QDate(2017, 5, 12);
    form.fields.receiveTime = QTime(8, 30);
  }

  TubeTableHooks hooks() {
    TubeTableHooks h;
    h.log = [this](const QString& text) { logs << text; };
    h.savePickLists = [this] { ++pickListSaves; };
    h.storeBatchPrefix = [this](const QString& p) { storedPrefix = p; };
    // counts is indexed directly by well number and has 129 entries, covering wells up to 128.
    h.readingCount = [this](int well) { return counts[well]; };
    return h;
  }

  // Both ends are inclusive and use the name column of each row.
  QStringList names(int from, int to) const {
    QStringList list;
    for (int r = from; r <= to; ++r) list << table.cell(r, TubeColumn::Name);
    return list;
  }

  ScriptedPrompter prompter;
  SetupForm form;
  TubeTable table;
  QStringList logs;
  int pickListSaves = 0;
  QString storedPrefix;
  std::array<int, 129> counts{};
};

TEST_F(TubeTableTest, SingleFillWritesPairAndLogsFirstRow) {
  // A dilution of 10.0 is stored as 10. The pair writes its parallel count on the first row only,
  // the first row's sequence reads 2, the table's counter moves to 3, and startTube moves past the
  // pair to 3.
  form.fields.dilution = "10.0";
  ASSERT_TRUE(table.fillSingle(form));
  EXPECT_EQ(names(1, 3), QStringList({"张三", "张三", ""}));
  EXPECT_EQ(table.cell(1, TubeColumn::Parallel), "2");
  EXPECT_EQ(table.cell(2, TubeColumn::Parallel), "");
  EXPECT_EQ(table.cell(2, TubeColumn::Dilution), "10");
  EXPECT_EQ(table.cell(1, TubeColumn::Sequence), "2");
  EXPECT_EQ(table.cell(1, TubeColumn::ReceiveTime), "2017-05-12 08:30:00");
  EXPECT_EQ(table.cell(1, TubeColumn::Validity), "2019-04");
  EXPECT_EQ(form.fields.startTube, 3);
  EXPECT_EQ(table.sequence(), 3);
  EXPECT_EQ(pickListSaves, 1);
  ASSERT_EQ(logs.size(), 1);
  EXPECT_TRUE(logs[0].startsWith("填表：平行2管; ;1;张三;男;20;"));
  EXPECT_EQ(logs[0].count(';'), 1 + 26);
}

// The same sample at the advanced start tube is refused as a duplicate; wells 3 and 4 stay empty
// and startTube stays at 3.
TEST_F(TubeTableTest, SecondIdenticalFillIsRefusedAndChangesNothing) {
  ASSERT_TRUE(table.fillSingle(form));
  EXPECT_FALSE(table.fillSingle(form));
  EXPECT_TRUE(prompter.wasTold("请不要重复标本信息！"));
  EXPECT_EQ(names(3, 4), QStringList({"", ""}));
  EXPECT_EQ(form.fields.startTube, 3);
}

TEST_F(TubeTableTest, SingleFillRefusals) {
  struct Case {
    const char* what;
    std::function<void(SetupForm&, TubeTable&)> arrange;
    QStringList told;
  };
  // A pair at well 32 would need a well 33. The 其它 kind is refused because the fixture's curves
  // have only the thresholds 94 and 90.
  const std::vector<Case> cases = {
      {"pair at the last well", [](SetupForm& f, TubeTable&) { f.fields.startTube = 32; }, {"不存在的仪器孔!"}},
      {"empty name", [](SetupForm& f, TubeTable&) { f.fields.name = "  "; }, {"姓名不能为空！"}},
      {"no item", [](SetupForm& f, TubeTable&) { f.chooseLipoLot(f.lipoLot); }, {"请选择检测项目！"}},
      {"serum for lipopolysaccharide", [](SetupForm& f, TubeTable&) { f.fields.sampleKind = "血清"; },
       {"脂多糖项目请不要选择血清！"}},
      {"other kind without a 95 % curve", [](SetupForm& f, TubeTable&) { f.fields.sampleKind = "其它"; },
       {"无法填写！"}},
      {"pair over a single tube",
       [](SetupForm& f, TubeTable& t) {
         // Well 1 first takes a single tube. A pair over wells 1 and 2 then gets three messages in
         // order: the single/pair switch, the non-parallel start and the occupied well.
         f.setParallel(1);
         f.fields.name = "李四";
         t.fillSingle(f);
         f.setParallel(2);
         f.fields.startTube = 1;
         f.fields.name = "王五";
       },
       {"单双管互换操作错误!", "非平行管，请重新选择起始管号!", "管内容不为空，请重新选择起始管号!"}},
  };
  // Each case gets its own copy of the form, prompter and table, so p.texts() holds only that
  // refusal's messages, and rows 1 and 2 must read the same before and after.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedPrompter p;
    SetupForm f = form;
    TubeTable t(p, hooks());
    c.arrange(f, t);
    const QString before = t.identity(1) + t.identity(2);
    EXPECT_FALSE(t.fillSingle(f));
    EXPECT_EQ(p.texts(), c.told);
    EXPECT_EQ(t.identity(1) + t.identity(2), before);
  }
}

TEST_F(TubeTableTest, WellWithUnpulledStoredTubeCannotBeRefilled) {
  form.setParallel(1);
  ASSERT_TRUE(table.fillSingle(form));
  // What storing leaves: name and result stay, the rest is cleared, the count runs on.
  for (int c = TubeColumn::Sex; c <= TubeColumn::Operator; ++c) table.setCell(1, c, "");
  table.setCell(1, TubeColumn::Result, "0.0300 EU/mL");
  // A full run's count keeps the well refused until the count drops to 0.
  counts[1] = kFullRunReadings;
  form.fields.startTube = 1;
  form.fields.name = "下一位";
  EXPECT_FALSE(table.fillSingle(form));
  EXPECT_TRUE(prompter.wasTold("请拔管间隔10秒后再插入试管!"));
  counts[1] = 0;  // pulled
  EXPECT_TRUE(table.fillSingle(form));
}

// A tube being measured belongs to the sample on its row: neither an edit-and-refill nor a
// batch may put another patient's name on it, and the table stays as it was.
TEST_F(TubeTableTest, RowsWhoseTubesHaveReadingsAreNeverRefilled) {
  // The message names well 2, the tube with readings, even though the edit starts at row 1.
  const QString measured = "第2管已有读数，正在检测的试管不能重新填表！请拔管间隔10秒后再插入试管!";
  ASSERT_TRUE(table.fillSingle(form));  // 张三 on wells 1 and 2
  counts[2] = 40;                       // only the second tube is in and reading
  SetupForm edit;
  edit.setWellCount(32);
  // editRow first asks a yes/no question; the queued yes lets it load the pair into the empty edit
  // form.
  prompter.answerQuestions({true});
  ASSERT_TRUE(table.editRow(edit, 1));
  edit.fields.name = "李四";
  EXPECT_FALSE(table.fillSingle(edit));
  EXPECT_TRUE(prompter.wasTold(measured));
  EXPECT_EQ(names(1, 2), QStringList({"张三", "张三"}));

  form.fields.startTube = 1;
  // A batch over the same wells meets the same refusal and writes no names into wells 3 and 4, so
  // the check happens before any row is written.
  form.batch = {"P", 1, 2};
  EXPECT_FALSE(table.fillBatch(form));
  EXPECT_EQ(prompter.texts().last(), measured);
  EXPECT_EQ(names(1, 4), QStringList({"张三", "张三", "", ""}));

  counts[2] = 0;  // pulled: the row may take the next sample
  EXPECT_TRUE(table.fillSingle(edit));
  EXPECT_EQ(names(1, 2), QStringList({"李四", "李四"}));
}

TEST_F(TubeTableTest, BatchFillsPairsAndRefusesOverflow) {
  // Sixteen pairs fill all 32 wells. Each name is the prefix plus the sample number and is shared
  // by both rows of a pair. The prefix goes to the storeBatchPrefix hook, startTube ends at 33,
  // and one log line covers the whole batch.
  form.batch = {"P", 1, 16};
  ASSERT_TRUE(table.fillBatch(form));
  EXPECT_EQ(storedPrefix, "P");
  EXPECT_EQ(table.cell(1, TubeColumn::Name), "P1");
  EXPECT_EQ(table.cell(2, TubeColumn::Name), "P1");
  EXPECT_EQ(table.cell(32, TubeColumn::Name), "P16");
  EXPECT_EQ(table.cell(31, TubeColumn::Parallel), "2");
  EXPECT_EQ(table.cell(32, TubeColumn::Tube), "32");
  EXPECT_EQ(table.cell(32, TubeColumn::Sequence), "2");
  EXPECT_EQ(form.fields.startTube, 33);
  ASSERT_EQ(logs.size(), 1);
  EXPECT_TRUE(logs[0].startsWith("批量填表：平行2管; 至33管前结束;编号P1-16;1;P1;"));

  form.fields.startTube = 1;
  // Seventeen pairs would need 34 wells, so the batch is refused and P1 stays in well 1.
  form.batch = {"Q", 1, 17};
  EXPECT_FALSE(table.fillBatch(form));
  EXPECT_EQ(prompter.texts(), QStringList{"样本量太多！"});
  EXPECT_EQ(table.cell(1, TubeColumn::Name), "P1");
}

TEST_F(TubeTableTest, BatchRefusals) {
  // A first number above the last is bad input. Repeating the same prefix and numbers at well 5 is
  // refused as a duplicate even though wells 5 onward are empty.
  form.batch = {"P", 5, 4};
  EXPECT_FALSE(table.fillBatch(form));
  form.batch = {"P", 1, 2};
  ASSERT_TRUE(table.fillBatch(form));
  form.fields.startTube = 5;
  EXPECT_FALSE(table.fillBatch(form));
  EXPECT_EQ(prompter.texts(), QStringList({"样本号输入有误！", "请不要重复2管以上！"}));
  EXPECT_EQ(table.cell(5, TubeColumn::Name), "");
}

TEST_F(TubeTableTest, RefillAllOnlyOnYes) {
  ASSERT_TRUE(table.fillSingle(form));
  // Answers are used in order: the no leaves the table as it was, and the yes clears names and
  // parallel counts while tube numbers stay.
  prompter.answerQuestions({false, true});
  EXPECT_FALSE(table.refillAll());
  EXPECT_EQ(table.cell(1, TubeColumn::Name), "张三");
  EXPECT_TRUE(table.refillAll());
  EXPECT_EQ(table.cell(1, TubeColumn::Name), "");
  EXPECT_EQ(table.cell(1, TubeColumn::Parallel), "");
  EXPECT_EQ(table.cell(1, TubeColumn::Tube), "1");
  EXPECT_EQ(prompter.texts(), QStringList({"真的要全部重填? ", "真的要全部重填? "}));
  EXPECT_EQ(logs.last(), "全部重填;");
}

TEST_F(TubeTableTest, EditLoadsPairAndRefillOverwritesIt) {
  form.fields.startTube = 5;
  form.fields.sampleKind = "其它";
  form.setLot(form.lipoLot);
  form.fields.sampleKind = "血浆";
  ASSERT_TRUE(table.fillSingle(form));
  SetupForm other;
  other.setWellCount(32);
  prompter.answerQuestions({true});
  // Asking from row 6 finds the pair's first row, 5, and loads start, parallel count and name.
  // Refilling from that form then overwrites both rows instead of being refused as a duplicate.
  ASSERT_TRUE(table.editRow(other, 6));
  EXPECT_EQ(prompter.texts().last(), "是否编辑第5、6行？");
  EXPECT_EQ(other.fields.name, "张三");
  EXPECT_EQ(other.fields.startTube, 5);
  EXPECT_EQ(other.fields.parallel, 2);
  other.fields.name = "张三丰";
  ASSERT_TRUE(table.fillSingle(other));
  EXPECT_EQ(names(5, 6), QStringList({"张三丰", "张三丰"}));

  prompter.answerQuestions({true});
  // An empty row cannot be edited.
  EXPECT_FALSE(table.editRow(other, 9));
  EXPECT_EQ(prompter.texts().last(), "空孔无法编辑，请选择孔位置直接填表！");
}

TEST_F(TubeTableTest, DeletePairFromSecondRowClearsBoth) {
  form.fields.startTube = 3;
  ASSERT_TRUE(table.fillSingle(form));
  table.setCell(4, TubeColumn::Parallel, "2");  // a pair asked from its second row
  prompter.answerQuestions({true});
  // The second row's parallel count leads deleteRow back to the pair's first row, so the question
  // and the clearing cover rows 3 and 4.
  EXPECT_TRUE(table.deleteRow(4));
  EXPECT_EQ(prompter.texts().last(), "是否删除第3、4行？");
  EXPECT_EQ(names(3, 4), QStringList({"", ""}));
  EXPECT_FALSE(table.deleteRow(7));  // nothing there: nothing asked
}

TEST(ReagentLots, ValidityAndListsFromCurves) {
  EXPECT_EQ(LipoLotValidity("LPS1701-3"), "2018-12");
  EXPECT_EQ(GlucanLotValidity("BG1712"), "2019-11");
  EXPECT_EQ(LipoLotValidity("LPS1705"), "2019-04");

  // The encoded and plain forms of the same lot give one entry, and the lipopolysaccharide lot XX
  // is left out of the list.
  const QList<CliniExamStdRow> curves = {Curve(EncodeLot("LPS1705"), kEndotoxinItem, "94", ""),
                                         Curve("LPS1705", kEndotoxinItem, "90", ""), Curve("BG1", "真菌葡聚糖", "90", ""),
                                         Curve("XX", kEndotoxinItem, "90", "")};
  const ReagentLotLists lists = CollectReagentLots(curves);
  EXPECT_EQ(lists.lipo, QStringList{"LPS1705"});
  EXPECT_EQ(lists.glucan, QStringList{"BG1"});
}

TEST(ReagentLots, SingleTubeKitsAndThe95Curve) {
  // Here b carries the correlation text S1 after its number, which makes ParallelCountForKit give
  // 1. A plain b, or no curves at all, gives 2.
  CliniExamStdRow marked = Curve(EncodeLot("LPS170501"), kEndotoxinItem, BlockScramble("95"), "K1");
  marked.correlation = EncodeLot("S1");
  marked.b = BlockScramble("-1.5S1");
  EXPECT_EQ(ParallelCountForKit({marked}), 1);
  CliniExamStdRow plain = marked;
  plain.b = BlockScramble("-1.5");
  EXPECT_EQ(ParallelCountForKit({plain}), 2);
  EXPECT_EQ(ParallelCountForKit({}), 2);
  // A correlation that decodes to nothing (a stored "-1") marks no kit: "" is in every text.
  for (const QString& nothing : {QString("-1"), EncodeLot("")}) {
    CliniExamStdRow unmarked = marked;
    unmarked.correlation = nothing;
    EXPECT_EQ(ParallelCountForKit({unmarked}), 2) << nothing.toStdString();
  }

  // KitHas95Curve matches both lot and item, and it also accepts a threshold text that is not a
  // number.
  EXPECT_TRUE(KitHas95Curve({marked}, "LPS170501", kEndotoxinItem));
  EXPECT_FALSE(KitHas95Curve({marked}, "LPS170501", "真菌葡聚糖"));
  CliniExamStdRow textThreshold = Curve("LPS9", kEndotoxinItem, "x", "");
  EXPECT_TRUE(KitHas95Curve({textThreshold}, "LPS9", kEndotoxinItem));
}

// The batch's last sample number follows the parallel count only when the count changes.
TEST(SetupForm, BatchEndKeptUnlessTheParallelCountChanges) {
  SetupForm form;
  form.setWellCount(32);
  // With 32 wells the default end is 16. Setting parallel 2 keeps the user's 7, while switching to
  // single sets the end to 32.
  EXPECT_EQ(form.batch.last, 16);
  form.batch.last = 7;
  form.chooseItem(kEndotoxinItem, "血浆");
  form.chooseLipoLot("LPS1705");
  form.setParallel(2);
  EXPECT_EQ(form.batch.last, 7);
  form.setParallel(1);
  EXPECT_EQ(form.batch.last, 32);
}

TEST(PickListFiles, SavedWithCurrentFirstAndGlucanKindRemembered) {
  TempDataFolder folder;
  // The current operator goes first and appears only once. With glucan as the item, kind index 2
  // is remembered as 血清 and 0 as 血浆.
  SavePickLists(folder.paths(), "王", {"李", "王", "赵"}, "Dr", {}, "真菌葡聚糖", 2);
  const PickLists lists = ReadPickLists(folder.paths());
  EXPECT_EQ(lists.operators, QStringList({"王", "李", "赵"}));
  EXPECT_EQ(lists.doctors, QStringList{"Dr"});
  EXPECT_EQ(RememberedGlucanSampleKind(folder.paths()), "血清");
  SavePickLists(folder.paths(), "王", {}, "", {}, "真菌葡聚糖", 0);
  EXPECT_EQ(RememberedGlucanSampleKind(folder.paths()), "血浆");
  SavePickLists(folder.paths(), "王", {}, "", {}, kEndotoxinItem, 2);  // only glucan writes item.ini
  EXPECT_EQ(RememberedGlucanSampleKind(folder.paths()), "血浆");

  SetupForm form;
  // With the kind read from a folder that has nothing saved, choosing glucan ends with 血清 and the
  // pg/mL unit.
  form.chooseItem("真菌葡聚糖", RememberedGlucanSampleKind(TempDataFolder().paths()));
  EXPECT_EQ(form.fields.sampleKind, "血清");
  EXPECT_EQ(form.unitLabel, "pg/mL");
}

}  // namespace
