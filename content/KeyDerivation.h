#pragma once

#include <QByteArray>

namespace KeyDerivation {

// PBKDF2 with HMAC-SHA1 (RFC 8018): `length` bytes of key from the password
// and the salt after `iterations` rounds. It is the derivation that SQLCipher
// applies to the password of an encrypted file, done here so that the key of
// an existing file can be handed over ready made.
QByteArray pbkdf2HmacSha1(const QByteArray &password, const QByteArray &salt, int iterations, int length);

} // namespace KeyDerivation
