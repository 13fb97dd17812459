#pragma once
// Salted, deliberately slow password hashes (Argon2id through libsodium), so a copied database
// file does not give away the staff's passwords. Older databases hold clear passwords: such a
// stored text is told apart from a hash by its form, checked as it stands, and replaced by a
// hash at the next successful login.
#include <QString>

namespace tubalyx {

// A self-describing hash text (algorithm, cost, salt and digest) of the password's UTF-8 bytes.
// Throws std::runtime_error when the machine cannot give the memory the hash needs.
QString HashPassword(const QString& password);

// True when the stored text is a hash made by HashPassword (not a clear password).
bool IsPasswordHash(const QString& stored);

// The typed password against a stored hash; false for anything that is not a hash.
bool VerifyPasswordHash(const QString& stored, const QString& typed);

}  // namespace tubalyx
