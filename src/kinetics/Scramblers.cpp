#include "kinetics/Scramblers.h"

#include <array>

#include "base/NarrowText.h"

namespace tubalyx {

namespace {

constexpr char kDefaultLotKey[] = "vqmdhrkzxoe";  // 11 lower-case letters
// Chosen so that no printable ASCII or GBK byte shifts onto CR or LF: a shifted line never
// breaks the line structure of the file that holds it.
constexpr unsigned char kShiftAmount = 0x0F;
// P[1..6] stored zero-based: kPermutation[c - 1] = P[c].
constexpr std::array<int, 6> kPermutation = {3, 6, 1, 5, 2, 4};
constexpr int kBlockSide = 6;
constexpr int kBlockLength = kBlockSide * kBlockSide;

// Steps through the key: the length is taken from the caller's key, so an empty key cycles
// over the default key's first letter only. Codes in circulation were written this way.
class KeyCycle {
 public:
  explicit KeyCycle(const QString& key)
      : length_(key.size()), key_(key.isEmpty() ? QString::fromLatin1(kDefaultLotKey) : key) {}

  int next() {
    index_ = index_ < length_ ? index_ + 1 : 1;
    return key_.at(index_ - 1).unicode() & 0xFF;
  }

 private:
  int length_;
  QString key_;
  int index_ = 0;
};

QString hexPair(int value) { return QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper(); }

// Inverse of one lot-code step: the byte whose code v followed the code prev.
unsigned char decodeLotByte(int v, int prev, int keyCode) {
  int w = keyCode ^ v;
  w = w <= prev ? w + 255 - prev : w - prev;
  return static_cast<unsigned char>(w & 0xFF);
}

// For each output row p, the source column c with P[c] = p (zero-based).
int columnForRow(int row) {
  for (int c = 0; c < kBlockSide; ++c)
    if (kPermutation[c] == row + 1) return c;
  return row;
}

QByteArray shiftBytes(const QByteArray& bytes, int amount) {
  QByteArray out(bytes);
  for (char& b : out) b = static_cast<char>((static_cast<unsigned char>(b) + amount) & 0xFF);
  return out;
}

}  // namespace

QString EncodeLot(const QString& lot, const QString& key) {
  KeyCycle cycle(key);
  int prev = 0;
  QString out = hexPair(prev);
  for (char c : NarrowText::encode(lot)) {
    const int b = static_cast<unsigned char>(c);
    const int v = ((b + prev) % 255) ^ cycle.next();
    out += hexPair(v);
    prev = v;
  }
  return out;
}

bool DecodeLot(const QString& code, const QString& key, QString& output) {
  if (code.isEmpty() || code.size() % 2 != 0) return false;
  bool seedOk = false;
  int prev = code.left(2).toInt(&seedOk, 16);
  if (!seedOk) return false;
  KeyCycle cycle(key);
  QByteArray bytes;
  for (int pos = 2; pos < code.size(); pos += 2) {
    bool ok = false;
    int v = code.mid(pos, 2).toInt(&ok, 16);
    if (!ok) v = 0;
    const unsigned char b = decodeLotByte(v, prev, cycle.next());
    if (b == 0) break;
    bytes.append(static_cast<char>(b));
    prev = v;
  }
  output = NarrowText::decode(bytes);
  return true;
}

QString LotForComparison(const QString& stored) {
  QString lot = stored;
  if (stored.size() > kPlainLotMaxLength) DecodeLot(stored, {}, lot);
  return lot;
}

QByteArray ShiftOut(const QByteArray& bytes) { return shiftBytes(bytes, 256 - kShiftAmount); }
QByteArray ShiftIn(const QByteArray& bytes) { return shiftBytes(bytes, kShiftAmount); }

QString BlockScramble(const QString& value) {
  QString padded = value.left(kBlockLength);
  padded = padded.leftJustified(kBlockLength, QLatin1Char('#'));
  return BlockScrambleN(padded);
}

QString BlockUnscramble(const QString& block) {
  if (block.size() < kBlockLength) return block;
  QString out = BlockUnscrambleN(block.left(kBlockLength));
  out.remove(QLatin1Char('#'));
  return out;
}

QString BlockScrambleN(const QString& text) {
  QString padded = text;
  while (padded.size() % kBlockSide != 0) padded += QLatin1Char('+');
  const int blocks = padded.size() / kBlockSide;
  QString out;
  out.reserve(padded.size());
  for (int row = 0; row < kBlockSide; ++row) {
    const int column = columnForRow(row);
    for (int g = 0; g < blocks; ++g) out += padded.at(g * kBlockSide + column);
  }
  return out;
}

QString BlockUnscrambleN(const QString& text) {
  const int n = text.size() / kBlockSide;
  QString out;
  out.reserve(text.size());
  for (int q = 0; q < n; ++q)
    for (int r = 0; r < kBlockSide; ++r) out += text.at((kPermutation[r] - 1) * n + q);
  // A tail that does not fill a row is kept as it stands rather than dropped.
  out += text.mid(n * kBlockSide);
  return out;
}

}  // namespace tubalyx
