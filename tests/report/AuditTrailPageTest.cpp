// The printed audit trail: every row lands on exactly one page, a value too long for its column
// wraps and comes back whole, a row taller than a page goes on over the next, and every page
// carries the head and its number. The PDF is landscape.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTemporaryDir>

#include "PrintedFileChecks.h"
#include "report/AuditTrailPage.h"
#include "report/PagedRendering.h"
#include "report/RecordingCanvas.h"

using namespace tubalyx;

namespace {

// The eleven captions, one per column; 原值 and 新值 are the ones the tests look up.
const QStringList kCaptions{"序号", "时间", "用户", "工作站", "操作", "表", "记录", "字段", "原值", "新值", "原因"};

// Each row's record cell holds " 管" plus its sequence, so every row draws one unique text that the
// page test can count.
QStringList Row(int sequence, const QString& newValue = "86.0 pg/mL") {
  return {QString::number(sequence), "2026-12-13 10:00:00", "TEVO", "lab-pc-1", "修改记录", "CliniExamList",
          QString("\\Clini\\202612\\x.dat 2026-12-13 08:30:15 管%1 张三").arg(sequence), "实测值", "85.2 pg/mL",
          newValue, "录入错误"};
}

// Filter text, print time, count text, captions and rows. The count text stays fixed whatever the
// rows are.
AuditTrailPrint Print(QList<QStringList> rows) {
  return {"时间 2026-11-13 至 2026-12-13；用户 全部；操作 全部；记录 全部", "2026-12-13 18:00:00", "共 3 行", kCaptions,
          std::move(rows)};
}

struct Drawn {
  double x, y;
  QString text;
};

// What one page drew, text by text.
QList<Drawn> TextsOf(const PageSource& pages, int page) {
  // Records the page's draw calls and keeps only "text x,y string" entries. Any other call is
  // ignored.
  RecordingCanvas canvas;
  pages.drawPage(page, canvas);
  QList<Drawn> texts;
  static const QRegularExpression entry("^text (-?[0-9.]+),(-?[0-9.]+) (.*)$");
  for (const QString& call : canvas.callsOf("text")) {
    const QRegularExpressionMatch m = entry.match(call);
    if (m.hasMatch()) texts.push_back({m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3)});
  }
  return texts;
}

bool Holds(const QList<Drawn>& texts, const QString& text) {
  return std::any_of(texts.begin(), texts.end(), [&](const Drawn& d) { return d.text == text; });
}

// The texts drawn in the column whose caption stands at the same x, over every page, in order.
QString ColumnText(const PageSource& pages, const QString& caption) {
  QString joined;
  for (int page = 0; page < pages.pageCount; ++page) {
    const QList<Drawn> texts = TextsOf(pages, page);
    const auto head = std::find_if(texts.begin(), texts.end(), [&](const Drawn& d) { return d.text == caption; });
    if (head == texts.end()) return "no caption " + caption;
    for (const Drawn& d : texts)
      if (d.x == head->x && d.y > head->y) joined += d.text;
  }
  return joined;
}

TEST(AuditTrailPage, EveryRowLandsOnExactlyOnePageUnderTheHead) {
  QList<QStringList> rows;
  for (int i = 1; i <= 120; ++i) rows << Row(i);
  const PageSource pages = AuditTrailPages(Print(rows));
  // 120 rows must overflow one page, or the page-break checks below prove nothing.
  ASSERT_GE(pages.pageCount, 2);
  EXPECT_TRUE(pages.landscape);
  QMap<QString, int> seen;
  for (int page = 0; page < pages.pageCount; ++page) {
    const QList<Drawn> texts = TextsOf(pages, page);
    for (const QString& head : QStringList{"审计追踪", "筛选：时间 2026-11-13 至 2026-12-13；用户 全部；操作 全部；记录 全部",
                                "打印时间：2026-12-13 18:00:00", "共 3 行", "原值", "新值",
                                QString("第  %1/%2  页").arg(page + 1).arg(pages.pageCount)})
      EXPECT_TRUE(Holds(texts, head)) << head.toStdString() << " on page " << page + 1;
    // Counts every record text across all pages. A row that is dropped or repeated on two pages
    // breaks the exactly-once check.
    for (const Drawn& d : texts)
      if (d.text.contains(" 管")) ++seen[d.text];
  }
  ASSERT_EQ(seen.size(), 120);
  for (auto it = seen.begin(); it != seen.end(); ++it) EXPECT_EQ(it.value(), 1) << it.key().toStdString();
}

TEST(AuditTrailPage, LongValuesWrapAndComeBackWholeEvenOverAPageBreak) {
  const QString longValue = QString("临床备注").repeated(40);           // a few lines
  const QString hugeValue = QString("溶血标本重新采集").repeated(700);  // taller than a page
  // The huge value is 8 × 700 = 5600 characters, which spills over a page break inside one cell.
  const PageSource pages = AuditTrailPages(Print({Row(1, longValue), Row(2, "短"), Row(3, hugeValue), Row(4)}));
  EXPECT_GE(pages.pageCount, 3);
  // The pieces are joined with no separator, so wrapping must neither add nor lose a single
  // character.
  EXPECT_EQ(ColumnText(pages, "新值"), longValue + "短" + hugeValue + "86.0 pg/mL");
  // Text drawn below the table's foot would be cut off by the paper.
  for (int page = 0; page < pages.pageCount; ++page)
    for (const Drawn& d : TextsOf(pages, page)) {
      // The page number sits in the foot and is exempt. Every other text must stay above 4520.
      if (d.text.startsWith("第")) continue;
      EXPECT_LT(d.y, 4520) << d.text.toStdString();
    }
}

TEST(AuditTrailPage, NoRowsStillPrintsTheHeadAndSaysSo) {
  const PageSource pages = AuditTrailPages(Print({}));
  ASSERT_EQ(pages.pageCount, 1);
  const QList<Drawn> texts = TextsOf(pages, 0);
  EXPECT_TRUE(Holds(texts, "（无记录）"));
  EXPECT_TRUE(Holds(texts, "第  1/1  页"));
}

TEST(AuditTrailPage, WrappingKeepsEveryCharacterAndBreaksOnlyBetweenThem) {
  const struct {
    const char* name;
    QString text;
    double width;
    QStringList lines;
  } cases[] = {
      {"empty", "", 100, {""}},
      {"fits", "abc", 100, {"abc"}},
      {"narrow letters", "abcdef", 60, {"ab", "cd", "ef"}},  // 0.6 × 50 = 30 each
      {"wide characters", "张三李四", 100, {"张三", "李四"}},
      {"own line breaks", "a\nb", 100, {"a", "b"}},
      {"one character wider than the column", "张", 10, {"张"}},
      {"a pair of halves stays together", QString::fromUcs4(U"𠀀𠀀"), 60, {QString::fromUcs4(U"𠀀"), QString::fromUcs4(U"𠀀")}},
  };
  // With size 50, a narrow letter takes 0.6 × 50 = 30, so 60 holds two. A character wider than the
  // column still gets its own line. A surrogate pair is never split, and empty text gives one
  // empty line.
  for (const auto& c : cases) EXPECT_EQ(WrapToWidth(c.text, c.width, 50), c.lines) << c.name;
}

TEST(AuditTrailPage, ThePdfIsLandscapeAndHoldsTheRows) {
  QTemporaryDir dir;
  const QString pdf = dir.filePath("trail.pdf");
  ASSERT_TRUE(WritePdf(pdf, AuditTrailPages(Print({Row(1), Row(2)}))));
  const QString info = RunTool("pdfinfo", {pdf});
  // 842 × 595 points is A4 lying on its side. pdftotext prints the page number with single blanks.
  EXPECT_TRUE(info.contains(QRegularExpression("Page size: +84[12][.0-9]* x 595[.0-9]* pts"))) << info.toStdString();
  ExpectPdfTexts(pdf, {"审计追踪", "管1 张三", "85.2 pg/mL", "86.0 pg/mL", "第 1/1 页"});
}

}  // namespace
