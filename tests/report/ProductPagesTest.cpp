// The printed documents of a product analysis: the single-sample report, the kinetic-curve
// sheet and the standard-curve sheet drawn on a recording canvas, and all four written to PDF
// and rendered, from a run analysed by the real analysis.
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "AnalysisFixture.h"
#include "PrintedFileChecks.h"
#include "PrintedTextBoxes.h"
#include "QtPrinters.h"
#include "TempDataFolder.h"
#include "base/NarrowText.h"
#include "base/Prompter.h"
#include "product/ProductAnalysis.h"
#include "report/ProductKineticSheetPage.h"
#include "report/ProductRunReportPage.h"
#include "report/ProductSampleReportPage.h"
#include "report/ProductStandardSheetPage.h"
#include "report/RecordingCanvas.h"

using namespace tubalyx;

namespace {

// The first entry is the notes' heading; the sample report prints only the entries after it, one
// per line, starting at 1、透析用水.
const QStringList kNotes = {"建议与解析：", "1、透析用水", "2、透析液", "3、透析浓缩液", "4、透析置换液",
                            "5、细胞培养液", "6、其他类别", "注：本检测依据《中国药典》"};

// The fixture run (three standard concentrations, samples, controls) through the analysis.
struct AnalysedRun {
  // Members are built in declaration order, so the temporary folder and the prompter exist before
  // analysis is given folder.paths() and the prompter.
  TempDataFolder folder;
  ScriptedPrompter prompter;
  ProductAnalysis analysis{folder.paths(), prompter};
  AnalysedRun() {
    QStringList scrambled;  // as the file holds them
    // The fixture lines go through EncodeProductDataLines and back through NarrowText::decode, so
    // open parses text in the form the data file holds rather than the fixture's own strings.
    for (const QByteArray& line : EncodeProductDataLines(fixture::RunLines())) scrambled << NarrowText::decode(line);
    analysis.open(ParseProductDataLines(scrambled));
  }

  // The head, regression texts and grid come from the analysed run; the hospital, the twelve
  // column headers and the notes are fixed test values.
  ProductRunReport runReport() const {
    ProductRunReport r;
    r.hospital = "仁心医院";
    r.head = MakeRunReportHead(analysis.head());
    r.equation = analysis.equationText();
    r.correlation = analysis.correlationText();
    r.headers = {"管号", " 试管名称 ", "样品批号", "稀释/浓度", "标准内毒素EU/mL", "回收率％",
                 "达限时间", "平均时间", "变异系数CV％", "实测值EU/mL", " 参考浓度", " 检测结果"};
    r.grid = analysis.grid();
    r.notes = kNotes;
    return r;
  }
  // Takes the first twenty tubes: tube numbers start at 1 and the grid at 0, so tube n reads its
  // excluded flag from grid row n − 1 and its curve from analysis.readings(n).
  ProductKineticSheet kineticSheet() const {
    ProductKineticSheet s;
    s.head = analysis.head();
    s.printedAt = "2017-05-04  08:00:00";
    for (int tube = 1; tube <= 20; ++tube)
      s.tubes.push_back({tube, IsExcluded(analysis.grid()[size_t(tube - 1)]), analysis.readings(tube)});
    s.intervalSeconds = analysis.intervalSeconds();
    s.temperatures = analysis.temperatures();
    return s;
  }
  ProductStandardSheet standardSheet() const {
    StandardCurvePlot plot;
    plot.curve = *analysis.curve();
    plot.points = analysis.fittedPoints();
    plot.longestOnsetSeconds = analysis.longestStandardOnset();
    return {analysis.head()[HeadField::TestDate], plot, analysis.equationText(), analysis.correlationText(),
            "2017-05-04  08:00:00", 150};
  }
};

// No verdict is set, so this report also serves as the bare case whose head prints no verdict
// line.
ProductSampleReport SampleReport() {
  ProductSampleReport r;
  r.siteName = "仁心医院";
  r.hospital = "仁心医院";
  r.lot = "L1";
  r.sampleName = "样品A";
  r.department = "透析室";
  r.sampledAt = r.receivedAt = "2017-05-03 09:41:07";
  // The six cells print as labels and values; the test finds 2.500 and 68.52 together on the row
  // at y 1162.
  r.resultTable = {"项     目", "检测结果（EU/mL） ", "回收率（%） ", "细菌内毒素检测", "2.500", "68.52"};
  r.notes = kNotes;
  r.tester = "张三";
  r.reviewer = "李四";
  r.reviewDate = "2017-05-04 08:00:00";
  return r;
}

TEST(ProductPages, SampleReportCentresTheHospitalAndPrintsTheChosenSample) {
  RecordingCanvas canvas;
  DrawProductSampleReport(canvas, SampleReport());  // scale 150
  const QStringList texts = canvas.callsOf("text");
  EXPECT_EQ(texts.first(), "text 2001,300 仁心医院");  // (1570 - 59 x 4) x 1.5
  EXPECT_TRUE(texts.contains("text 1470,525 细菌内毒素检测报告单"));
  EXPECT_TRUE(texts.contains("text 420,825 样本条码/编号（批号）： L1"));
  EXPECT_TRUE(texts.contains("text 1770,915 采样时间： 2017-05-03 09:41:07"));
  EXPECT_TRUE(texts.contains("text 1470,1162 2.500"));
  EXPECT_TRUE(texts.contains("text 3270,1162 68.52"));
  // Notes lines 1 to 7, after the heading line "建议与解析：".
  EXPECT_TRUE(texts.contains("text 450,1350 1、透析用水"));
  EXPECT_TRUE(texts.contains("text 450,1845 注：本检测依据《中国药典》"));
  // The notes' heading entry is drawn nowhere on the page.
  EXPECT_TRUE(texts.filter("建议与解析").isEmpty());
  EXPECT_TRUE(texts.contains("text 420,2160 *本报告仅对所检测标本负责。"));
}

TEST(ProductPages, KineticSheetScalesThePlotAndKeepsTheTemperatureInItsStrip) {
  ProductKineticSheet sheet;
  sheet.head[HeadField::IncubatorTemp] = "37.0";
  // Readings are in tenths of a percent: the first fifteen at 1000 print 100.0 %, and the rest at
  // 990 print 99.0 %.
  std::vector<double> flat(360, 990);
  for (int k = 0; k < 15; ++k) flat[size_t(k)] = 1000;
  sheet.tubes = {{1, false, flat}, {2, true, flat}};
  sheet.temperatures = {370, 400};  // the second 3 °C too warm
  RecordingCanvas canvas;
  DrawProductKineticSheet(canvas, sheet);  // scale 150: origin (750, 3975), divisions of 300
  const QStringList texts = canvas.callsOf("text"), lines = canvas.callsOf("line"), calls = canvas.calls();
  EXPECT_TRUE(texts.contains("text 495,600 检验日期:"));
  EXPECT_TRUE(texts.contains("text 1995,735 反应器温度:37.0℃"));
  // At scale 150 the 1700 units become 3975 − 1425 = 2550, and the time axis's 2150 become 3975 −
  // 750 = 3225.
  EXPECT_TRUE(lines.contains("line 750,3975 750,1425"));   // transmittance axis, 1700 units
  EXPECT_TRUE(lines.contains("line 750,3975 3975,3975"));  // time axis, 2150 units
  // 3975 − 7 × 300 = 1875, and its label 110.0 sits 54 above it just as 40.0 sits at 3921 by the
  // axis, so each division adds 10 %.
  EXPECT_TRUE(lines.contains("line 750,1875 3750,1875"));  // the 7th grid line
  EXPECT_TRUE(texts.contains("text 516,3921 40.0"));
  EXPECT_TRUE(texts.contains("text 516,1821 110.0"));
  EXPECT_TRUE(texts.contains("text 3687,4011 60.0"));
  // Both tubes end at 99 % after 60 minutes; the excluded one in light grey.
  EXPECT_EQ(lines.filter(QRegularExpression(" 3750,2205$")).size(), 2);
  EXPECT_TRUE(calls.contains("pen #d3d3d3 7.5"));
  // Temperatures at 10 and 20 seconds: 37.0 on the strip's middle, 40.0 held at its top.
  EXPECT_TRUE(lines.contains("line 758,4350 766,4200"));
}

TEST(ProductPages, StandardSheetRedrawsThePictureFourTimesOver) {
  const AnalysedRun run;
  ProductStandardSheet sheet = run.standardSheet();
  // Overriding the scale to 100 makes the recorded positions the layout's own units.
  sheet.scalePercent = 100;
  RecordingCanvas canvas;
  DrawProductStandardSheet(canvas, sheet);
  const QStringList texts = canvas.callsOf("text");
  EXPECT_EQ(texts.first(), "text 330,300 2017-05-03_09:41:07 标准曲线");
  EXPECT_TRUE(canvas.callsOf("fill").isEmpty());  // no screen background on paper
  EXPECT_TRUE(canvas.callsOf("line").contains("line 430,2200 2830,2200"));  // the picture's x axis
  // One marker is drawn for each fitted standard point, and the run has three standard
  // concentrations.
  EXPECT_EQ(canvas.callsOf("ellipse").size(), 3);
  EXPECT_TRUE(texts.contains("text 330,2450 回归方程：LgTg=2.8785-0.3333LgC"));
  EXPECT_TRUE(texts.contains("text 330,2650 浓度范围:0.03125--2"));
}

const VerdictHead kVerdict{"无法判断（12 项无法判断）", "药典协调标准（细菌内毒素）"};

// Each document of a run carries its overall verdict and criteria set in its head, in the PDF's
// text, and neither text touches another text or crosses a rule of the page.
TEST(ProductPages, EveryDocumentCarriesTheVerdictInItsHeadWithoutOverlapping) {
  const AnalysedRun run;
  ProductRunReport report = run.runReport();
  // At 100 %, so the recorded positions are the layout's own units.
  report.verdict = kVerdict;
  report.scalePercent = 100;
  ProductSampleReport sample = SampleReport();
  sample.verdict = kVerdict;
  sample.scalePercent = 100;
  ProductKineticSheet sheet = run.kineticSheet();
  sheet.verdict = kVerdict;
  sheet.scalePercent = 100;
  const struct {
    const char* name;
    PageSource pages;
  } documents[] = {{"run report", ProductRunReportPages(report)},
                   {"sample report", ProductSampleReportPages(sample)},
                   {"kinetic sheet", ProductKineticSheetPages(sheet)}};
  const QStringList heads = {VerdictHeadText(kVerdict), CriteriaHeadText(kVerdict)};
  EXPECT_EQ(heads, QStringList({"有效性结论：无法判断（12 项无法判断）", "判定标准：药典协调标准（细菌内毒素）"}));
  QTemporaryDir dir;
  for (const auto& d : documents) {
    SCOPED_TRACE(d.name);
    const QString pdf = dir.filePath(QString(d.name) + ".pdf");
    // ASSERT_TRUE returns from the whole test, so a PDF that cannot be written skips the remaining
    // documents and the bare check as well.
    ASSERT_TRUE(WritePdf(pdf, d.pages));
    ExpectPdfTexts(pdf, heads);
    RecordingCanvas canvas;
    // Only the first page is drawn, since that is where both heads are expected.
    d.pages.drawPage(0, canvas);
    // Boxes are measured from the recorded font and text calls with QFontMetricsF in the print
    // faces.
    const std::vector<PrintedText> texts = PrintedTexts(canvas.calls());
    const std::vector<QLineF> lines = PrintedLines(canvas.calls());
    int found = 0;
    for (const PrintedText& head : texts) {
      if (!heads.contains(head.text)) continue;
      ++found;
      // 2930 is where the run report's rules end on the right.
      EXPECT_LE(head.box.right(), 2930) << head.text.toStdString();
      for (const PrintedText& other : texts) {
        // Skipping by text skips every text equal to the head, not only the head itself.
        if (other.text == head.text) continue;
        EXPECT_FALSE(head.box.intersects(other.box)) << head.text.toStdString() << " / " << other.text.toStdString();
      }
      // Crosses catches only horizontal and vertical rules, and it shrinks the box by one unit on
      // each side so edges that merely touch do not count.
      for (const QLineF& line : lines)
        EXPECT_FALSE(Crosses(line, head.box)) << head.text.toStdString() << " / line " << line.x1() << "," << line.y1()
                                              << " " << line.x2() << "," << line.y2();
    }
    // Texts matching either head are counted, so the two heads must account for exactly two drawn
    // texts.
    EXPECT_EQ(found, 2);
  }
  // Without a judged run the heads stay as they were.
  RecordingCanvas bare;
  DrawProductSampleReport(bare, SampleReport());
  // Without a verdict no recorded call carries the verdict label.
  EXPECT_TRUE(bare.calls().filter("有效性结论").isEmpty());
}

TEST(ProductPages, EachDocumentAsPdfAndAsAPicture) {
  const AnalysedRun run;
  const struct {
    PageSource pages;
    QString golden;
    QStringList texts;
  } documents[] = {
      {ProductRunReportPages(run.runReport()), "product-run-report-50dpi.png",
       {"仁心医院", "Tubalyx（Tubalyx）检测报告", "检验日期:2017-05-03_09:41:07", "仪器编号：12345", "工作波长：405",
        "回归方程: LgTg=2.8785-0.3333LgC", "样品A", "1200.0", "68.52", "2.500", "EU/mL", "第 1/1 页"}},
      {ProductSampleReportPages(SampleReport()), "product-sample-report-50dpi.png",
       {"细菌内毒素检测报告单", "样本类别： 样品A", "科室名称：透析室", "68.52", "审核者: 李四"}},
      {ProductKineticSheetPages(run.kineticSheet()), "product-kinetic-sheet-50dpi.png",
       {"检验员:张三", "透光率％", "分钟", "110.0", "60.0"}},
      {ProductStandardSheetPages(run.standardSheet()), "product-standard-sheet-50dpi.png",
       {"2017-05-03_09:41:07 标准曲线", "相关系数：", "浓度范围:0.03125--2", "LgC"}},
  };
  QTemporaryDir dir;
  // When this variable is set, each PDF written is also copied into that folder.
  const QString docs = qEnvironmentVariable("TUBALYX_DOCS_DIR");  // the README's pictures
  for (std::size_t i = 0; i < std::size(documents); ++i) {
    const QString pdf = dir.filePath(QString::number(i) + ".pdf");
    ASSERT_TRUE(WritePdf(pdf, documents[i].pages));
    ExpectPdfTexts(pdf, documents[i].texts);
    // Each document is paired with the next one, wrapping around so that the standard sheet at
    // index 3 pairs with the run report at index 0.
    ExpectLooksLikeGolden(documents[i].pages, documents[i].golden, documents[(i + 1) % std::size(documents)].pages);
    // The PDF is named after the golden file with -50dpi.png replaced by .pdf, e.g.
    // product-run-report.pdf; QFile::copy does not overwrite a file that already exists.
    if (!docs.isEmpty()) QFile::copy(pdf, docs + "/" + QString(documents[i].golden).replace("-50dpi.png", ".pdf"));
  }
}

}  // namespace
