/*
 * Checks KeyDerivation::pbkdf2HmacSha1 against a table of password, salt, iteration count and
 * expected output rows. Each row runs through the same test method, which asks for exactly as many
 * bytes as the expected hex string encodes and compares the hex of the result.
 */
#include "KeyDerivation.h"
#include "TestSupport.h"

#include <QtTest>

class TestKeyDerivation : public QObject {
    Q_OBJECT

private slots:
    // The key derivation gives PBKDF2-HMAC-SHA1's published results (RFC 6070,
    // RFC 3962).
    void keyDerivationIsPbkdf2HmacSha1_data() {
        // clang-format off
        QTest::addColumn<QByteArray>("password");
        QTest::addColumn<QByteArray>("salt");
        QTest::addColumn<int>("iterations");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("1 round") << QByteArray("password") << QByteArray("salt") << 1 << QByteArray("0c0420aeb2698345cf5eac70bf2d83c965ad8ee6");
        QTest::newRow("2 rounds") << QByteArray("password") << QByteArray("salt") << 2 << QByteArray("ea600e44311f192490414fa62d3027f05da0c066");
        QTest::newRow("4096 rounds") << QByteArray("password") << QByteArray("salt") << 4096 << QByteArray("4b26e5f19ecd8cad1b1bff6b7839d8b12183b633");
        // Asks for 25 bytes (50 hex digits), more than one 20-byte SHA-1 output, so a second block
        // must be derived and then cut short.
        QTest::newRow("two blocks") << QByteArray("passwordPASSWORDpassword") << QByteArray("saltSALTsaltSALTsaltSALTsaltSALTsalt") << 4096 << QByteArray("3dd9f6e373395ee4ea7f7ca2e34d7c5ec6114032301f108abc");
        // A password of exactly one block is used as it is; one longer is
        // hashed first.
        QTest::newRow("password of one block (RFC 3962)") << QByteArray(64, 'X') << QByteArray("pass phrase equals block size") << 1200 << QByteArray("13928bcbc0cea58ce128a7a1aa26d3630d8ba224f9a3fadd7519b26188fc93c6");
        QTest::newRow("password longer than a block (RFC 3962)") << QByteArray(65, 'X') << QByteArray("pass phrase exceeds block size") << 1200 << QByteArray("9ccfa6111db28508ef8dea2d8dcc8599fbd94790b86993166364c56c530163f2");
        // The explicit lengths 9 and 5 keep the embedded zero bytes, which the plain C-string
        // constructor would stop at; only 16 bytes are asked for, less than one block.
        QTest::newRow("zero bytes") << QByteArray("pass\0word", 9) << QByteArray("sa\0lt", 5) << 4096 << QByteArray("56fa6aa75548099dcc37d7f03425e0c3");
        // clang-format on
    }
    void keyDerivationIsPbkdf2HmacSha1() {
        QFETCH(QByteArray, password);
        QFETCH(QByteArray, salt);
        QFETCH(int, iterations);
        QFETCH(QByteArray, expected);
        // Two hex digits per byte, so a 40-digit expected string asks for 20 bytes; toHex gives
        // lowercase digits, so every expected string must be lowercase.
        QCOMPARE(KeyDerivation::pbkdf2HmacSha1(password, salt, iterations, int(expected.size() / 2)).toHex(), expected);
    }
};

TESSALY_TEST_MAIN(TestKeyDerivation)
#include "tst_keyderivation.moc"
