/*
 * Tests tube-plan templates. SaveTemplate writes a TubePlan's non-empty rows as '#'-separated
 * lines to a file chosen through the prompter, and LoadTemplate reads such a file back into a
 * plan. TemplateLines, ApplyTemplate and ParseTemplateLine are the steps in between. A committed
 * golden file fixes the exact bytes, CRLF line ends included. ScriptedPrompter hands out file
 * answers in order and records every message, so tests can check what the user was told. A file
 * that is not a valid template must leave the plan untouched and produce exactly one error naming
 * it.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <random>

#include "QtPrinters.h"
#include "TempDataFolder.h"
#include "base/NarrowText.h"
#include "base/Prompter.h"
#include "product/PlanTemplate.h"

using namespace tubalyx;

namespace {

// Reads the whole file. If the open fails the result is empty, so a missing file shows up as a
// mismatch rather than a crash.
QByteArray Bytes(const QString& path) {
  QFile f(path);
  f.open(QIODevice::ReadOnly);
  return f.readAll();
}

// The plan of the committed template: standards, a sample with spiked twins, controls, a gap.
TubePlan GoldenPlan() {
  // Three standard levels from 0.03125 by factor 0.125, then a spiked sample from tube 7, then a
  // default-kind fill from tube 20.
  TubePlan plan;
  FillRequest r;
  r.kind = TubeKind::Standard;
  r.standardLot = "EC150";
  r.firstConcentration = "0.03125";
  r.dilutionFactor = "0.125";
  r.levels = "3";
  plan.fill(r);
  FillRequest s;
  s.kind = TubeKind::Sample;
  s.startTube = "7";
  s.sampleName = "注射液";
  s.sampleLot = "P2017";
  s.sampleDilution = "10";
  s.spike = "0.5";
  plan.fill(s);
  FillRequest n;
  n.startTube = "20";
  plan.fill(n);
  return plan;
}

// The golden file is read from the source tree, so these tests depend on TUBALYX_SOURCE_DIR.
const QString kGolden = QStringLiteral(TUBALYX_SOURCE_DIR "/tests/data/plan_template.tmp");

}  // namespace

TEST(PlanTemplate, SavesTheGoldenFileByteForByte) {
  TempDataFolder folder;
  ScriptedPrompter prompter;
  const QString path = folder.file("DataBaseFiles/t.tmp");
  prompter.answerFiles({path});
  // A fixed date keeps the proposed name stable. The prompter's answer decides the actual path.
  ASSERT_TRUE(SaveTemplate(GoldenPlan(), prompter, folder.paths().databaseFolder(), QDate(2017, 5, 3)));
  EXPECT_EQ(Bytes(path), Bytes(kGolden));
  // This guards the golden file itself: if it lost its CRLF endings, the byte comparisons would no
  // longer test them.
  EXPECT_TRUE(Bytes(kGolden).contains("\r\n"));
}

TEST(PlanTemplate, LoadThenSaveIsByteExact) {
  TempDataFolder folder;
  ScriptedPrompter prompter;
  TubePlan plan;
  prompter.answerFiles({kGolden});
  // LoadTemplate returns one past the rows applied, and 0 on cancel or refusal.
  EXPECT_EQ(LoadTemplate(plan, prompter, folder.paths().databaseFolder()), 13);  // 12 lines + 1
  const QString again = folder.file("again.tmp");
  prompter.answerFiles({again});
  ASSERT_TRUE(SaveTemplate(plan, prompter, folder.root(), QDate(2017, 5, 3)));
  EXPECT_EQ(Bytes(again), Bytes(kGolden));
}

TEST(PlanTemplate, GapsAreCompactedAndLaterRowsKept) {
  TubePlan plan;
  // Tubes 5 to 8 are left as a gap.
  for (int t : {1, 2, 3, 4, 9, 10}) plan.setRow(t, {QStringLiteral("样品%1").arg(t), "", "", ""});
  const QStringList lines = TemplateLines(plan);
  ASSERT_EQ(lines.size(), 6);
  TubePlan target;
  for (int t = 1; t <= 10; ++t) target.setRow(t, {"阴性对照(-)", "", "", ""});
  // ApplyTemplate returns the count applied, here 6. Tube 9's row lands at 5, and row 7 onward
  // keeps the target's earlier content.
  EXPECT_EQ(ApplyTemplate(target, lines) + 1, 7);
  EXPECT_EQ(target.row(5).name, "样品9");
  EXPECT_EQ(target.row(7).name, "阴性对照(-)");
}

TEST(PlanTemplate, DamagedLinesAndLongFiles) {
  // Extra fields are dropped, missing ones become empty, and a line with no '#' yields an empty
  // row.
  EXPECT_EQ(ParseTemplateLine("样品A#L1#10×#0.5#extra#"), (TubeRow{"样品A", "L1", "10×", "0.5"}));
  EXPECT_EQ(ParseTemplateLine("样品A#L1"), (TubeRow{"样品A", "", "", ""}));
  EXPECT_EQ(ParseTemplateLine("garbage without fields"), TubeRow{});
  QStringList many;
  for (int i = 1; i <= 140; ++i) many << QStringLiteral("样品%1####").arg(i);
  TubePlan plan;
  // Only the first 128 lines are applied. The rest are ignored without error.
  EXPECT_EQ(ApplyTemplate(plan, many), 128);
  EXPECT_EQ(plan.row(128).name, "样品128");
}

TEST(PlanTemplate, MessagesOfEmptyPlanAndCancelledDialogs) {
  TempDataFolder folder;
  ScriptedPrompter prompter;
  TubePlan plan;
  // An empty plan is refused before any dialog. The next save and the load get no file answer, and
  // each reports a cancel.
  EXPECT_FALSE(SaveTemplate(plan, prompter, folder.root(), QDate(2017, 5, 3)));
  plan.setRow(1, {"样品", "", "", ""});
  EXPECT_FALSE(SaveTemplate(plan, prompter, folder.root(), QDate(2017, 5, 3)));
  EXPECT_EQ(LoadTemplate(plan, prompter, folder.root()), 0);
  QStringList errors;
  for (const auto& asked : prompter.asked())
    if (asked.kind == "error") errors << asked.text;
  EXPECT_EQ(errors, QStringList({"没有数据作模板！", "取消存储！", "取消模板调用！"}));
  EXPECT_EQ(ProposedTemplateName(QDate(2017, 5, 3)), "模板2017-05-03.tmp");
}

TEST(PlanTemplate, WriteFailureLeavesTheOldFileAndIsTold) {
  TempDataFolder folder;
  ScriptedPrompter prompter;
  TubePlan plan;
  plan.setRow(1, {"样品", "", "", ""});
  // The parent folder does not exist, so the write fails after the file was chosen.
  prompter.answerFiles({folder.file("missing-folder/x.tmp")});
  EXPECT_FALSE(SaveTemplate(plan, prompter, folder.root(), QDate(2017, 5, 3)));
  // Only the file dialog and the error are expected.
  ASSERT_EQ(prompter.asked().size(), 2);
  EXPECT_EQ(prompter.asked().last().kind, "error");
  EXPECT_TRUE(prompter.asked().last().text.startsWith(folder.file("missing-folder/x.tmp")));
}

// A file that is not a template, or cannot be read at all, is refused by name and leaves the
// plan as it was; it never becomes rows.
TEST(PlanTemplate, WhatIsNoTemplateIsRefusedWholeAndNamed) {
  TempDataFolder folder;
  auto write = [&](const QString& name, const QByteArray& bytes) {
    const QString path = folder.file(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
    return path;
  };
  // The seed is fixed, so the "not text" bytes are the same on every run.
  QByteArray random(5000, Qt::Uninitialized);
  std::mt19937 generator(20261213);
  for (char& byte : random) byte = char(generator() & 0xFF);
  const QString zero = folder.file("zero.tmp");
  // The symlink to /dev/zero makes a file that is not regular and never ends, so this test needs a
  // system that has /dev/zero.
  ASSERT_TRUE(QFile::link("/dev/zero", zero));

  struct Case {
    QString path;
    const char* reason;
  };
  const Case cases[] = {
      {zero, "不是普通文件"},
      {write("random.tmp", random), "不是文字"},
      {write("huge-name.tmp", QByteArray(10'000'000, 'A') + "####\r\n"), "文件过大"},
      {write("long-cell.tmp", NarrowText::encode("样品#" + QString(41, QChar(u'L')) + "#1×##\r\n")), "第1行第2格超过40个字符"},
      {write("prose.tmp", NarrowText::encode("阴性对照(-)####\r\nnot a plan row\r\n")), "第2行"},
      {write("control.tmp", NarrowText::encode("样品\x01#L#1×##\r\n")), "控制字符"},
      {write("empty.tmp", ""), "没有任何试管行"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.toStdString());
    ScriptedPrompter prompter;
    // The plan starts as the golden plan and must compare equal to it after the refusal.
    TubePlan plan = GoldenPlan();
    prompter.answerFiles({c.path});
    EXPECT_EQ(LoadTemplate(plan, prompter, folder.root()), 0);
    EXPECT_EQ(plan.rows(), GoldenPlan().rows());
    QStringList errors;
    for (const auto& asked : prompter.asked())
      if (asked.kind == "error") errors << asked.text;
    // Exactly one error per refused file, and it must name both the path and the reason.
    ASSERT_EQ(errors.size(), 1);
    const QString told = errors[0];
    EXPECT_TRUE(told.contains(c.path)) << told.toStdString();
    EXPECT_TRUE(told.contains(QString::fromUtf8(c.reason))) << told.toStdString();
  }
}

// A cell typed longer than the plan holds is cut, so whatever plan is saved loads again.
TEST(PlanTemplate, CellsAreHeldToThePlansLengthAndStillRoundTrip) {
  TempDataFolder folder;
  ScriptedPrompter prompter;
  TubePlan plan;
  // setRow cuts the cell to kPlanCellLength at once, so a saved plan never holds a cell too long
  // to load.
  plan.setRow(1, {QString(10'000'000, QChar(u'名')), "L1", "1×", ""});
  EXPECT_EQ(plan.row(1).name, QString(kPlanCellLength, QChar(u'名')));
  const QString path = folder.file("cut.tmp");
  // Two answers: the first for the save dialog, the second for the load dialog.
  prompter.answerFiles({path, path});
  ASSERT_TRUE(SaveTemplate(plan, prompter, folder.root(), QDate(2017, 5, 3)));
  TubePlan loaded;
  // 2 means one row applied plus one.
  EXPECT_EQ(LoadTemplate(loaded, prompter, folder.root()), 2);
  EXPECT_EQ(loaded.row(1), plan.row(1));
}
