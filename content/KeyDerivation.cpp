#include "KeyDerivation.h"

// SHA-1's own interface: the derivation copies a 96-byte state per round,
// where OpenSSL's EVP interface duplicates whole contexts through its
// providers and takes more than twice as long. The interface is deprecated in
// OpenSSL 3 but present and unchanged.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/crypto.h>
#include <openssl/sha.h>

#include <algorithm>
#include <cstring>

namespace KeyDerivation {

QByteArray pbkdf2HmacSha1(const QByteArray &password, const QByteArray &salt, int iterations, int length) {
    // The inner and outer hash states after the padded key are computed
    // once; each round then hashes only the 20 bytes of the previous round
    // from copies of them.
    unsigned char block[SHA_CBLOCK] = {};
    if (password.size() > SHA_CBLOCK)
        SHA1(reinterpret_cast<const unsigned char *>(password.constData()), size_t(password.size()), block);
    else
        memcpy(block, password.constData(), size_t(password.size()));
    unsigned char pad[SHA_CBLOCK];
    SHA_CTX inner, outer;
    for (int i = 0; i < SHA_CBLOCK; ++i)
        pad[i] = block[i] ^ 0x36;
    SHA1_Init(&inner);
    SHA1_Update(&inner, pad, sizeof pad);
    for (int i = 0; i < SHA_CBLOCK; ++i)
        pad[i] = block[i] ^ 0x5c;
    SHA1_Init(&outer);
    SHA1_Update(&outer, pad, sizeof pad);
    OPENSSL_cleanse(block, sizeof block);
    OPENSSL_cleanse(pad, sizeof pad);

    QByteArray key(length, Qt::Uninitialized);
    unsigned char u[SHA_DIGEST_LENGTH], sum[SHA_DIGEST_LENGTH];
    for (int offset = 0, index = 1; offset < length; offset += SHA_DIGEST_LENGTH, ++index) {
        const unsigned char counter[4] = {static_cast<unsigned char>(index >> 24),
                                          static_cast<unsigned char>(index >> 16),
                                          static_cast<unsigned char>(index >> 8), static_cast<unsigned char>(index)};
        SHA_CTX ctx = inner;
        SHA1_Update(&ctx, salt.constData(), size_t(salt.size()));
        SHA1_Update(&ctx, counter, sizeof counter);
        SHA1_Final(u, &ctx);
        ctx = outer;
        SHA1_Update(&ctx, u, sizeof u);
        SHA1_Final(u, &ctx);
        memcpy(sum, u, sizeof u);
        for (int round = 1; round < iterations; ++round) {
            ctx = inner;
            SHA1_Update(&ctx, u, sizeof u);
            SHA1_Final(u, &ctx);
            ctx = outer;
            SHA1_Update(&ctx, u, sizeof u);
            SHA1_Final(u, &ctx);
            for (int i = 0; i < SHA_DIGEST_LENGTH; ++i)
                sum[i] ^= u[i];
        }
        memcpy(key.data() + offset, sum, size_t(std::min(SHA_DIGEST_LENGTH, length - offset)));
        OPENSSL_cleanse(&ctx, sizeof ctx);
    }
    OPENSSL_cleanse(u, sizeof u);
    OPENSSL_cleanse(sum, sizeof sum);
    OPENSSL_cleanse(&inner, sizeof inner);
    OPENSSL_cleanse(&outer, sizeof outer);
    return key;
}

} // namespace KeyDerivation
