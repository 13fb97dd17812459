#pragma once
// The hash chain shared by the audit trail and the operation log: each row's SHA-256 is taken
// over a canonical text of its fields (each length-prefixed, UTF-8, in a fixed order; no locale,
// no time zone) and the previous row's hash, so a row cannot be changed, removed or moved
// without breaking every hash after it.
#include <QString>
#include <QStringList>

namespace tubalyx {

// The hash before a chain's first row.
inline const QString kChainGenesisHash = QString(64, QLatin1Char('0'));

QByteArray ChainCanonicalText(const QStringList& fields, const QString& previousHash);
// Lower-case hex SHA-256 of the canonical text.
QString ChainHash(const QStringList& fields, const QString& previousHash);

// A chain's last row: its sequence number and hash (0 and the genesis hash when empty).
struct ChainHead {
  qint64 sequence = 0;
  QString hash = kChainGenesisHash;
  bool operator==(const ChainHead&) const = default;
};

}  // namespace tubalyx
