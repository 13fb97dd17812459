/*
 * Tests the file-backed list of change reasons and the scripted reason questions. A new file
 * starts from startingList, add trims and refuses blanks and repeats, and remove refuses entries
 * that are absent. A second object on the same path reads the changes back.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "base/ChangeReasons.h"
#include "base/Prompter.h"

using namespace tubalyx;

namespace {

TEST(ChangeReasons, StartsWithTheCommonListAndKeepsWhatUsersAddAndRemove) {
  QTemporaryDir dir;
  const QString file = dir.filePath("ChangeReasons.txt");
  ChangeReasons reasons(file);
  EXPECT_EQ(reasons.list(), ChangeReasons::startingList());
  EXPECT_TRUE(reasons.add("  仪器故障后复测 "));
  EXPECT_FALSE(reasons.add("仪器故障后复测"));  // once only
  EXPECT_FALSE(reasons.add("   "));
  EXPECT_TRUE(reasons.remove("录入错误"));
  EXPECT_FALSE(reasons.remove("录入错误"));
  const QStringList kept = ChangeReasons(file).list();  // read back from the file
  EXPECT_TRUE(kept.contains("仪器故障后复测"));
  EXPECT_FALSE(kept.contains("录入错误"));
}

TEST(ChangeReasons, AScriptedReasonIsNeverEmptyAndACancelCancels) {
  QTemporaryDir dir;
  ChangeReasons reasons(dir.filePath("ChangeReasons.txt"));
  ScriptedPrompter prompter;
  // Each answer is used once: the blank is refused and the next answer taken, a null QString
  // cancels, and an empty script also cancels.
  prompter.answerReasons({"  ", " 复检结果 ", QString()});
  EXPECT_EQ(prompter.askReason("修改记录", reasons), QString("复检结果"));  // the blank one is refused
  EXPECT_EQ(prompter.askReason("删除记录", reasons), std::nullopt);
  EXPECT_EQ(prompter.askReason("删除记录", reasons), std::nullopt);  // ran out
}

}  // namespace
