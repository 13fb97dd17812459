#pragma once
// Reading printed files back with independent programs (pdftotext, pdffonts, pdfinfo) and
// comparing a rendered page with its committed reference picture within a tolerance.
#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <QString>
#include <cmath>

#include "report/PagedRendering.h"

inline QString RunTool(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  if (!process.waitForFinished(60000) || process.exitCode() != 0)
    return "failed: " + QString::fromUtf8(process.readAllStandardError());
  return QString::fromUtf8(process.readAllStandardOutput());
}

// Mean difference of the grey levels, 0 (same) to 255.
inline double MeanDifference(const QImage& a, const QImage& b) {
  const QImage ga = a.convertToFormat(QImage::Format_Grayscale8), gb = b.convertToFormat(QImage::Format_Grayscale8);
  double sum = 0;
  for (int y = 0; y < ga.height(); ++y)
    for (int x = 0; x < ga.width(); ++x) sum += std::abs(ga.pixelColor(x, y).value() - gb.pixelColor(x, y).value());
  return sum / (ga.width() * ga.height());
}

inline QString GoldenPagePath(const QString& name) {
  return QStringLiteral(TUBALYX_SOURCE_DIR "/tests/data/report/") + name;
}

// Page 0 rendered at 50 dpi looks like tests/data/report/<name> (TUBALYX_UPDATE_GOLDEN=1
// rewrites the reference), and a different page does not, so the tolerance is not blind.
inline void ExpectLooksLikeGolden(const tubalyx::PageSource& pages, const QString& name,
                                  const tubalyx::PageSource& different) {
  const QImage page = tubalyx::RenderPage(pages, 0, 50);
  const QString path = GoldenPagePath(name);
  if (qEnvironmentVariableIsSet("TUBALYX_UPDATE_GOLDEN")) {
    ASSERT_TRUE(page.save(path));
  }
  const QImage reference(path);
  ASSERT_FALSE(reference.isNull()) << path.toStdString();
  ASSERT_EQ(page.size(), reference.size());
  EXPECT_LT(MeanDifference(page, reference), 0.5) << name.toStdString();
  EXPECT_GT(MeanDifference(tubalyx::RenderPage(different, 0, 50), reference), 1.5) << name.toStdString();
}

// The PDF's text layer, blanks folded, holds every expected text.
inline void ExpectPdfTexts(const QString& pdf, const QStringList& expected) {
  const QString text = RunTool("pdftotext", {"-layout", pdf, "-"});
  for (const QString& e : expected)
    EXPECT_TRUE(text.simplified().contains(e.simplified())) << e.toStdString() << "\n" << text.toStdString();
}
