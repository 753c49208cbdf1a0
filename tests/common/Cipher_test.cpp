/*
 * Tests the cipher functions. encipherBytes and decipherBytes, under a pass phrase, must
 * round-trip, hide the plain bytes, give different output each time, and refuse any input not
 * produced unaltered under the same phrase. hashPassword and verifyPassword produce argon2id hash
 * strings with a random salt that verify only the exact password and reject malformed hashes.
 */
#include "common/Cipher.h"

#include <gtest/gtest.h>

namespace {

// Takes the bytes of a literal up to its first NUL. Data with an embedded NUL is therefore built
// with an explicit length instead, as in the three-byte case below.
QByteArray utf8(const char* text)
{
    return QByteArray(text);
}

} // namespace

TEST(Cipher, RoundTripsUnderItsPassPhrase)
{
    // Covers empty, one multibyte character, a longer multibyte string, binary bytes including NUL
    // and 0xff, and a 5000-byte run.
    const QByteArray cases[] = {
        QByteArray(),
        utf8("是"),
        utf8("鸿雁婚姻介绍所有限公司"),
        QByteArray("\0\x01\xff", 3),
        QByteArray(5000, 'x'),
    };
    // An empty pass phrase is accepted and still round-trips.
    for (const QString& phrase : { QStringLiteral("r5t8"), QStringLiteral("7"), QString() }) {
        for (const QByteArray& plain : cases) {
            const QByteArray enciphered = cipher::encipherBytes(plain, phrase);
            // Even empty input enciphers to something non-empty, so an enciphered value can be
            // told apart from an empty field.
            EXPECT_FALSE(enciphered.isEmpty());
            if (!plain.isEmpty()) {
                EXPECT_EQ(enciphered.indexOf(plain), -1) << "the plain bytes must not show";
            }
            const auto back = cipher::decipherBytes(enciphered, phrase);
            ASSERT_TRUE(back.has_value()) << phrase.toStdString() << " " << plain.size();
            EXPECT_EQ(*back, plain);
        }
    }
}

TEST(Cipher, SameTextEnciphersDifferentlyEachTime)
{
    const QByteArray a = cipher::encipherBytes(utf8("半"), QStringLiteral("7"));
    const QByteArray b = cipher::encipherBytes(utf8("半"), QStringLiteral("7"));
    // Equal input gives unequal output, so each call adds something random, yet both decipher to
    // the same text.
    EXPECT_NE(a, b);
    EXPECT_EQ(cipher::decipherBytes(a, QStringLiteral("7")), cipher::decipherBytes(b, QStringLiteral("7")));
}

TEST(Cipher, EmptyFieldDeciphersToEmptyText)
{
    // An empty field reads as empty text rather than as a failure, unlike other too-short input
    // such as the single byte tested below.
    const auto back = cipher::decipherBytes(QByteArray(), QStringLiteral("r5t8"));
    ASSERT_TRUE(back.has_value());
    EXPECT_TRUE(back->isEmpty());
}

TEST(Cipher, AnythingElseThanItsOwnBytesGivesNothing)
{
    const QString phrase = QStringLiteral("r5t8");
    const QByteArray good = cipher::encipherBytes(utf8("鸿雁婚介"), phrase);

    EXPECT_FALSE(cipher::decipherBytes(good, QStringLiteral("r5t9")).has_value());
    EXPECT_FALSE(cipher::decipherBytes(good, QStringLiteral("R5T8")).has_value());
    EXPECT_FALSE(cipher::decipherBytes(good, QString()).has_value());
    EXPECT_FALSE(cipher::decipherBytes(utf8("鸿雁婚介"), phrase).has_value()) << "clear text is not enciphered";
    EXPECT_FALSE(cipher::decipherBytes(QByteArray(1, '\x01'), phrase).has_value());

    // Every proper prefix fails, every single flipped bit fails, and one appended byte fails. The
    // whole length of the enciphered bytes is checked.
    for (int cut = 1; cut < good.size(); ++cut)
        EXPECT_FALSE(cipher::decipherBytes(good.left(cut), phrase).has_value()) << "truncated to " << cut;
    for (int i = 0; i < good.size(); ++i) {
        QByteArray altered = good;
        altered[i] = char(altered[i] ^ 0x01);
        EXPECT_FALSE(cipher::decipherBytes(altered, phrase).has_value()) << "byte " << i << " altered";
    }
    EXPECT_FALSE(cipher::decipherBytes(good + 'x', phrase).has_value());
}

TEST(Cipher, PasswordHashesVerifyOnlyTheirPassword)
{
    const QByteArray hash = cipher::hashPassword(QStringLiteral("574"));
    EXPECT_TRUE(hash.startsWith("$argon2id$")) << hash.toStdString();
    EXPECT_TRUE(cipher::verifyPassword(hash, QStringLiteral("574")));

    // A longer password, a shorter one, one with a leading space, and the empty password all fail.
    for (const QString& wrong : { QStringLiteral("5740"), QStringLiteral("57"), QStringLiteral(" 574"), QString() })
        EXPECT_FALSE(cipher::verifyPassword(hash, wrong)) << wrong.toStdString();

    // A random salt: the same password hashes differently, and both verify.
    const QByteArray again = cipher::hashPassword(QStringLiteral("574"));
    EXPECT_NE(hash, again);
    EXPECT_TRUE(cipher::verifyPassword(again, QStringLiteral("574")));

    const QByteArray chinese = cipher::hashPassword(QStringLiteral("密码口令"));
    EXPECT_TRUE(cipher::verifyPassword(chinese, QStringLiteral("密码口令")));
    EXPECT_FALSE(cipher::verifyPassword(chinese, QStringLiteral("密码")));

    // The empty password is a password like any other.
    const QByteArray empty = cipher::hashPassword(QString());
    EXPECT_TRUE(cipher::verifyPassword(empty, QString()));
    EXPECT_FALSE(cipher::verifyPassword(empty, QStringLiteral(" ")));
}

TEST(Cipher, GarbageIsNoPasswordHash)
{
    const QByteArray hash = cipher::hashPassword(QStringLiteral("574"));
    // None of these may verify: empty bytes, the bare password, enciphered bytes, a hash one byte
    // short, a hash with its last four characters replaced, a hash with a NUL and trailing text
    // appended, and 500 dollar signs.
    const QByteArray garbage[] = {
        QByteArray(),
        QByteArray("574"),
        cipher::encipherBytes(utf8("574"), QStringLiteral("7")),
        hash.left(hash.size() - 1),
        hash.left(hash.size() - 4) + "AAAA",
        hash + QByteArray(1, '\0') + "x",
        QByteArray(500, '$'),
    };
    for (const QByteArray& g : garbage)
        EXPECT_FALSE(cipher::verifyPassword(g, QStringLiteral("574"))) << g.toHex().toStdString();
}
