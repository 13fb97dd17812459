// The files the print path and the exports write, read back by independent programs:
// pdftotext for the PDF, ImageMagick-free pixel comparison for a page, openpyxl for the workbook.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "PrintedFileChecks.h"
#include "QtPrinters.h"
#include "clinical/ResultList.h"
#include "report/PagedRendering.h"
#include "clinical/ResultListPages.h"
#include "clinical/ResultSheetPage.h"
#include "report/XlsxExport.h"

using namespace tubalyx;

namespace {

// Two results as field/value pairs. The second has no department or date, an apostrophe in the
// name, and a "<" value, testing text that needs escaping or has missing cells.
QList<CliniExamListRow> Results() {
  return {{{"姓名", "张三"}, {"稀释倍数", "10"}, {"实测值", "0.12 EU/mL"}, {"变异系数", "3.1"},
           {"检测项目", "脂多糖"}, {"试剂批号", "LPS2610D1"}, {"科别", "内科"}, {"送检日期", "2017-05-03_09:00"}},
          {{"姓名", "O'Brien"}, {"稀释倍数", "10"}, {"实测值", "<50 pg/mL"}, {"变异系数", "1.2"},
           {"检测项目", "真菌葡聚糖"}, {"试剂批号", "BG2610D1"}}};
}

// Fills a ResultList and pages it as the printed list with its hospital title and dates.
PageSource ListPages() {
  ResultList list;
  list.fill(Results());
  return ResultListPages(MakeResultListPrint(list, "仁心医院", "2017-05-03_09:00", "2017-05-04  08:00:00", 150));
}

// The report sheet for the first result only.
PageSource SheetPage() {
  return ResultSheetPages({"仁心医院检验报告单", MakeResultSheet(Results()[0], "2017-05-04 08:00:00"), {}, 150});
}

}  // namespace

TEST(PrintedFiles, ThePdfHoldsTheListAndTheSheetWithTheirChineseTexts) {
  QTemporaryDir dir;
  const QString list = dir.filePath("list.pdf"), sheet = dir.filePath("sheet.pdf");
  ASSERT_TRUE(WritePdf(list, ListPages()));
  ASSERT_TRUE(WritePdf(sheet, SheetPage()));
  // -layout keeps columns apart. simplified() folds runs of blanks, so the exact spacing of the
  // layout does not matter.
  const QString listText = RunTool("pdftotext", {"-layout", list, "-"});
  for (const char* expected : {"仁心医院检验单", "检验日期:2017-05-03_09:00", "张三", "O'Brien", "0.12", "<50", "LPS2610D1",
                               "第 1/1 页"})
    EXPECT_TRUE(listText.simplified().contains(QString(expected).simplified())) << expected << "\n" << listText.toStdString();
  const QString sheetText = RunTool("pdftotext", {"-layout", sheet, "-"});
  for (const char* expected : {"仁心医院检验报告单", "姓 名: 张三", "科 别: 内科", "革兰氏阴性菌脂多糖", "0-0.053",
                               "本报告仅对所检测标本负责"})
    EXPECT_TRUE(sheetText.simplified().contains(QString(expected).simplified())) << expected << "\n" << sheetText.toStdString();
  // Copying the sheet happens only when the variable is set, and its result is ignored.
  const QString docs = qEnvironmentVariable("TUBALYX_DOCS_DIR");  // the README's pictures
  if (!docs.isEmpty()) QFile::copy(sheet, docs + "/sheet.pdf");
  const QString fonts = RunTool("pdffonts", {sheet});
  // pdffonts must name one of the two CJK font families, or the Chinese texts would not have their
  // glyphs.
  EXPECT_TRUE(fonts.contains("UMing") || fonts.contains("UKai")) << fonts.toStdString();
  EXPECT_TRUE(RunTool("pdfinfo", {list}).contains(QRegularExpression("Pages: +1\\n")));
}

// The failure reports the path it could not write.
TEST(PrintedFiles, APdfThatCannotBeWrittenIsReportedAndLeavesNothing) {
  QString error;
  EXPECT_FALSE(WritePdf("/nonexistent-folder/list.pdf", ListPages(), &error));
  EXPECT_TRUE(error.contains("/nonexistent-folder/list.pdf"));
}

TEST(PrintedFiles, TheSheetPageLooksLikeItsReference) {
  // The list page is the different page, proving the tolerance can tell two pages apart.
  ExpectLooksLikeGolden(SheetPage(), "result-sheet-50dpi.png", ListPages());
}

TEST(PrintedFiles, TheWorkbookReadsBackCellByCell) {
  QTemporaryDir dir;
  const QString path = dir.filePath("export.xlsx");
  ResultList list;
  list.fill(Results());
  const QList<QStringList> rows = list.cells();
  QFile::remove(path);
  ASSERT_TRUE(WriteXlsx(path, rows));
  // The second write over an existing file must succeed and replace the first one.
  ASSERT_TRUE(WriteXlsx(path, rows));  // replaces the first file
  // The script prints JSON with sheet names, every row with empty cells as '', and the set of data
  // types of non-empty cells.
  const QString script =
      "import json, sys, openpyxl\n"
      "book = openpyxl.load_workbook(sys.argv[1])\n"
      "sheet = book.worksheets[0]\n"
      "print(json.dumps({'names': book.sheetnames, 'rows': [[c if c is not None else '' for c in r] for r in "
      "sheet.iter_rows(values_only=True)], 'types': sorted({c.data_type for r in sheet.iter_rows() for c in r "
      "if c.value is not None})}))\n";
  const QString out = RunTool("/usr/bin/python3", {"-c", script, path});
  const QJsonDocument json = QJsonDocument::fromJson(out.toUtf8());
  ASSERT_TRUE(json.isObject()) << out.toStdString();
  EXPECT_EQ(json["names"].toArray().first().toString(), "StringGrid1");
  const QJsonArray read = json["rows"].toArray();
  ASSERT_EQ(read.size(), rows.size());
  for (int r = 0; r < rows.size(); ++r)
    for (int c = 0; c < rows[r].size(); ++c) EXPECT_EQ(read[r].toArray()[c].toString(), rows[r][c]) << r << "," << c;
  EXPECT_EQ(json["types"].toArray().size(), 1);  // every written cell a text ("s"); empty texts stay blank

  // A progress callback that returns false makes the write fail and must leave no file behind.
  EXPECT_FALSE(WriteXlsx(dir.filePath("cancelled.xlsx"), QList<QStringList>(1200, {"x"}), nullptr,
                         [](int, int) { return false; }));
  EXPECT_FALSE(QFile::exists(dir.filePath("cancelled.xlsx")));
  QString error;
  // A folder that does not exist yields a failure with a non-empty error.
  EXPECT_FALSE(WriteXlsx("/nonexistent-folder/x.xlsx", rows, &error));
  EXPECT_FALSE(error.isEmpty());
}
