/*
 * Checks the text routines that measure, cut and convert text by its GB18030 byte length rather
 * than by QChar count. ASCII counts one byte, GBK characters two, and a character outside GBK
 * four, even though it is two QChars. Cuts never fall inside a character. findText gives 1-based
 * positions counted in QChars, and it also never starts inside a character. toNumber and toText
 * convert between text and double, with 0 for text that is not a whole plain number.
 */
#include "common/text/TextRoutines.h"

#include "common/text/Gb18030.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace text;

namespace {

const QString fourByte = QString::fromUcs4(U"\U00020000"); // 𠀀, four bytes in GB18030, two QChars

} // namespace

TEST(TextRoutines, LengthInBytes)
{
    EXPECT_EQ(textLength(QString()), 0);
    EXPECT_EQ(textLength(QStringLiteral("abc")), 3);
    // Four Chinese characters at two bytes each and one letter at one byte: 4 × 2 + 1 = 9.
    EXPECT_EQ(textLength(QStringLiteral("鸿雁婚介A")), 9);
    EXPECT_EQ(textLength(QStringLiteral("，、（）")), 8) << "full-width punctuation is GBK";
    // 1 + 4 + 1 = 6 bytes, though the text is four QChars.
    EXPECT_EQ(textLength(QStringLiteral("a") + fourByte + QStringLiteral("b")), 6);
}

TEST(TextRoutines, LeftAndRightNeverSplitACharacter)
{
    // mixed is A(1) 张(2) four-byte(4) 三(2) b(1), 10 bytes in all.
    const QString mixed = QStringLiteral("A张") + fourByte + QStringLiteral("三b");
    // Each case takes as many bytes as fit from each end, and a character that would pass the
    // count is left out whole. For mixed with 6, the left cut A张 is 3 bytes, and adding the
    // four-byte character would make 7; with 7 it fits. A count below 2 on 张三丰 fits no character.
    struct Case
    {
        QString text;
        int bytes;
        QString left, right;
    } cases[] = {
        { QStringLiteral("张三丰"), 3, QStringLiteral("张"), QStringLiteral("丰") },
        { QStringLiteral("张三丰"), 4, QStringLiteral("张三"), QStringLiteral("三丰") },
        { QStringLiteral("张三丰"), 1, QString(), QString() },
        { QStringLiteral("张三丰"), 0, QString(), QString() },
        { QStringLiteral("张三丰"), -5, QString(), QString() },
        { QStringLiteral("张三丰"), 6, QStringLiteral("张三丰"), QStringLiteral("张三丰") },
        { QStringLiteral("张三丰"), 100, QStringLiteral("张三丰"), QStringLiteral("张三丰") },
        { QStringLiteral("A张三"), 2, QStringLiteral("A"), QStringLiteral("三") },
        { QStringLiteral("A张三"), 3, QStringLiteral("A张"), QStringLiteral("三") },
        { QStringLiteral("张三B"), 3, QStringLiteral("张"), QStringLiteral("三B") },
        { mixed, 4, QStringLiteral("A张"), QStringLiteral("三b") },
        { mixed, 6, QStringLiteral("A张"), QStringLiteral("三b") },
        { mixed, 7, QStringLiteral("A张") + fourByte, fourByte + QStringLiteral("三b") },
        { QString(), 3, QString(), QString() },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(leftText(c.text, c.bytes), c.left) << c.text.toStdString() << " " << c.bytes;
        EXPECT_EQ(rightText(c.text, c.bytes), c.right) << c.text.toStdString() << " " << c.bytes;
    }
}

TEST(TextRoutines, LeftAndRightTakeTheLongestFit)
{
    const QString texts[] = { QStringLiteral("鸿雁婚姻介绍所ABC有限公司"),
        QStringLiteral("A张") + fourByte + QStringLiteral("€三b"), QStringLiteral("abc") };
    for (const QString& t : texts) {
        const int length = textLength(t);
        // n runs from -1 to one past the length, so negative and too-large counts are covered.
        for (int n = -1; n <= length + 1; ++n) {
            const QString left = leftText(t, n);
            const QString right = rightText(t, n);
            ASSERT_TRUE(t.startsWith(left));
            ASSERT_TRUE(t.endsWith(right));
            // With a negative count only empty text, of length 0, can fit.
            EXPECT_LE(textLength(left), std::max(n, 0));
            EXPECT_LE(textLength(right), std::max(n, 0));
            // The encoded cut is a whole prefix of the encoded text, so no character was split.
            EXPECT_TRUE(gb18030::encode(t).startsWith(gb18030::encode(left)));
            EXPECT_TRUE(gb18030::encode(t).endsWith(gb18030::encode(right)));
            // One more character would not fit.
            if (left.size() < t.size()) {
                // The next character is two QChars when it starts with a high surrogate. Adding it
                // must pass n, which proves left is the longest fit.
                EXPECT_GT(textLength(t.left(left.size() + (t.at(left.size()).isHighSurrogate() ? 2 : 1))), n);
            }
            if (right.size() < t.size()) {
                const qsizetype cut = t.size() - right.size();
                // The mirror check: the character before the cut is two QChars when it ends with a
                // low surrogate.
                EXPECT_GT(textLength(t.mid(cut - (t.at(cut - 1).isLowSurrogate() ? 2 : 1))), n);
            }
        }
        // The full byte length gives the whole text from either end.
        EXPECT_EQ(leftText(t, length), t);
        EXPECT_EQ(rightText(t, length), t);
    }
}

TEST(TextRoutines, NameOfSixteenBytesOrLessLeavesNothingBeforeIt)
{
    // The agency name without its last 16 bytes.
    const QString eightChars = QStringLiteral("鸿雁婚姻介绍中心");
    // Eight characters make 16 bytes, and 16 − 16 = 0 leaves nothing. For the two-character name,
    // 4 − 16 = −12 also leaves nothing.
    EXPECT_EQ(leftText(eightChars, textLength(eightChars) - 16), QString());
    EXPECT_EQ(leftText(QStringLiteral("鸿雁"), textLength(QStringLiteral("鸿雁")) - 16), QString());
    const QString longer = QStringLiteral("北京市") + eightChars;
    // 6 + 16 = 22 bytes, and 22 − 16 = 6 keeps the first three characters.
    EXPECT_EQ(leftText(longer, textLength(longer) - 16), QStringLiteral("北京市"));
    const QString odd = QStringLiteral("A北京市") + eightChars; // an odd count cuts before 市, not through it
    // 7 + 16 = 23 bytes, and 23 − 17 = 6. A北京 is 5 bytes, and adding 市 would make 7.
    EXPECT_EQ(leftText(odd, textLength(odd) - 17), QStringLiteral("A北京"));
}

TEST(TextRoutines, RemoveAllSpaces)
{
    // Tabs and the ideographic space U+3000 are removed like ordinary blanks; other marks such as
    // the hyphen stay.
    struct Case
    {
        QString in, out;
    } cases[] = {
        { QStringLiteral(" 张 三 "), QStringLiteral("张三") },
        { QStringLiteral("张\t三\u3000丰"), QStringLiteral("张三丰") },
        { QStringLiteral("   "), QString() },
        { QString(), QString() },
        { QStringLiteral("A-001"), QStringLiteral("A-001") },
        { fourByte + QStringLiteral(" ") + fourByte, fourByte + fourByte },
    };
    for (const Case& c : cases)
        EXPECT_EQ(removeAllSpaces(c.in), c.out) << c.in.toStdString();
}

TEST(TextRoutines, FindTextOnWholeCharacters)
{
    // The GBK character 81 41 has the letter A as its second byte, and still no A is found in it.
    const QString kao = gb18030::decode(QByteArray("\x81\x41"));
    // The two bytes must decode to one character for the cases below to mean anything.
    ASSERT_EQ(kao.size(), 1);
    ASSERT_TRUE(kao.at(0).unicode() >= 0x4E00) << "a Chinese character";
    // Each case searches from position `from` and expects the 1-based QChar position of the match,
    // or 0 when there is none. For example, 李四 in 张三李四 from 1 gives 3. An empty needle, a from
    // past the end, and from 0 in the case shown all give 0.
    struct Case
    {
        QString haystack, needle;
        int from;
        bool ignoreCase;
        int expected;
    } cases[] = {
        { QStringLiteral("张三李四"), QStringLiteral("李四"), 1, false, 3 },
        { QStringLiteral("张三李四"), QStringLiteral("王"), 1, false, 0 },
        { QStringLiteral("张三李四张三"), QStringLiteral("张三"), 2, false, 5 },
        { QStringLiteral("张三李四张三"), QStringLiteral("张三"), 5, false, 5 },
        { QStringLiteral("张三李四张三"), QStringLiteral("张三"), 6, false, 0 },
        { QStringLiteral("张三"), QStringLiteral("张三"), 10, false, 0 },
        { QStringLiteral("张三"), QStringLiteral("张"), 0, false, 0 },
        { QStringLiteral("张三"), QString(), 1, false, 0 },
        { QStringLiteral("abcABC"), QStringLiteral("B"), 1, false, 5 },
        { QStringLiteral("abcABC"), QStringLiteral("B"), 1, true, 2 },
        { QStringLiteral("abcABC"), QStringLiteral("b"), 3, true, 5 },
        { QStringLiteral("Zhang三"), QStringLiteral("zHANG三"), 1, true, 1 },
        { QStringLiteral("Zhang三"), QStringLiteral("zHANG三"), 1, false, 0 },
        { kao + QStringLiteral("a"), QStringLiteral("A"), 1, false, 0 },
        { kao + QStringLiteral("a"), QStringLiteral("A"), 1, true, 2 }, { kao, QStringLiteral("A"), 1, true, 0 },
        { QStringLiteral("张三 "), QStringLiteral(" "), 1, false, 3 },
        { fourByte + QStringLiteral("李"), QStringLiteral("李"), 1, false, 3 },
        { fourByte + fourByte, fourByte, 2, false, 3 }, // never from the middle of a character
    };
    for (const Case& c : cases)
        EXPECT_EQ(findText(c.haystack, c.needle, c.from, c.ignoreCase), c.expected)
            << c.haystack.toStdString() << " / " << c.needle.toStdString() << " from " << c.from;
}

TEST(TextRoutines, ToNumberGivesZeroForNoNumber)
{
    // Only a whole plain decimal counts, with blanks around it allowed, the ideographic space
    // included. Hex, digit grouping, inner blanks, inf, nan, an overflow such as 1e999 and
    // full-width digits all give 0.
    struct Case
    {
        const char* text;
        double value;
    } cases[] = {
        { "0", 0 },
        { "5", 5 },
        { " 12 ", 12 },
        { "\u30007", 7 },
        { "-3.5", -3.5 },
        { "+2", 2 },
        { ".5", 0.5 },
        { "5.", 5 },
        { "1e3", 1000 },
        { "16777215", 16777215 },
        { "", 0 },
        { " ", 0 },
        { "是", 0 },
        { "abc", 0 },
        { "12abc", 0 },
        { "1 2", 0 },
        { "1,000", 0 },
        { "0x10", 0 },
        { "--1", 0 },
        { ".", 0 },
        { "inf", 0 },
        { "nan", 0 },
        { "1e999", 0 },
        { "１２", 0 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(toNumber(QString::fromUtf8(c.text)), c.value) << c.text;
}

TEST(TextRoutines, ToTextOfNumbers)
{
    // Values are written with at most 15 significant digits, and trailing zeros are dropped. 1/3
    // gives fifteen threes, 100/3 gives 2 + 13 digits, and 0.1 + 0.2 rounds to 0.3. -0 gives "0"
    // and NaN gives empty text.
    struct Case
    {
        double value;
        const char* text;
    } cases[] = {
        { 0, "0" },
        { -0.0, "0" },
        { 5, "5" },
        { -12, "-12" },
        { 16777215, "16777215" },
        { 123456789012345, "123456789012345" },
        { 0.5, "0.5" },
        { -2.25, "-2.25" },
        { 0.1 + 0.2, "0.3" },
        { 1.0 / 3, "0.333333333333333" },
        { 100.0 / 3, "33.3333333333333" },
        { std::nan(""), "" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(toText(c.value), QString::fromUtf8(c.text)) << c.value;

    // These values are exact within 15 digits, so writing and reading them back gives the same
    // double.
    for (double v : { 0.0, 1.0, -7.0, 1024.0, 16777215.0, 0.75, -3.125, 1234567.5, 1e14 })
        EXPECT_EQ(toNumber(toText(v)), v) << v;
}
