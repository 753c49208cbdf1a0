/*
 * Finds the glyphs that Qt's PDF writer leaves without text and adds that text to the written
 * file. While printing, PrintedCharacters records each character above U+FFFF, grouped by a
 * size-neutral copy of its font. Once the file is written, finishWrittenFile removes a file whose
 * tail has no trailer, then addMissingText reads the file and passes it to missingTextUpdate. That
 * function parses the file with Document and looks at each Type0 font that has an embedded
 * TrueType subset and a ToUnicode map. It matches each unmapped subset glyph against the drawn
 * glyphs by outline and advance, then writes the extended maps as an incremental update appended
 * after the original bytes. Drawn glyphs and subset fonts are paired through one key, family name
 * plus newline plus style name, which missingTextUpdate builds and missingMappings looks up.
 */
#include "common/pdf/PdfMissingText.h"

#include "common/SystemErrors.h"
#include "common/pdf/PdfObjects.h"

#include <QFile>
#include <QGlyphRun>
#include <QPainterPath>
#include <QSet>
#include <QTextLayout>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <map>
#include <set>

namespace pdf {

namespace {

// Glyphs are compared at this pixel size, where one pixel is a thousandth of the em.
constexpr double comparedPixelSize = 1000;
// Qt's subset font holds the outline in whole units of its own em: a thousandth of the em covers that.
constexpr double outlineTolerance = 1.0;
// Bounds on what is decoded: far above the embedded fonts and maps of the largest print, far below
// what would hurt.
constexpr qsizetype fontLimit = 32 * 1024 * 1024;
constexpr qsizetype mapLimit = 4 * 1024 * 1024;
// 1 << 30 is 1 GiB; addMissingText leaves a larger file as it is and reports success.
constexpr qint64 fileLimit = qint64(1) << 30;
// A CMap takes at most this many mappings in one section.
constexpr int mappingsPerSection = 100;

// Both paths are taken at comparedPixelSize, so each coordinate may differ by at most one unit.
// For example, x values 412.3 and 413.0 still match. Element types must agree one for one. An
// empty first path never matches, so blank glyphs are never paired with a character.
bool sameOutline(const QPainterPath& a, const QPainterPath& b)
{
    if (a.isEmpty() || a.elementCount() != b.elementCount())
        return false;
    for (int i = 0; i < a.elementCount(); ++i) {
        const QPainterPath::Element& x = a.elementAt(i);
        const QPainterPath::Element& y = b.elementAt(i);
        if (x.type != y.type || std::abs(x.x - y.x) > outlineTolerance || std::abs(x.y - y.y) > outlineTolerance)
            return false;
    }
    return true;
}

// The codes a ToUnicode CMap of two-byte codes maps, and where a section of new mappings goes in it.
struct CMapContent
{
    // Every code that a bfchar or bfrange section covers; missingMappings skips glyph numbers
    // found here, so existing text is never replaced.
    QSet<quint16> mappedCodes;
    // Byte offset in the decoded map text where the "endcmap" token starts; readCMap only returns
    // content after setting it, so extendedCMap always has a real insertion point.
    qsizetype endPosition = -1; // of "endcmap"
};

// Reads the tokens of a CMap (PostScript): hexadecimal strings, brackets and words; strings, names and
// dictionaries are taken as words.
class CMapTokens
{
public:
    // Only a reference is kept, so the text must outlive the reader; readCMap's argument does.
    explicit CMapTokens(const QByteArray& text)
        : m_text(text)
    {
    }
    // readCMap rejects the whole map on End or Bad, because it only stops successfully at
    // "endcmap".
    enum Kind { End, Hex, OpenArray, CloseArray, Word, Bad };
    struct Token
    {
        Kind kind = End;
        QByteArray text;
        qsizetype position = 0;
    };

    // White space is skipped first, then the first character picks the kind, and m_at is left just
    // past the token.
    Token next()
    {
        while (m_at < m_text.size() && QByteArrayView(" \t\r\n\f").contains(m_text[m_at]))
            ++m_at;
        Token token;
        token.position = m_at;
        if (m_at >= m_text.size())
            return token;
        const char c = m_text[m_at];
        // "<<" must be tested before a hex string, or "<<" would be read as a hex string running
        // to the next '>'.
        if (c == '<' && m_at + 1 < m_text.size() && m_text[m_at + 1] == '<') {
            m_at += 2;
            return { Word, "<<", token.position };
        }
        // A lone '>' has no opening hex string here, so it is Bad; ">>" closes a dictionary and is
        // passed on as a word.
        if (c == '>') {
            const bool pair = m_at + 1 < m_text.size() && m_text[m_at + 1] == '>';
            m_at += pair ? 2 : 1;
            return { pair ? Word : Bad, ">>", token.position };
        }
        if (c == '<') {
            const qsizetype close = m_text.indexOf('>', m_at);
            if (close < 0)
                return { Bad, {}, m_at };
            // Inner white space is dropped, and an odd digit count is rejected rather than padded.
            // For example, <01 A3> yields the two bytes 0x01 0xA3.
            QByteArray digits = m_text.mid(m_at + 1, close - m_at - 1);
            digits.removeIf([](char d) { return QByteArrayView(" \t\r\n\f").contains(d); });
            if (digits.size() % 2 != 0
                || !std::all_of(digits.begin(), digits.end(), [](char d) { return std::isxdigit(uchar(d)); }))
                return { Bad, {}, m_at };
            m_at = close + 1;
            return { Hex, QByteArray::fromHex(digits), token.position };
        }
        if (c == '[' || c == ']') {
            ++m_at;
            token.kind = c == '[' ? OpenArray : CloseArray;
            return token;
        }
        // Parentheses are counted from the opening one, so open is 1 after it; a backslash skips
        // the escaped byte. The string becomes a Word with empty text, and an unclosed string is
        // Bad.
        if (c == '(') {
            int open = 0;
            for (; m_at < m_text.size(); ++m_at) {
                if (m_text[m_at] == '\\')
                    ++m_at;
                else if (m_text[m_at] == '(')
                    ++open;
                else if (m_text[m_at] == ')' && --open == 0)
                    break;
            }
            if (m_at >= m_text.size())
                return { Bad, {}, token.position };
            ++m_at;
            token.kind = Word;
            return token;
        }
        // The first character is always taken, so a '/' or '{' starts a word: "/CIDInit" gives the
        // word "/CIDInit", ending at the next delimiter or white space.
        token.kind = Word;
        const qsizetype start = m_at++;
        while (m_at < m_text.size() && !QByteArrayView(" \t\r\n\f[]<>()/").contains(m_text[m_at]))
            ++m_at;
        token.text = m_text.mid(start, m_at - start);
        return token;
    }

private:
    const QByteArray& m_text;
    qsizetype m_at = 0;
};

// Only a hex token of exactly two bytes counts, read big-endian: <01A3> gives 0x01A3, which is
// 419.
std::optional<quint16> twoByteCode(const CMapTokens::Token& token)
{
    if (token.kind != CMapTokens::Hex || token.text.size() != 2)
        return std::nullopt;
    return quint16((quint8(token.text[0]) << 8) | quint8(token.text[1]));
}

// The content of a ToUnicode CMap as Qt writes it: one codespace range of two-byte codes, then
// bfrange and bfchar sections. Nothing for anything else.
std::optional<CMapContent> readCMap(const QByteArray& text)
{
    CMapContent content;
    CMapTokens tokens(text);
    bool codespace = false;
    bool begun = false;
    // Tokens are walked until "endcmap". Hex strings and brackets outside the sections read below
    // are skipped, and a map that ends before "endcmap" is rejected.
    for (;;) {
        const CMapTokens::Token token = tokens.next();
        if (token.kind == CMapTokens::End || token.kind == CMapTokens::Bad)
            return std::nullopt;
        if (token.kind != CMapTokens::Word)
            continue;
        if (token.text == "begincmap") {
            begun = true;
        } else if (token.text == "endcmap") {
            // A map is accepted only after "begincmap" and exactly one codespace range.
            if (!begun || !codespace)
                return std::nullopt;
            content.endPosition = token.position;
            return content;
        } else if (token.text == "begincodespacerange") {
            const auto low = twoByteCode(tokens.next());
            const auto high = twoByteCode(tokens.next());
            const CMapTokens::Token end = tokens.next();
            // The range must be exactly <0000> <FFFF>. A missing code compares unequal to 0, and a
            // second codespace section is refused.
            if (codespace || low != 0 || high != 0xFFFF || end.text != "endcodespacerange")
                return std::nullopt;
            codespace = true;
        } else if (token.text == "beginbfchar") {
            for (;;) {
                const CMapTokens::Token source = tokens.next();
                if (source.kind == CMapTokens::Word && source.text == "endbfchar")
                    break;
                const auto code = twoByteCode(source);
                // A bfchar line is a two-byte source and any hex destination; the destination's
                // content is not examined.
                if (!code || tokens.next().kind != CMapTokens::Hex)
                    return std::nullopt;
                content.mappedCodes.insert(*code);
            }
        } else if (token.text == "beginbfrange") {
            for (;;) {
                const CMapTokens::Token first = tokens.next();
                if (first.kind == CMapTokens::Word && first.text == "endbfrange")
                    break;
                const auto low = twoByteCode(first);
                const auto high = twoByteCode(tokens.next());
                if (!low || !high || *high < *low)
                    return std::nullopt;
                const CMapTokens::Token target = tokens.next();
                if (target.kind == CMapTokens::OpenArray) {
                    int count = 0;
                    for (CMapTokens::Token item = tokens.next(); item.kind != CMapTokens::CloseArray;
                         item = tokens.next()) {
                        if (item.kind != CMapTokens::Hex)
                            return std::nullopt;
                        ++count;
                    }
                    // An array target needs one hex string per code: <0005> <0007> needs 3 items.
                    if (count != *high - *low + 1)
                        return std::nullopt;
                } else if (target.kind != CMapTokens::Hex) {
                    return std::nullopt;
                }
                // code is an int, so the loop ends after 0xFFFF; a quint16 counter would wrap to 0
                // and never stop.
                for (int code = *low; code <= *high; ++code)
                    content.mappedCodes.insert(quint16(code));
            }
        }
    }
}

QByteArray hex16(unsigned value)
{
    // Four uppercase hex digits, zero-padded: 419 gives "01A3". Callers pass at most 0xFFFF, so no
    // more digits appear.
    return QByteArray::number(value, 16).toUpper().rightJustified(4, '0');
}

// The character in UTF-16 as a CMap gives it: a surrogate pair.
QByteArray utf16Hex(char32_t character)
{
    // Only for characters above U+FFFF, which missingTextUpdate ensures. For U+20BB7, offset is
    // 0x10BB7: 0x10BB7 >> 10 is 0x42, giving D842, and the low ten bits 0x3B7 give DFB7.
    const char32_t offset = character - 0x10000;
    return hex16(0xD800 + (offset >> 10)) + hex16(0xDC00 + (offset & 0x3FF));
}

// The glyph count of a TrueType font, from its maxp table.
int glyphCount(const QRawFont& font)
{
    const QByteArray maxp = font.fontTable("maxp");
    // numGlyphs is the big-endian 16-bit value after the 4-byte version. A shorter table gives 0,
    // so no glyph is examined.
    if (maxp.size() < 6)
        return 0;
    return (quint8(maxp[4]) << 8) | quint8(maxp[5]);
}

struct Candidate
{
    char32_t character;
    // Taken at comparedPixelSize, like the subset glyphs it is compared with.
    QPainterPath outline;
    double advance;
};

// The embedded TrueType subset of a composite font as Qt writes it (glyph numbers are its codes), with
// the object of its ToUnicode map.
struct EmbeddedFont
{
    // The object number held by the font's ToUnicode reference.
    qint64 toUnicode = 0;
    // The decoded font program, exactly Length1 bytes long.
    QByteArray fontFile;
};

std::optional<EmbeddedFont> embeddedFont(const Document& document, const Value& font)
{
    const Value* subtype = font.find("Subtype");
    const Value* toUnicode = font.find("ToUnicode");
    const Value* descendants = font.find("DescendantFonts");
    const Value* encoding = font.find("Encoding");
    // Identity-H with a single CIDFontType2 descendant whose CIDToGIDMap is Identity means a code,
    // a CID and a glyph number are the same value. That identity is what lets missingMappings use
    // glyph numbers as CMap codes.
    if (!subtype || !subtype->isName("Type0") || !toUnicode || toUnicode->kind != Value::Reference || !descendants
        || descendants->kind != Value::Array || descendants->items.size() != 1 || !encoding
        || !encoding->isName("Identity-H"))
        return std::nullopt;
    // resolve only follows references, so a descendant written inline in the array is not
    // accepted.
    const std::optional<Object> cidFont = document.resolve(descendants->items.front());
    if (!cidFont || cidFont->isStream())
        return std::nullopt;
    const Value* cidSubtype = cidFont->value.find("Subtype");
    const Value* cidToGid = cidFont->value.find("CIDToGIDMap");
    const Value* descriptorReference = cidFont->value.find("FontDescriptor");
    if (!cidSubtype || !cidSubtype->isName("CIDFontType2") || !cidToGid || !cidToGid->isName("Identity")
        || !descriptorReference)
        return std::nullopt;
    const std::optional<Object> descriptor = document.resolve(*descriptorReference);
    if (!descriptor || descriptor->isStream() || !descriptor->value.find("FontFile2"))
        return std::nullopt;
    const std::optional<Object> file = document.resolve(*descriptor->value.find("FontFile2"));
    if (!file)
        return std::nullopt;
    // Qt gives the font's own length: the font is inflated into one buffer of that size.
    const Value* length = file->value.find("Length1");
    // Length1 is bounded before it becomes the exact size that streamData and inflate allocate.
    if (!length || length->kind != Value::Integer || length->integer < 0 || length->integer > fontLimit)
        return std::nullopt;
    std::optional<QByteArray> bytes = document.streamData(*file, fontLimit, qsizetype(length->integer));
    if (!bytes)
        return std::nullopt;
    return EmbeddedFont { toUnicode->integer, std::move(*bytes) };
}

// The new mappings of the subset font's glyphs the map leaves without text: each to the one character
// whose glyph it is.
std::map<quint16, char32_t> missingMappings(
    const QRawFont& subset, const CMapContent& map, const std::map<QString, QList<Candidate>>& candidates)
{
    std::map<quint16, char32_t> found;
    // No drawn glyph from a font of that family and style means nothing can match.
    const auto fontCandidates = candidates.find(subset.familyName() + QLatin1Char('\n') + subset.styleName());
    if (fontCandidates == candidates.end())
        return found;
    const int glyphs = glyphCount(subset);
    // Glyph 0 is skipped, as drawnCharacters drops it too. glyphCount is at most 0xFFFF, so the
    // quint16 casts keep every value.
    for (int glyph = 1; glyph < glyphs; ++glyph) {
        if (map.mappedCodes.contains(quint16(glyph)))
            continue;
        const QPainterPath outline = subset.pathForGlyph(quint32(glyph));
        // Glyphs without an outline, such as spaces, cannot be identified by shape.
        if (outline.isEmpty())
            continue;
        // The advance is compared first with the same tolerance, as a cheap filter before the
        // outline walk.
        const double advance = subset.advancesForGlyphIndexes(QList<quint32> { quint32(glyph) }).value(0).x();
        std::set<char32_t> matches;
        for (const Candidate& candidate : fontCandidates->second)
            if (std::abs(candidate.advance - advance) <= outlineTolerance && sameOutline(outline, candidate.outline))
                matches.insert(candidate.character);
        // Two characters drawn with the same outline cannot be told apart: neither is guessed.
        if (matches.size() == 1)
            found.emplace(quint16(glyph), *matches.begin());
    }
    return found;
}

// The map with a section of the new mappings before its end.
QByteArray extendedCMap(const QByteArray& text, const CMapContent& map, const std::map<quint16, char32_t>& added)
{
    QByteArray sections;
    auto it = added.begin();
    // Mappings are written in sections of at most mappingsPerSection: 250 mappings give sections
    // of 100, 100 and 50. Each line reads like "<01A3> <D842DFB7>".
    while (it != added.end()) {
        QByteArray lines;
        int count = 0;
        for (; it != added.end() && count < mappingsPerSection; ++it, ++count)
            lines += '<' + hex16(it->first) + "> <" + utf16Hex(it->second) + ">\n";
        sections += QByteArray::number(count) + " beginbfchar\n" + lines + "endbfchar\n";
    }
    // The sections go just before "endcmap", inside the map; every other byte of the old map is
    // kept.
    return text.left(map.endPosition) + sections + text.mid(map.endPosition);
}

} // namespace

void PrintedCharacters::add(const QFont& font, const QString& text)
{
    FontCharacters* entry = nullptr;
    // Only surrogate pairs count, so text within the basic plane never touches m_fonts; a lone
    // surrogate is ignored.
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (!text[i].isHighSurrogate() || !text[i + 1].isLowSurrogate())
            continue;
        const char32_t character = QChar::surrogateToUcs4(text[i], text[i + 1]);
        // Steps over the low surrogate that was just consumed.
        ++i;
        // The font entry is looked up at most once per call, and only when a character above
        // U+FFFF appears.
        if (!entry) {
            // The size does not change which glyph draws a character.
            QFont key = font;
            // Fonts are compared with ==, so the same font at two sizes shares one entry.
            key.setPixelSize(100);
            for (FontCharacters& known : m_fonts)
                if (known.font == key)
                    entry = &known;
            if (!entry)
                entry = &m_fonts.emplaceBack(FontCharacters { key, {} });
        }
        // Duplicate characters are kept once, so each is laid out only once.
        if (!entry->characters.contains(character))
            entry->characters.append(character);
    }
}

QList<DrawnCharacter> PrintedCharacters::drawnCharacters() const
{
    QList<DrawnCharacter> drawn;
    for (const FontCharacters& entry : m_fonts) {
        for (const char32_t character : entry.characters) {
            // A one-character layout makes Qt choose the font that really draws the character,
            // which may be a fallback rather than entry.font.
            QTextLayout layout(QString::fromUcs4(&character, 1), entry.font);
            layout.beginLayout();
            layout.createLine();
            layout.endLayout();
            const QList<QGlyphRun> runs = layout.glyphRuns();
            // Anything other than one run with one glyph is not a single drawn glyph. Glyph 0
            // means no font drew the character.
            if (runs.size() != 1 || runs.front().glyphIndexes().size() != 1 || runs.front().glyphIndexes()[0] == 0)
                continue;
            QRawFont font = runs.front().rawFont();
            font.setPixelSize(comparedPixelSize);
            drawn.append({ font, runs.front().glyphIndexes()[0], character });
        }
    }
    return drawn;
}

QByteArray missingTextUpdate(const QByteArray& pdf, const QList<DrawnCharacter>& drawn)
{
    if (drawn.isEmpty())
        return {};
    const std::optional<Document> document = Document::read(pdf);
    if (!document)
        return {};
    // The drawn glyphs by font: the subset fonts keep their source's names.
    std::map<QString, QList<Candidate>> candidates;
    for (const DrawnCharacter& d : drawn) {
        // Characters in the basic plane already have text from Qt's map; values above 0x10FFFF
        // have no UTF-16 form for utf16Hex.
        if (d.character <= 0xFFFF || d.character > 0x10FFFF || !d.font.isValid())
            continue;
        // d is const, so a copy takes the compared size.
        QRawFont font = d.font;
        font.setPixelSize(comparedPixelSize);
        const double advance = font.advancesForGlyphIndexes(QList<quint32> { d.glyph }).value(0).x();
        candidates[font.familyName() + QLatin1Char('\n') + font.styleName()].append(
            { d.character, font.pathForGlyph(d.glyph), advance });
    }

    std::map<qint64, QByteArray> newMaps;
    // Object numbers come in ascending order. Any object in the table that fails to parse means
    // the file is not as expected, so no update is made.
    for (const qint64 number : document->objectNumbers()) {
        const std::optional<Object> object = document->object(number);
        if (!object)
            return {};
        const Value* type = object->value.find("Type");
        if (object->isStream() || !type || !type->isName("Font"))
            continue;
        const std::optional<EmbeddedFont> font = embeddedFont(*document, object->value);
        // A map that has already been extended is not extended twice for a second font that shares
        // it.
        if (!font || newMaps.count(font->toUnicode))
            continue;
        const std::optional<Object> mapObject = document->object(font->toUnicode);
        // The decoded map may be at most mapLimit bytes; any failure along this chain skips the
        // font.
        const std::optional<QByteArray> mapText = mapObject ? document->streamData(*mapObject, mapLimit) : std::nullopt;
        const std::optional<CMapContent> map = mapText ? readCMap(*mapText) : std::nullopt;
        if (!map)
            continue;
        QRawFont subset;
        // Loaded at comparedPixelSize without hinting, so its outlines are comparable with the
        // drawn candidates.
        subset.loadFromData(font->fontFile, comparedPixelSize, QFont::PreferNoHinting);
        if (!subset.isValid())
            continue;
        const std::map<quint16, char32_t> added = missingMappings(subset, *map, candidates);
        if (!added.empty())
            newMaps.emplace(font->toUnicode, extendedCMap(*mapText, *map, added));
    }
    if (newMaps.empty())
        return {};

    // The update: the new maps as new versions of their objects, their cross-reference section, and the
    // trailer with the file's own entries and the way back to its table.
    QByteArray update;
    // Ensures "N 0 obj" starts on its own line after the original bytes.
    if (!pdf.endsWith('\n') && !pdf.endsWith('\r'))
        update += '\n';
    std::map<qint64, qint64> offsets;
    for (const auto& [number, text] : newMaps) {
        // Offsets count from the start of the combined file: the original size plus the update
        // written so far.
        offsets[number] = pdf.size() + update.size();
        // Each map is rewritten under its own number, uncompressed, with a direct Length. Through
        // the new table it replaces the earlier version, while the original bytes stay untouched.
        update += QByteArray::number(number) + " 0 obj\n<< /Length " + QByteArray::number(text.size()) + " >>\nstream\n"
            + text + "\nendstream\nendobj\n";
    }
    // The offset of the new table, for startxref.
    const qint64 table = pdf.size() + update.size();
    update += "xref\n";
    // Each object gets its own subsection of one entry. The entry line is 20 bytes: 10 digits, a
    // space, 5 digits, a space, "n", a space and a newline.
    for (const auto& [number, offset] : offsets)
        update
            += QByteArray::number(number) + " 1\n" + QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    QByteArray trailer = document->trailerText();
    // Drops the trailer's closing ">>", so that /Prev goes inside the same dictionary before a new
    // ">>".
    trailer.chop(2);
    // Document::read refuses a trailer that already has /Prev, so no key is duplicated. /Prev
    // leads readers back to the original table for every object left unchanged.
    update += "trailer\n" + trailer + "/Prev " + QByteArray::number(document->crossReferenceOffset())
        + "\n>>\nstartxref\n" + QByteArray::number(table) + "\n%%EOF\n";
    return update;
}

bool addMissingText(const QString& path, const PrintedCharacters& printed, QString* error)
{
    // With nothing printed above U+FFFF, the file is not even opened.
    if (printed.isEmpty())
        return true;
    const QString failed = QStringLiteral("PDF 文件中四字节汉字的文字没有写入：%1");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = failed.arg(systemerrors::deviceReason(file, errno, systemerrors::Access::Read));
        return false;
    }
    const qint64 size = file.size();
    if (size > fileLimit)
        return true;
    // errno is cleared so that a reason reported after a short read belongs to this read.
    errno = 0;
    const QByteArray bytes = file.readAll();
    // A short read leaves the file untouched and reports failure.
    if (bytes.size() != size) {
        if (error)
            *error = failed.arg(systemerrors::deviceReason(file, errno, systemerrors::Access::Read));
        return false;
    }
    file.close();
    const QByteArray update = missingTextUpdate(bytes, printed.drawnCharacters());
    // An empty update is success: either nothing is missing or the file is not in the form this
    // code handles.
    if (update.isEmpty())
        return true;
    errno = 0;
    bool written = file.open(QIODevice::WriteOnly | QIODevice::Append);
    // A short write and a failed flush both count as failure.
    written = written && file.write(update) == update.size() && file.flush();
    // errno is saved before close or the error lookup can change it.
    const int writeError = errno;
    if (written) {
        file.close();
        // Closing can still fail while writing out buffered data, so the device error is checked
        // after close.
        written = file.error() == QFileDevice::NoError;
    }
    if (written)
        return true;
    // What Qt wrote stays whole: the part of the update that got in is cut off again.
    const QString reason = systemerrors::deviceReason(file, writeError);
    file.close();
    // Truncating to the size that was read removes whatever part of the update reached the file.
    QFile::resize(path, size);
    if (error)
        *error = failed.arg(reason);
    return false;
}

bool finishWrittenFile(const QString& path, const PrintedCharacters& printed, QString* error)
{
    // A whole file ends with its trailer: "startxref", the table's offset and "%%EOF".
    QFile file(path);
    QByteArray tail;
    if (file.open(QIODevice::ReadOnly)) {
        // Reads up to the last 1024 bytes, the same window in which Document::read looks for
        // "startxref". Trimming allows trailing line ends after "%%EOF". A file that cannot be
        // opened leaves the tail empty and is treated as incomplete.
        file.seek(std::max<qint64>(0, file.size() - 1024));
        tail = file.readAll().trimmed();
        file.close();
    }
    if (!tail.endsWith("%%EOF") || !tail.contains("startxref")) {
        // probeWriteReason supplies a reason for the failed write; when it gives none, a general
        // reason is used.
        QString reason = systemerrors::probeWriteReason(path);
        if (reason.isEmpty())
            reason = QStringLiteral("文件没有写完整");
        QFile::remove(path);
        if (error)
            *error = QStringLiteral("PDF 文件没有写完：%1").arg(reason);
        return false;
    }
    return addMissingText(path, printed, error);
}

} // namespace pdf
