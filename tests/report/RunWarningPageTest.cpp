// The run report's page of early warnings: each warning with its run time, pages of 25, and
// no page at all for a run without warnings.
#include <gtest/gtest.h>

#include "report/RecordingCanvas.h"
#include "report/RunWarningPage.h"

using namespace tubalyx;

namespace {

// section(' ', 2, -1) drops the call name and the coordinate pair, so tests compare only drawn
// text, whatever its position.
QStringList TextsOf(const RecordingCanvas& canvas) {
  QStringList texts;
  for (const QString& call : canvas.callsOf("text")) texts << call.section(' ', 2, -1);
  return texts;
}

}  // namespace

TEST(RunWarningPage, ListsEachWarningWithItsRunTime) {
  ProductRunReport report;
  report.hospital = "某医院";
  report.head[0] = "2017-05-03_09:41:07";
  // The second warning has an empty tube field, and its run time is 3725 s.
  AddWarningPages(report, {{"阴性对照达限", "7", 890, "阴性对照达限：第7管 890 s"},
                           {"温度超出37±1℃", "", 3725, "温度超出37±1℃：38.6℃，自 3655 s 起已超过1分钟"}});
  ASSERT_EQ(report.furtherPages.size(), 1u);
  RecordingCanvas canvas;
  // Each furtherPages entry draws one page on a canvas at a scale percent, here 100.
  report.furtherPages[0](canvas, 100);
  const QStringList texts = TextsOf(canvas);
  EXPECT_TRUE(texts.contains("检验日期:2017-05-03_09:41:07"));
  // The run time prints as hh:mm:ss: 890 s is 0 h 14 min 50 s.
  EXPECT_TRUE(texts.contains("00:14:50"));
  EXPECT_TRUE(texts.contains("阴性对照达限：第7管 890 s"));
  // 3725 s is 1 h 2 min 5 s.
  EXPECT_TRUE(texts.contains("01:02:05"));
  EXPECT_TRUE(texts.contains("预警  1/1  页"));
}

TEST(RunWarningPage, PagesFollowTheNumberOfWarnings) {
  const struct {
    int warnings, pages;
  } cases[] = {{0, 0}, {1, 1}, {25, 1}, {26, 2}, {51, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.warnings);
    QList<StoredRunWarning> warnings;
    // Only the count matters here, so every warning has the same text and run times just step by
    // 10 s.
    for (int i = 0; i < c.warnings; ++i) warnings << StoredRunWarning{"读数缺失", QString::number(i + 1), 10 * i, "读数缺失"};
    ProductRunReport report;
    AddWarningPages(report, warnings);
    EXPECT_EQ(int(report.furtherPages.size()), c.pages);
  }
}
