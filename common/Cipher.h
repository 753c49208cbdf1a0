#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Enciphering of stored secrets (libsodium). encipherBytes is authenticated encryption under a key
// derived from the pass phrase; decipherBytes answers nothing for bytes that were not enciphered under
// that pass phrase or were changed. Passwords are never enciphered: they are kept as argon2id hashes.
namespace cipher {

QByteArray encipherBytes(const QByteArray& plain, const QString& passPhrase);
std::optional<QByteArray> decipherBytes(const QByteArray& enciphered, const QString& passPhrase);

// An argon2id hash string of the password (its UTF-8 bytes) with a random salt.
QByteArray hashPassword(const QString& password);
// True when `password` is the one `hash` was made from; false for anything that is no hash.
bool verifyPassword(const QByteArray& hash, const QString& password);

} // namespace cipher
