/*
 * Checks the GB18030 codec: encoded lengths, agreement of byteLength with the encoded size, round
 * trips through decode, and validation of byte strings.
 */
#include "common/text/Gb18030.h"

#include <gtest/gtest.h>

TEST(Gb18030, RoundTripAndByteLengths)
{
    struct Case {
        QString text;
        int bytes;
    } cases[] = {
        { QString(), 0 },
        { QStringLiteral("abc"), 3 },
        { QStringLiteral("张三"), 4 },
        { QStringLiteral("A张"), 3 },
        { QString::fromUcs4(U"\U00020000"), 4 }, // outside GBK: four bytes in GB18030
        { QStringLiteral("€"), 2 },
    };
    // byteLength must count the same bytes encode produces, e.g. A张 is one byte for A plus two for
    // 张, 3 in all, and decoding must give the text back unchanged.
    for (const auto& c : cases) {
        const QByteArray encoded = gb18030::encode(c.text);
        EXPECT_EQ(encoded.size(), c.bytes) << c.text.toStdString();
        EXPECT_EQ(gb18030::byteLength(c.text), c.bytes) << c.text.toStdString();
        EXPECT_EQ(gb18030::decode(encoded), c.text);
    }
    // The GBK bytes of 张三 are D5 C5 C8 FD.
    EXPECT_EQ(gb18030::encode(QStringLiteral("张三")).toHex(), QByteArray("d5c5c8fd"));
}

TEST(Gb18030, InvalidBytesAreDetected)
{
    EXPECT_TRUE(gb18030::isValid(QByteArray::fromHex("d5c5c8fd0d0a")));
    EXPECT_FALSE(gb18030::isValid(QByteArray::fromHex("d5")));
    EXPECT_FALSE(gb18030::isValid(QByteArray::fromHex("ff30")));
}
