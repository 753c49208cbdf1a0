#include "common/text/Pinyin.h"

#include <QChar>
#include <QHash>

#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

// The matching rules of the name query:
// - Readings are toneless lower-case ASCII syllables with ü written v, as on the common input methods. A
//   typed v stands for ü only (lv is 吕, never 路); a typed u also stands for ü, the way ü is written
//   where the letter is missing (lu finds 吕 too).
// - ICU gives one reading per character. The table below adds the other readings of common polyphonic
//   characters; a character of the given name matches by any of them.
// - The first character of a name is the surname and takes only its surname reading: ICU's Han-Latin/Names
//   knows most of them, the surname table corrects and completes it (朴 piao, 尉 wei but 尉迟 yu). A name
//   written in traditional characters is looked up by its simplified form (單 is 单, read shan). 单于 is
//   either the compound surname (chan yu) or the surname 单 before a given name 于… (shan yu).
// - A match always starts at the name's first character; the typed pinyin may end inside a syllable, the
//   typed initials may stop before the last character (a typed surname alone finds all who bear it).
// - Characters without a reading that are not letters or digits (the "·" of transliterated names) are
//   passed over; a letter or digit of the name matches itself in any case; a character ICU cannot read
//   stops the match there. In the typed text, blanks and the separators of transliterated names ("·",
//   "-") are passed over too.
namespace pinyin {
namespace {

// Other readings of common polyphonic characters, the usual one first.
const QHash<char32_t, QStringList>& polyphonicReadings()
{
    static const QHash<char32_t, QStringList> table = [] {
        const std::pair<const char*, const char*> rows[] = {
            { "行", "xing hang" },
            { "重", "zhong chong" },
            { "长", "chang zhang" },
            { "乐", "le yue" },
            { "朝", "chao zhao" },
            { "曾", "ceng zeng" },
            { "单", "dan shan chan" },
            { "解", "jie xie" },
            { "仇", "chou qiu" },
            { "朴", "pu piao po" },
            { "查", "cha zha" },
            { "强", "qiang jiang" },
            { "传", "chuan zhuan" },
            { "和", "he huo hu" },
            { "都", "du dou" },
            { "还", "huan hai" },
            { "调", "diao tiao" },
            { "薄", "bo bao" },
            { "会", "hui kuai" },
            { "藏", "cang zang" },
            { "参", "can shen cen" },
            { "便", "bian pian" },
            { "弹", "dan tan" },
            { "差", "cha chai ci" },
            { "大", "da dai" },
            { "得", "de dei" },
            { "地", "di de" },
            { "给", "gei ji" },
            { "降", "jiang xiang" },
            { "觉", "jue jiao" },
            { "了", "le liao" },
            { "率", "shuai lv" },
            { "区", "qu ou" },
            { "省", "sheng xing" },
            { "盛", "sheng cheng" },
            { "石", "shi dan" },
            { "属", "shu zhu" },
            { "宿", "su xiu" },
            { "提", "ti di" },
            { "校", "xiao jiao" },
            { "约", "yue yao" },
            { "种", "zhong chong" },
            { "茜", "qian xi" },
            { "覃", "tan qin" },
            { "翟", "zhai di" },
            { "贾", "jia gu" },
            { "柏", "bai bo" },
            { "秘", "mi bi" },
            { "缪", "miao mou miu" },
            { "尉", "wei yu" },
            { "员", "yuan yun" },
            { "阿", "a e" },
            { "厦", "xia sha" },
            { "沈", "shen chen" },
            { "宛", "wan yuan" },
            { "卜", "bu bo" },
            { "伯", "bo bai" },
            { "奇", "qi ji" },
            { "系", "xi ji" },
            { "乘", "cheng sheng" },
            { "露", "lu lou" },
            { "落", "luo lao la" },
            { "泊", "bo po" },
            { "扁", "bian pian" },
            { "俞", "yu shu" },
            { "夹", "jia ga" },
            { "拓", "tuo ta" },
            { "折", "zhe she" },
            { "蔚", "wei yu" },
            { "莘", "shen xin" },
            { "晟", "sheng cheng" },
            { "颉", "jie xie" },
            { "繁", "fan po" },
            { "召", "zhao shao" },
            { "句", "ju gou" },
            { "牟", "mou mu" },
            { "盖", "gai ge" },
            { "能", "neng nai" },
            { "佴", "er nai" },
            { "阚", "kan han" },
            { "郇", "huan xun" },
            { "宓", "mi fu" },
            { "费", "fei bi" },
            { "黑", "hei he" },
            { "识", "shi zhi" },
            { "广", "guang an" },
            { "车", "che ju" },
            { "角", "jiao jue" },
            { "雀", "que qiao" },
            { "着", "zhe zhuo zhao" },
            { "若", "ruo re" },
            { "蕃", "fan bo" },
            { "佛", "fo fu" },
            { "期", "qi ji" },
            { "畜", "chu xu" },
            { "否", "fou pi" },
            { "囤", "tun dun" },
            { "栎", "li yue" },
            { "洗", "xi xian" },
            { "祭", "ji zhai" },
            { "乜", "mie nie" },
            { "隽", "juan jun" },
            { "炅", "jiong gui" },
            { "娜", "na nuo" },
            { "伽", "jia qie ga" },
        };
        QHash<char32_t, QStringList> t;
        for (const auto& [character, readings] : rows)
            t.insert(
                QString::fromUtf8(character).toUcs4().value(0), QString::fromLatin1(readings).split(QLatin1Char(' ')));
        return t;
    }();
    return table;
}

// Surnames whose reading ICU's name rules give otherwise or not at all. Compound surnames are looked up
// by their two characters first; only the first character's reading is given.
const QHash<QString, QStringList>& surnameTable()
{
    static const QHash<QString, QStringList> table = [] {
        const std::pair<const char*, const char*> rows[] = {
            { "尉迟", "yu" },
            { "单于", "chan shan" },
            { "万俟", "mo" },
            { "澹台", "tan" },
            { "长孙", "zhang" },
            { "朴", "piao" },
            { "尉", "wei" },
            { "覃", "qin tan" },
            { "缪", "miao" },
            { "阚", "kan" },
            { "佴", "nai" },
            { "都", "du" },
            { "藏", "zang" },
            { "句", "gou" },
            { "牟", "mou mu" },
            { "乐", "yue le" },
            { "盖", "ge gai" },
            { "黑", "hei he" },
            { "宓", "fu mi" },
            { "郇", "xun huan" },
            { "能", "nai neng" },
            { "费", "fei bi" },
            { "单", "shan" },
            { "曾", "zeng" },
            { "解", "xie" },
            { "仇", "qiu" },
            { "区", "ou" },
            { "查", "zha" },
            { "翟", "zhai di" },
            { "秘", "bi" },
            { "薄", "bo" },
            { "祭", "zhai" },
            { "颉", "xie" },
            { "洗", "xian" },
            { "乜", "nie" },
            { "炅", "gui" },
        };
        QHash<QString, QStringList> t;
        for (const auto& [surname, readings] : rows)
            t.insert(QString::fromUtf8(surname), QString::fromLatin1(readings).split(QLatin1Char(' ')));
        return t;
    }();
    return table;
}

// ICU's transliterators are costly to make and not safe to share between threads: made once, used under
// the lock, with the readings kept once computed (names use a few thousand characters at most).
struct Transliteration
{
    std::mutex lock;
    std::unique_ptr<icu::Transliterator> plain; // Han-Latin
    std::unique_ptr<icu::Transliterator> names; // Han-Latin/Names
    std::unique_ptr<icu::Transliterator> ascii; // Latin-ASCII
    std::unique_ptr<icu::Transliterator> simplify; // Traditional-Simplified
    QHash<char32_t, QStringList> readings;
    QHash<QString, QStringList> surnames;

    Transliteration()
    {
        plain = make("Han-Latin");
        names = make("Han-Latin/Names");
        ascii = make("Latin-ASCII");
        simplify = make("Traditional-Simplified");
    }

    static std::unique_ptr<icu::Transliterator> make(const char* id)
    {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Transliterator> t(
            icu::Transliterator::createInstance(icu::UnicodeString::fromUTF8(id), UTRANS_FORWARD, status));
        return U_SUCCESS(status) ? std::move(t) : nullptr;
    }

    // Under the lock.
    static QString run(icu::Transliterator* t, const QString& text)
    {
        if (!t)
            return text;
        icu::UnicodeString u(reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()));
        t->transliterate(u);
        return QString(reinterpret_cast<const QChar*>(u.getBuffer()), u.length());
    }
};

Transliteration& transliteration()
{
    static Transliteration t;
    return t;
}

bool isHan(char32_t c)
{
    return QChar::script(c) == QChar::Script_Han;
}

// Pinyin without its tone marks, ü written v: "lǚ" gives "lv", "zhāng" "zhang".
QString withoutToneMarks(const QString& text)
{
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString out;
    out.reserve(decomposed.size());
    for (QChar c : decomposed) {
        if (c == QChar(0x0308) && !out.isEmpty() && out.back().toLower() == QLatin1Char('u'))
            out.back() = out.back() == QLatin1Char('U') ? QLatin1Char('V') : QLatin1Char('v');
        else if (c.category() != QChar::Mark_NonSpacing)
            out += c;
    }
    return out;
}

// A syllable of ASCII letters only, else nothing (what ICU could not read stays as it was).
QString asSyllable(const QString& text)
{
    const QString s = withoutToneMarks(text).trimmed().toLower();
    if (s.isEmpty())
        return {};
    for (QChar c : s)
        if (c < QLatin1Char('a') || c > QLatin1Char('z'))
            return {};
    return s;
}

void appendUnique(QStringList& list, const QStringList& more)
{
    for (const QString& s : more)
        if (!s.isEmpty() && !list.contains(s))
            list << s;
}

// The readings at each matching place of a name: one list per character that counts (an empty list for
// a character that cannot be read and so stops a match). Kept per name: a name query matches the same
// names by pronunciation and by initials, and the next query meets them again.
QVector<QStringList> readNameSyllables(const QString& name);

QVector<QStringList> nameSyllables(const QString& name)
{
    thread_local QHash<QString, QVector<QStringList>> known;
    if (const auto it = known.constFind(name); it != known.constEnd())
        return *it;
    if (known.size() >= 200000)
        known.clear();
    return *known.insert(name, readNameSyllables(name));
}

QVector<QStringList> readNameSyllables(const QString& name)
{
    const QString normal = name.normalized(QString::NormalizationForm_KC);
    const QList<uint> chars = normal.toUcs4();
    QVector<QStringList> places;
    for (int i = 0; i < chars.size(); ++i) {
        const char32_t c = chars[i];
        QStringList r = i == 0 && isHan(c) ? surnameReadingsOf(normal) : readingsOf(c);
        if (r.isEmpty() && !QChar::isLetterOrNumber(c))
            continue;
        places << r;
    }
    return places;
}

// The typed text without blanks, apostrophes and tone marks, in lower case, v for ü; nothing when it holds
// anything else. With `initialsOnly`, tone digits are refused too.
std::optional<QString> readNormalTyped(const QString& typed, bool initialsOnly);

// The typed text is the same for every name a query matches: normalised once.
std::optional<QString> normalTyped(const QString& typed, bool initialsOnly)
{
    thread_local QHash<QString, std::optional<QString>> known[2];
    QHash<QString, std::optional<QString>>& cache = known[initialsOnly ? 1 : 0];
    if (const auto it = cache.constFind(typed); it != cache.constEnd())
        return *it;
    if (cache.size() >= 64)
        cache.clear();
    return *cache.insert(typed, readNormalTyped(typed, initialsOnly));
}

// The separators of a transliterated name as people type them: middle dots and hyphens.
bool isNameSeparator(QChar c)
{
    switch (c.unicode()) {
    case u'-':
    case u'\u00B7': // ·
    case u'\u2027': // ‧
    case u'\u2022': // •
    case u'\u30FB': // ・
    case u'\u2212': // −
        return true;
    default:
        return c.unicode() >= 0x2010 && c.unicode() <= 0x2015; // hyphens and dashes
    }
}

std::optional<QString> readNormalTyped(const QString& typed, bool initialsOnly)
{
    QString t = typed.normalized(QString::NormalizationForm_KC);
    if (!initialsOnly)
        t = withoutToneMarks(t);
    QString out;
    for (QChar c : t.toLower()) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            out += c;
        else if (c.isSpace() || isNameSeparator(c) || (!initialsOnly && c == QLatin1Char('\'')))
            continue;
        else if (!initialsOnly && c >= QLatin1Char('0') && c <= QLatin1Char('5'))
            continue; // a tone digit
        else
            return std::nullopt;
    }
    return out;
}

// Whether a typed letter spells a letter of a reading: itself, and a typed u also ü (written v).
bool spells(QChar typed, QChar reading)
{
    return typed == reading || (typed == QLatin1Char('u') && reading == QLatin1Char('v'));
}

// How many letters from the start of `typed` spell the start of `reading`.
qsizetype spelledLength(QStringView typed, QStringView reading)
{
    qsizetype n = 0;
    while (n < typed.size() && n < reading.size() && spells(typed[n], reading[n]))
        ++n;
    return n;
}

// The simplified form of a text where it has one of the same length in characters, else the text itself.
// Under the lock.
QString simplifiedForm(Transliteration& tr, const QString& text)
{
    const QString s = Transliteration::run(tr.simplify.get(), text);
    return s.toUcs4().size() == text.toUcs4().size() ? s : text;
}

} // namespace

QStringList readingsOf(char32_t character)
{
    if (!isHan(character) && !QChar::isLetterOrNumber(character))
        return {};
    Transliteration& tr = transliteration();
    std::lock_guard guard(tr.lock);
    if (const auto it = tr.readings.constFind(character); it != tr.readings.constEnd())
        return *it;
    if (!isHan(character)) {
        const QString s = QString::fromUcs4(&character, 1).normalized(QString::NormalizationForm_KC);
        const QString a = asSyllable(Transliteration::run(tr.ascii.get(), s));
        QStringList r;
        if (!a.isEmpty())
            r = { a };
        else if (s.size() == 1 && s.at(0).isDigit())
            r = { s };
        tr.readings.insert(character, r);
        return r;
    }
    QStringList r;
    appendUnique(r, { asSyllable(Transliteration::run(tr.plain.get(), QString::fromUcs4(&character, 1))) });
    const QList<uint> simple = simplifiedForm(tr, QString::fromUcs4(&character, 1)).toUcs4();
    appendUnique(r, polyphonicReadings().value(simple.value(0, character)));
    tr.readings.insert(character, r);
    return r;
}

QStringList surnameReadingsOf(const QString& name)
{
    const QList<uint> chars = name.toUcs4();
    if (chars.isEmpty())
        return {};
    if (!isHan(chars[0]))
        return readingsOf(chars[0]);
    const QString written
        = QString::fromUcs4(reinterpret_cast<const char32_t*>(chars.constData()), qMin(2, int(chars.size())));
    Transliteration& tr = transliteration();
    std::lock_guard guard(tr.lock);
    if (const auto it = tr.surnames.constFind(written); it != tr.surnames.constEnd())
        return *it;
    // A surname written in traditional characters reads as its simplified form.
    const QString two = simplifiedForm(tr, written);
    const QString first = two.left(QChar::requiresSurrogates(two.toUcs4().value(0)) ? 2 : 1);
    const QHash<QString, QStringList>& table = surnameTable();
    QStringList r;
    if (const auto it = table.constFind(two); two.size() > first.size() && it != table.constEnd())
        r = *it;
    else if (const auto it = table.constFind(first); it != table.constEnd())
        r = *it;
    if (r.isEmpty()) {
        // ICU's name rules read the surname from the start of the text, in the context of what follows.
        appendUnique(r, { asSyllable(Transliteration::run(tr.names.get(), two).section(QLatin1Char(' '), 0, 0)) });
        if (r.isEmpty())
            appendUnique(r, { asSyllable(Transliteration::run(tr.plain.get(), first)) });
    }
    tr.surnames.insert(written, r);
    return r;
}

bool pronunciationMatches(const QString& typed, const QString& name)
{
    const std::optional<QString> t = normalTyped(typed, false);
    if (!t || t->isEmpty())
        return false;
    const QVector<QStringList> places = nameSyllables(name);
    // Depth first over the readings of each character; names are short and have few polyphonic places.
    std::function<bool(int, int)> from = [&](int at, int place) {
        if (at == t->size())
            return true;
        if (place == places.size())
            return false;
        const QStringView rest = QStringView(*t).mid(at);
        for (const QString& r : places[place]) {
            const qsizetype n = spelledLength(rest, r);
            if (n == rest.size())
                return true; // the typed text ends inside this syllable, or with it
            if (n == r.size() && from(at + int(n), place + 1))
                return true;
        }
        return false;
    };
    return from(0, 0);
}

bool initialsMatch(const QString& typed, const QString& name)
{
    const std::optional<QString> t = normalTyped(typed, true);
    if (!t || t->isEmpty())
        return false;
    const QVector<QStringList> places = nameSyllables(name);
    if (t->size() > places.size())
        return false;
    for (int i = 0; i < t->size(); ++i) {
        bool any = false;
        for (const QString& r : places[i])
            any = any || spells(t->at(i), r.at(0));
        if (!any)
            return false;
    }
    return true;
}

} // namespace pinyin
