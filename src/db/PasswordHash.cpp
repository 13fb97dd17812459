#include "db/PasswordHash.h"

#include <sodium.h>

#include <stdexcept>

namespace tubalyx {

namespace {

// libsodium must be set up once before its random numbers are used; later calls are cheap.
void EnsureSodium() {
  if (sodium_init() < 0) throw std::runtime_error("libsodium cannot be initialised");
}

}  // namespace

QString HashPassword(const QString& password) {
  EnsureSodium();
  const QByteArray bytes = password.toUtf8();
  char hash[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str(hash, bytes.constData(), static_cast<unsigned long long>(bytes.size()),
                        crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
    throw std::runtime_error("out of memory while hashing a password");
  return QString::fromLatin1(hash);
}

bool IsPasswordHash(const QString& stored) {
  if (!stored.startsWith(QLatin1String(crypto_pwhash_STRPREFIX))) return false;
  EnsureSodium();
  const QByteArray text = stored.toLatin1();
  // -1: not a hash text of this algorithm at all (a clear password that merely looks like one).
  return crypto_pwhash_str_needs_rehash(text.constData(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                        crypto_pwhash_MEMLIMIT_INTERACTIVE) != -1;
}

bool VerifyPasswordHash(const QString& stored, const QString& typed) {
  if (!IsPasswordHash(stored)) return false;
  const QByteArray text = stored.toLatin1();
  const QByteArray bytes = typed.toUtf8();
  return crypto_pwhash_str_verify(text.constData(), bytes.constData(), static_cast<unsigned long long>(bytes.size())) == 0;
}

}  // namespace tubalyx
