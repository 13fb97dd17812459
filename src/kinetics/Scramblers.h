#pragma once
// Three small text transformations that keep certain stored texts from being read or edited
// by hand: the lot code (reagent lot numbers), the shifted text (lines of raw-data files and
// of the site settings) and the block transposition (numeric curve columns and curve-file
// lines). Their constants are fixed for good: data written with other values cannot be read.
#include <QByteArray>
#include <QString>

namespace tubalyx {

// Lot numbers stored in a table are decoded only when longer than this.
inline constexpr int kPlainLotMaxLength = 15;

// The lot as hexadecimal pairs (upper case): a seed pair "00", then one pair per byte of the
// lot in the narrow code page. An empty key means the default key (see the .cpp for the rule).
QString EncodeLot(const QString& lot, const QString& key = {});

// Writes the decoded lot to output and returns true; an empty or odd-length code, or one whose
// first pair is not hexadecimal, leaves output as it was and returns false.
bool DecodeLot(const QString& code, const QString& key, QString& output);

// The decoded lot when the text is longer than 15 characters and decodes, else the text itself.
QString LotForComparison(const QString& stored);

// Every byte moved by the fixed shift amount: ShiftOut before writing, ShiftIn after reading.
QByteArray ShiftOut(const QByteArray& bytes);
QByteArray ShiftIn(const QByteArray& bytes);

// A value of at most 36 characters padded with "#" and transposed as a 6 x 6 block.
QString BlockScramble(const QString& value);
// The value back with every "#" removed. A text shorter than 36 characters is returned as is.
QString BlockUnscramble(const QString& block);
inline bool IsBlockScrambled(const QString& stored) { return stored.contains(QLatin1Char('#')); }

// Any text padded with "+" to a multiple of 6 and transposed; the reader removes nothing.
QString BlockScrambleN(const QString& text);
QString BlockUnscrambleN(const QString& text);

}  // namespace tubalyx
