/*
 * Tests reading, writing, storing and encrypting standard curve files against a reference file
 * kept with the sources. Written bytes are compared byte for byte with that reference. Parsed line
 * lists show which kinds of damage still yield a curve, and with how many points. Storing and
 * encrypting go through a ScriptedPrompter that answers file, question and reason dialogs in the
 * order they were queued, and records every text and title it was shown. The encryption tests
 * cover the double-tube and single-tube layouts, the derived file names, and a folder run that
 * writes encrypted files and a trend file.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "AuditTrailRows.h"
#include "QtPrinters.h"
#include "TempDataFolder.h"
#include "base/NarrowText.h"
#include "base/Prompter.h"
#include "kinetics/Scramblers.h"
#include "product/CurveEncryption.h"
#include "product/CurveFile.h"
#include "product/CurveFileStore.h"
#include "product/ReferenceCurve.h"

using namespace tubalyx;

namespace {

// The reference path is joined at compile time from TUBALYX_SOURCE_DIR, so the test reads the file
// straight from the source tree rather than from a copy.
const QString kGolden = QStringLiteral(TUBALYX_SOURCE_DIR "/tests/data/curve_TTR_P.std");

CurveFileHead Head() {
  return {{"2017-05-03_09:41:07", "张三", "LOT1", "0.125", "S2", "W1", "25", "37", "405"}};
}

const StandardCurve kQuadratic{CurveKind::Quadratic, 2.9165, -0.2133, 0.0188, 0.9999, 0.005, 5};
// 0.05 appears twice, so repeated concentrations must each keep their own pair of lines;
// ReadingTheReference reads the second one back as points[2] with onset 1720.
const std::vector<StandardPointText> kPoints = {
    {"0.005", "3200"}, {"0.05", "1700"}, {"0.05", "1720"}, {"0.5", "950"}, {"5", "600"}};

QByteArray Bytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(CurveFile, WrittenBytesMatchTheReference) {
  TempDataFolder folder;
  const QString path = folder.file("LOT1_S2.std");
  ASSERT_TRUE(WriteCurveFile(path, Head(), kQuadratic, kPoints));
  EXPECT_EQ(Bytes(path), Bytes(kGolden));  // GBK head, CR LF, one value per line
  // The file name gets the _L suffix only for a linear curve; a quadratic curve's file is just the
  // two lots joined by an underscore.
  EXPECT_EQ(CurveFileName("LOT1", "S2", CurveKind::Quadratic), "LOT1_S2.std");
  EXPECT_EQ(CurveFileName("LOT1", "S2", CurveKind::Linear), "LOT1_S2_L.std");
}

TEST(CurveFile, LineBreaksInAHeadTextDoNotShiftTheLayout) {
  CurveFileHead head = Head();
  // Each of CR and LF becomes a space, so "张\r\n三" turns into "张  三" with two spaces and stays on
  // one line.
  head.lines[1] = "张\r\n三";
  const QStringList lines = CurveFileLines(head, kQuadratic, kPoints);
  EXPECT_EQ(lines[1], "张  三");
  // 18 fixed lines plus two per point: 18 + 2 × 5 = 28 for the five points of kPoints.
  EXPECT_EQ(lines.size(), 18 + 2 * 5);
}

TEST(CurveFile, StoreAsksAndConfirms) {
  AuditedDataFolder data;
  TempDataFolder& folder = data.folder;
  const QString path = folder.file("LOT1_S2.std");
  ScriptedPrompter prompter;
  // Cancelled dialog.
  EXPECT_FALSE(StoreCurveFile(prompter, data.audit(), folder.root(), "LOT1", "S2", Head(), kQuadratic, kPoints));
  EXPECT_EQ(prompter.texts().last(), "取消标准曲线存储！");
  // New file, then the same name again: declined, then accepted with a reason.
  prompter.answerFiles({path, path, path});
  prompter.answerQuestions({false, true});
  prompter.answerReasons({"复检"});
  EXPECT_TRUE(StoreCurveFile(prompter, data.audit(), folder.root(), "LOT1", "S2", Head(), kQuadratic, kPoints));
  EXPECT_EQ(Bytes(path), Bytes(kGolden));
  StandardCurve other = kQuadratic;
  other.a = 3;
  // Declining the overwrite returns false, shows the question and then the refusal text, and
  // leaves the file's bytes untouched, as the next check confirms.
  EXPECT_FALSE(StoreCurveFile(prompter, data.audit(), folder.root(), "LOT1", "S2", Head(), other, kPoints));
  EXPECT_EQ(prompter.texts().mid(prompter.texts().size() - 2),
            (QStringList{"同名文件已存在，是否复盖？", "不用复盖"}));
  EXPECT_EQ(Bytes(path), Bytes(kGolden));
  // The accepted overwrite takes the queued reason 复检, and the new coefficient a = 3 reads back
  // from the file.
  EXPECT_TRUE(StoreCurveFile(prompter, data.audit(), folder.root(), "LOT1", "S2", Head(), other, kPoints));
  EXPECT_EQ(ReadCurveFile(path)->curve.a, 3);
}

TEST(CurveFile, ReadingTheReference) {
  QString error;
  const auto loaded = ReadCurveFile(kGolden, &error);
  ASSERT_TRUE(loaded) << error.toStdString();
  EXPECT_TRUE(loaded->hasMarker);
  EXPECT_EQ(loaded->curve.kind, CurveKind::Quadratic);
  EXPECT_EQ(loaded->curve.a, 2.9165);
  EXPECT_EQ(loaded->curve.c, 0.0188);
  EXPECT_EQ(loaded->curve.r, 0.9999);
  EXPECT_EQ(loaded->curve.cmax, 5);
  // The threshold stays a text. tmin is 3200 and tmax is 600, the onsets at the lowest and highest
  // concentration, not the smaller and larger of the two numbers.
  EXPECT_EQ(loaded->thresholdText, "95");
  ASSERT_EQ(loaded->points.size(), 5u);
  EXPECT_EQ(loaded->points[2].onset, "1720");
  EXPECT_EQ(loaded->tmin, 3200);
  EXPECT_EQ(loaded->tmax, 600);
}

TEST(CurveFile, LayoutsAndLineCounts) {
  std::vector<StandardPointText> twelve;
  for (int i = 0; i < 12; ++i) twelve.push_back({QString::number(i + 1), "1000"});
  // The fields are kind, a, b, c, r, cmin and cmax. b = -1/3 checks how a value with no short
  // decimal form is written.
  StandardCurve linear{CurveKind::Linear, 2.878494, -1.0 / 3, 0, -1, 1, 12};
  const QStringList linearLines = CurveFileLines(Head(), linear, twelve);
  EXPECT_EQ(linearLines.size(), 41);
  // A linear layout has no c line, which is why it runs to 41 lines against 42 for a quadratic
  // one. After a and b come r, cmin, cmax, the threshold 95, the marker TTR and the point count
  // 12. b is written with 15 significant digits and reads back as that rounded value.
  EXPECT_EQ(linearLines.mid(9, 8),
            (QStringList{"2.878494", "-0.333333333333333", "-1", "1", "12", "95", "TTR", "12"}));
  EXPECT_EQ(CurveFileLines(Head(), kQuadratic, twelve).size(), 42);

  const auto back = ParseCurveLines(linearLines);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->curve.kind, CurveKind::Linear);
  EXPECT_EQ(back->curve.b, -0.333333333333333);
  EXPECT_EQ(back->curve.r, -1);
  EXPECT_EQ(back->points.size(), 12u);
  EXPECT_EQ(back->tmin, 1000);
}

TEST(CurveFile, DamagedFiles) {
  QStringList lines = NarrowText::readLines(kGolden);
  struct Case {
    const char* what;
    QStringList lines;
    bool curve;
    bool marker;
    std::size_t points;
  };
  QStringList notNumber = lines;
  // Index 10 holds b. One coefficient that is not a number loses the whole curve.
  notNumber[10] = "-0.21x";
  QStringList otherThreshold = lines;
  // Index 15 is the threshold line of a quadratic file. Changing it to 90 still leaves the marker
  // recognised and all five points read.
  otherThreshold[15] = "90";
  QStringList points0 = lines;
  // Points start at index 18 as concentration and onset pairs, so index 20 is the second pair's
  // concentration; a "0" there keeps only the first pair.
  points0[20] = "0";  // a concentration line "0" ends the points
  const Case cases[] = {
      {"truncated after the coefficients", lines.mid(0, 12), true, false, 0},
      {"empty file", {}, true, false, 0},
      {"coefficient not a number", notNumber, false, false, 0},
      {"line 17 TTR_P with another threshold", otherThreshold, true, true, 5},
      {"half a point pair at the end", lines.mid(0, 21), true, true, 1},
      {"points end at a concentration 0", points0, true, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QString error;
    const auto loaded = ParseCurveLines(c.lines, &error);
    ASSERT_EQ(loaded.has_value(), c.curve);
    if (!loaded) {
      // Every refused parse reports the same single message, whichever line was at fault.
      EXPECT_EQ(error, "标准曲线文件内容错误！");
      continue;
    }
    EXPECT_EQ(loaded->hasMarker, c.marker);
    EXPECT_EQ(loaded->points.size(), c.points);
  }
  QString error;
  // A file that cannot be opened gives no curve and a non-empty error.
  EXPECT_FALSE(ReadCurveFile("/nonexistent/x.std", &error));
  EXPECT_FALSE(error.isEmpty());
}

// Std/<lots>.std as a link to an endless device: refused with the file's name wherever a
// curve file is read (analysis, reference curve of a run), never read into memory.
TEST(CurveFile, ALinkToAnEndlessDeviceIsRefusedByName) {
  TempDataFolder folder;
  const QString path = folder.file("LOT1_S2.std");
  ASSERT_TRUE(QFile::link("/dev/zero", path));
  QString error;
  EXPECT_FALSE(ReadCurveFile(path, &error));
  EXPECT_TRUE(error.contains(path) && error.contains("不是普通文件")) << error.toStdString();
  error.clear();
  // The reference curve of a run is read through a separate call, which must refuse the same link
  // and name the path too.
  EXPECT_FALSE(ReadReferenceCurve(path, &error));
  EXPECT_TRUE(error.contains(path));
}

TEST(CurveFile, WrongCodePageStillReadsItsNumbers) {
  TempDataFolder folder;
  QFile file(folder.file("utf8.std"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // Only the operator's name is re-encoded, from the narrow code page to UTF-8. The numeric lines
  // are plain digits, so they still parse.
  file.write(Bytes(kGolden).replace(NarrowText::encode("张三"), QString("张三").toUtf8()));
  file.close();
  const auto loaded = ReadCurveFile(folder.file("utf8.std"));
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->curve.b, -0.2133);
  EXPECT_EQ(loaded->points.size(), 5u);
}

TEST(CurveEncryption, DoubleAndSingleTubeLayoutsReadBack) {
  const QStringList source = NarrowText::readLines(kGolden);
  const QStringList twin = EncryptedCurveLines(source, true, QDate(2017, 5, 4));
  ASSERT_EQ(twin.size(), 17);
  EXPECT_EQ(twin.mid(0, 2), (QStringList{"2017-05-04", "TEVO"}));
  QString lot;
  ASSERT_TRUE(DecodeLot(twin[2], QString(), lot));
  EXPECT_EQ(lot, "LOT1");
  EXPECT_EQ(twin[3], "2");
  EXPECT_EQ(twin.mid(4, 5), source.mid(4, 5));
  for (int n = 9; n < 17; ++n) EXPECT_EQ(twin[n].size(), 36) << n;
  const auto read = ParseCurveLines(twin);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->curve.kind, CurveKind::Quadratic);
  EXPECT_EQ(read->curve.b, -0.2133);
  EXPECT_EQ(read->curve.cmin, 0.005);
  EXPECT_EQ(read->thresholdText, "95");
  EXPECT_TRUE(read->points.empty());

  const QStringList single = EncryptedCurveLines(source, false, QDate(2017, 5, 4));
  EXPECT_EQ(single[12], EncodeLot("-0.2133"));  // check code of b instead of r
  EXPECT_EQ(BlockUnscramble(single[13]), "0.005");
  // The trend line holds a, b and c, the encoded b, the threshold, cmin and cmax, each followed by
  // a slash.
  EXPECT_EQ(TrendLine(source), "2.9165/-0.2133/0.0188/" + EncodeLot("-0.2133") + "/95/0.005/5/");
}

TEST(CurveEncryption, FileNames) {
  EXPECT_EQ(EncryptedFilePath("/s/A_B.std"), "/s/A_B_E.std");
  // _E is inserted before .std even when the name already ends in _E, so the output never has its
  // source's path.
  EXPECT_EQ(EncryptedFilePath("/s/A_B_E.std"), "/s/A_B_E_E.std");  // never over its source
  // The trend file keeps only the name part before the first underscore, so A_B and A_B_E share
  // A_Trend.std.
  EXPECT_EQ(TrendFilePath("/s/A_B.std"), "/s/A_Trend.std");
  EXPECT_EQ(TrendFilePath("/s/A_B_E.std"), "/s/A_Trend.std");
  EXPECT_EQ(TrendFilePath("/s/LOT1_S2.std"), "/s/LOT1_Trend.std");
}

TEST(CurveEncryption, FolderRun) {
  AuditedDataFolder data;
  TempDataFolder& folder = data.folder;
  const QStringList source = NarrowText::readLines(kGolden);
  ASSERT_TRUE(NarrowText::writeLines(folder.file("LOT1_S2.std"), source));
  // The folder holds a plain S2 curve, an earlier encrypted S2 dated 2017-05-01 and a plain S3
  // curve.
  ASSERT_TRUE(NarrowText::writeLines(folder.file("LOT1_S2_E.std"),
                                     EncryptedCurveLines(source, true, QDate(2017, 5, 1))));
  ASSERT_TRUE(NarrowText::writeLines(folder.file("LOT1_S3.std"), source));
  ScriptedPrompter prompter;
  // Only the two plain files ask the double or single question. LOT1_S2_E.std is skipped with a
  // message and takes no answer.
  prompter.answerQuestions({true, false});  // S2 double tube, S3 single tube
  prompter.answerReasons({"重新加密"});       // S2's earlier output is replaced
  EncryptCurveFolder(folder.file("LOT1_S2.std"), prompter, data.audit(), QDate(2017, 5, 4));
  // The order of texts follows the folder walk. S2 is asked about, warned of the overwrite (path
  // with native separators) and stored. S2_E is skipped. S3 is asked about and stored. Last come
  // the trend file path and the lot.
  EXPECT_EQ(prompter.texts(),
            (QStringList{"是则创建双管曲线？否则单管曲线！",
                         "复盖加密标准曲线 " + QDir::toNativeSeparators(folder.file("LOT1_S2_E.std")),
                         "加密标准曲线已存储！",
                         "本身已是加密后的标准曲线，不用再次加密！",
                         "是则创建双管曲线？否则单管曲线！", "加密标准曲线已存储！",
                         folder.file("LOT1_Trend.std"), "LOT1"}));
  EXPECT_EQ(prompter.questionTitles(), QStringList({"警告", "警告"}));
  // The file now carries the 2017-05-04 date, so the earlier 2017-05-01 output was replaced.
  EXPECT_EQ(NarrowText::readLines(folder.file("LOT1_S2_E.std")),
            EncryptedCurveLines(source, true, QDate(2017, 5, 4)));
  EXPECT_EQ(NarrowText::readLines(folder.file("LOT1_S3_E.std")),
            EncryptedCurveLines(source, false, QDate(2017, 5, 4)));
  // The trend file holds the trend line, then the encoded lot followed by /END/.
  EXPECT_EQ(NarrowText::readLines(folder.file("LOT1_Trend.std")),
            (QStringList{TrendLine(source), EncodeLot("LOT1") + "/END/"}));
}

}  // namespace
