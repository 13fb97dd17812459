#pragma once
// A clinical standard-curve file as the reagent maker delivers it: one value per line, the
// coefficients block-transposed and the reagent lot as a lot code. One file holds one curve
// (one threshold) of a lot; a lot's set of files adds up to a share of 10000 in line 4.
#include <QString>
#include <QStringList>

#include "db/CliniExamStdRow.h"

namespace tubalyx {

class ClinicalCurveFile {
 public:
  static constexpr int kLinesRead = 128;
  static constexpr int kCompleteSetShare = 10000;

  // A real curve file is a few hundred bytes; anything far larger is not read at all.
  static constexpr qint64 kMaxFileBytes = 64 * 1024;

  // Reads at most 128 lines in the narrow code page; lines missing at the end read as "0".
  // A file that cannot be opened, is no regular file or is larger than kMaxFileBytes reads as
  // all "0", and problem() says why.
  static ClinicalCurveFile read(const QString& path);
  static ClinicalCurveFile fromLines(const QStringList& lines);

  // Line n, counted from 1.
  const QString& line(int n) const { return lines_.at(n - 1); }

  // Marker "TTR_P" (plain or transposed), transposed coefficients, a lot code that decodes to
  // a glucan ("BG") or endotoxin ("LPS") lot, an item the clinical windows know, and numbers
  // in every numeric line. Files in another code page fail on the item.
  bool isValid() const { return problem().isEmpty(); }
  // Why the file is not a valid curve file, naming the line; empty when it is valid.
  QString problem() const;
  // This curve's share of its set (line 4): 1 when the line is not an integer.
  int share() const;
  // The curve row with the texts exactly as the file holds them.
  CliniExamStdRow toRow() const;

 private:
  void setLines(const QStringList& lines);

  QStringList lines_;
  QString unreadable_;  // why the file could not be read
};

// A stored value as a number reader sees it: unscrambled when it holds "#".
QString PlainCurveValue(const QString& stored);

}  // namespace tubalyx
