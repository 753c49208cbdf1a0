#pragma once

#include <QByteArray>
#include <QFont>
#include <QList>
#include <QRawFont>
#include <QString>

// Qt's PDF writer gives each embedded font a map from its glyphs to their text (the ToUnicode map), built
// from the characters of the basic plane only: the glyphs of characters above U+FFFF (GB18030's four-byte
// characters, CJK Extension B such as 𠮷) are drawn but have no text, so a reader copies or finds nothing
// there. This adds their text to a file Qt has just written, in an update appended to it, without
// touching what Qt wrote.
namespace pdf {

// A character above U+FFFF as a print draws it: the font whose glyph draws it (the fallback font for a
// font that has none), at a pixel size of 1000.
struct DrawnCharacter
{
    QRawFont font;
    quint32 glyph = 0;
    char32_t character = 0;
};

// The characters above U+FFFF a print draws, by the font it draws them in.
class PrintedCharacters
{
public:
    // Notes the characters of `text` above U+FFFF; costs nothing more than a look at a text without them.
    void add(const QFont& font, const QString& text);
    bool isEmpty() const { return m_fonts.isEmpty(); }
    // Each character with the glyph Qt draws it with.
    QList<DrawnCharacter> drawnCharacters() const;

private:
    struct FontCharacters
    {
        QFont font;
        QList<char32_t> characters;
    };
    QList<FontCharacters> m_fonts;
};

// The update that gives the glyphs of `drawn` which the file's ToUnicode maps leave without text their
// characters: a new version of each map concerned, a cross-reference section and a trailer pointing back
// to the file's own, to be appended to `pdf`. A glyph counts as a character's only when its outline in the
// embedded subset font is the character's glyph in the font it was drawn from, and no other character's.
// Empty when nothing is missing, and whenever the file is not as Qt's writer leaves it.
QByteArray missingTextUpdate(const QByteArray& pdf, const QList<DrawnCharacter>& drawn);

// Appends that update to the PDF file `path`. False with the reason when the file cannot be read or the
// update not written; the file is then as it was.
bool addMissingText(const QString& path, const PrintedCharacters& printed, QString* error = nullptr);

// Finishes the PDF file `path` Qt's writer has just written. Its writer tells of no failed write: a file it
// could not write to its end (a full disk) is removed, and false given with the reason. A whole file gets
// the missing text (addMissingText).
bool finishWrittenFile(const QString& path, const PrintedCharacters& printed, QString* error = nullptr);

} // namespace pdf
