/*
 * Builds a chain row's canonical text and hashes it. Each value is written as its UTF-8 byte
 * length, a colon, the bytes and a newline, with the previous hash last. For example, "张三" becomes
 * "6:张三\n", so text cannot slide from one field into the next.
 */
#include "base/HashChain.h"

#include <QCryptographicHash>

namespace tubalyx {

QByteArray ChainCanonicalText(const QStringList& fields, const QString& previousHash) {
  QByteArray text;
  auto append = [&text](const QString& value) {
    const QByteArray utf8 = value.toUtf8();
    text += QByteArray::number(utf8.size());
    text += ':';
    text += utf8;
    text += '\n';
  };
  for (const QString& field : fields) append(field);
  append(previousHash);
  return text;
}

QString ChainHash(const QStringList& fields, const QString& previousHash) {
  return QString::fromLatin1(
      QCryptographicHash::hash(ChainCanonicalText(fields, previousHash), QCryptographicHash::Sha256).toHex());
}

}  // namespace tubalyx
