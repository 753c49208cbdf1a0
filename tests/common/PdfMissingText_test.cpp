#include "common/pdf/PdfMissingText.h"
#include "tests/common/SizeLimitedFolder.h"
#include "tests/members/PrintedPdf.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QGlyphRun>
#include <QPainter>
#include <QPdfWriter>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <functional>

namespace {

const QString extensionB = QStringLiteral("张三𠮷𪚥");

QFont printFont(bool bold = false)
{
    QFont font;
    font.setPixelSize(60);
    font.setBold(bold);
    return font;
}

// `lines` written by Qt's PDF writer into `path`, one under the other, as a print writes them.
void writePdf(const QString& path, const QStringList& lines, const QFont& font = printFont())
{
    QPdfWriter writer(path);
    QPainter painter(&writer);
    painter.setFont(font);
    int y = 100;
    for (const QString& line : lines) {
        painter.drawText(QRectF(100, y, 9000, 100), Qt::AlignLeft | Qt::TextSingleLine, line);
        y += 120;
    }
    painter.end();
}

pdf::PrintedCharacters printed(const QStringList& lines, const QFont& font = printFont())
{
    pdf::PrintedCharacters characters;
    for (const QString& line : lines)
        characters.add(font, line);
    return characters;
}

// The characters above U+FFFF of `text` with the glyphs they are drawn with.
QList<pdf::DrawnCharacter> drawn(const QString& text)
{
    return printed({ text }).drawnCharacters();
}

QString extractedText(const QString& path)
{
    return printedpdf::pdfText(path).remove(QLatin1Char('\f')).simplified().remove(QLatin1Char(' '));
}

struct PrintCase
{
    const char* name;
    QStringList lines;
    bool bold;
};

// What Qt wrote stays byte for byte; after it, the glyphs of the characters above U+FFFF get their text,
// in the fonts of both planes' fallback (HanaMinA holds 𠮷, HanaMinB 𠀁), bold as regular. The pages are
// drawn exactly as before.
TEST(PdfMissingText, CharactersAboveTheBasicPlaneGetTheirTextAndThePagesStayAsDrawn)
{
    const PrintCase cases[] = {
        { "one font", { extensionB }, false },
        { "two fallback fonts, two lines", { extensionB, QStringLiteral("李𠀁四𠮷") }, false },
        { "bold", { extensionB }, true },
    };
    for (const PrintCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedDataDirectory dir;
        const QString path = dir.file(QStringLiteral("打印.pdf"));
        writePdf(path, c.lines, printFont(c.bold));
        const QByteArray written = readBytes(path);
        const QString lostText = extractedText(path);
        ASSERT_FALSE(lostText.contains(QStringLiteral("𠮷"))) << "Qt's writer keeps these characters itself now";
        const QImage before = printedpdf::pageImage(path);

        QString error;
        ASSERT_TRUE(pdf::addMissingText(path, printed(c.lines, printFont(c.bold)), &error)) << error.toStdString();
        const QByteArray updated = readBytes(path);
        EXPECT_GT(updated.size(), written.size());
        EXPECT_TRUE(updated.startsWith(written));
        EXPECT_EQ(extractedText(path), c.lines.join(QString()));
        const QImage after = printedpdf::pageImage(path);
        ASSERT_FALSE(after.isNull());
        EXPECT_EQ(after, before);

        // The file once given its text is left alone by a second run.
        ASSERT_TRUE(pdf::addMissingText(path, printed(c.lines, printFont(c.bold))));
        EXPECT_EQ(readBytes(path), updated);
    }
}

// Only the characters the print held are given: a glyph of another character stays without text rather
// than getting a guess, and so does a glyph two printed characters share.
TEST(PdfMissingText, NoGlyphGetsTheTextOfACharacterItIsNotTheGlyphOf)
{
    ScopedDataDirectory dir;
    const QString path = dir.file(QStringLiteral("打印.pdf"));
    writePdf(path, { extensionB });

    const QString only = QStringLiteral("𠮷");
    ASSERT_TRUE(pdf::addMissingText(path, printed({ only })));
    EXPECT_EQ(extractedText(path), QStringLiteral("张三𠮷"));

    writePdf(path, { extensionB });
    QList<pdf::DrawnCharacter> sharing = drawn(only);
    ASSERT_EQ(sharing.size(), 1);
    sharing.append(sharing.front());
    sharing.back().character = U'𪚥';
    EXPECT_TRUE(pdf::missingTextUpdate(readBytes(path), sharing).isEmpty());
    // Another glyph of the same font said to be 𠮷 matches none of the file's.
    QList<pdf::DrawnCharacter> other = drawn(QStringLiteral("𠀀"));
    ASSERT_EQ(other.size(), 1);
    ASSERT_EQ(other.front().font.familyName(), sharing.front().font.familyName());
    other.front().character = U'𠮷';
    EXPECT_TRUE(pdf::missingTextUpdate(readBytes(path), other).isEmpty());
}

// A file that is not as Qt's writer leaves it gets nothing appended.
TEST(PdfMissingText, FilesOtherThanQtWritesThemAreLeftAsTheyAre)
{
    ScopedDataDirectory dir;
    const QString path = dir.file(QStringLiteral("打印.pdf"));
    writePdf(path, { extensionB });
    const QByteArray written = readBytes(path);
    const QList<pdf::DrawnCharacter> characters = drawn(extensionB);
    ASSERT_FALSE(pdf::missingTextUpdate(written, characters).isEmpty());

    auto replaced = [&](const char* what, const char* with) {
        QByteArray bytes = written;
        EXPECT_TRUE(bytes.contains(what)) << what;
        return bytes.replace(what, with);
    };
    // The table's second entry (object 1) a few bytes off.
    const qsizetype entry = written.indexOf(" 00000 n", written.lastIndexOf("\nxref\n")) - 10;
    QByteArray moved = written;
    moved.replace(entry, 10, QByteArray::number(written.mid(entry, 10).toLongLong() + 3).rightJustified(10, '0'));
    struct Damage
    {
        const char* name;
        QByteArray bytes;
    };
    const Damage damages[] = {
        { "cut short", written.left(written.size() - 12) },
        { "no PDF", written.mid(1) },
        { "glyphs not numbered by their codes", replaced("/CIDToGIDMap /Identity", "/CIDToGIDMap /Identitx") },
        { "codes of one byte", replaced("<0000> <FFFF>\nendcodespacerange", "<00>   <FF>  \nendcodespacerange") },
        { "a map without its end", replaced("endcmap", "endcmaq") },
        { "an object not where the table says", moved },
        { "an update already there", QByteArray(written).replace("/Root ", "/Prev 0 /Root ") },
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.name);
        EXPECT_TRUE(pdf::missingTextUpdate(damage.bytes, characters).isEmpty());
    }

    // The embedded font of 𠮷 and 𪚥 damaged inside its deflated data: the file stays as written.
    const qsizetype descriptor = written.indexOf("+HanaMinA");
    ASSERT_GT(descriptor, 0);
    const qsizetype fontFile = written.indexOf("/FontFile2 ", descriptor) + 11;
    const QByteArray number = written.mid(fontFile, written.indexOf(' ', fontFile) - fontFile);
    const qsizetype stream = written.indexOf("stream\n", written.indexOf("\n" + number + " 0 obj\n")) + 7;
    ASSERT_GT(stream, fontFile);
    QByteArray damagedFont = written;
    for (qsizetype i = stream + 10; i < stream + 40; ++i)
        damagedFont[i] = char(damagedFont[i] ^ 0x55);
    EXPECT_TRUE(pdf::missingTextUpdate(damagedFont, characters).isEmpty());
}

// A disk that cannot take the text: the reason is given and the file is the one Qt wrote.
TEST(PdfMissingText, AFailedUpdateSaysWhyAndLeavesTheFileAsQtWroteIt)
{
    ScopedDataDirectory dir;
    const QString folder = dir.file(QStringLiteral("盘"));
    ASSERT_TRUE(QDir().mkdir(folder));
    SizeLimitedFolder disk(folder, 2 * 1024 * 1024);
    if (!disk.active())
        GTEST_SKIP() << "mounting a small file system needs the superuser";
    // Many characters make an update larger than what is left of the file's last block.
    QString many;
    for (char32_t c = 0x20001; many.size() < 2 * 300; ++c)
        many += QString::fromUcs4(&c, 1);
    const QStringList lines { extensionB, many };
    const QString path = folder + QStringLiteral("/打印.pdf");

    writePdf(path, lines);
    const QByteArray written = readBytes(path);
    ASSERT_FALSE(written.isEmpty());
    SizeLimitedFolder::fillUp(folder + QStringLiteral("/填满"));
    QString error;
    EXPECT_FALSE(pdf::addMissingText(path, printed(lines), &error));
    EXPECT_EQ(error, QStringLiteral("PDF 文件中四字节汉字的文字没有写入：磁盘已满"));
    EXPECT_EQ(readBytes(path), written);

    ASSERT_TRUE(QFile::remove(folder + QStringLiteral("/填满")));
    ASSERT_TRUE(disk.makeReadOnly());
    EXPECT_FALSE(pdf::addMissingText(path, printed(lines), &error));
    EXPECT_EQ(error, QStringLiteral("PDF 文件中四字节汉字的文字没有写入：磁盘是只读的（只读文件系统）"));
    EXPECT_EQ(readBytes(path), written);
}

} // namespace
