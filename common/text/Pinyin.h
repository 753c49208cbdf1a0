#pragma once

#include <QString>
#include <QStringList>

// The pinyin services: the readings of Chinese characters (from ICU's Han-Latin transliterators, with a
// small table of the other readings of common polyphonic characters) and the two ways a typed text
// matches a person's name: by the name's pinyin and by the first letters of its syllables.
namespace pinyin {

// The toneless lower-case readings of one character (a code point), ü written v, the most common first
// (a traditional character has the readings of its simplified form); for a letter
// or digit the character itself in lower case; empty for anything else (punctuation, a name's "·").
QStringList readingsOf(char32_t character);
// The readings of the first character of a name taken as a surname: its surname reading (单 shan,
// 曾 zeng, 解 xie, 仇 qiu, 朴 piao, and so 單 too), where a surname reads otherwise than the character does
// elsewhere. `name` gives the context that compound surnames need (尉迟 yu chi, 万俟 mo qi).
QStringList surnameReadingsOf(const QString& name);

// True when `typed`, taken as pinyin, spells the start of the name's reading: blanks, the separators "·"
// and "-", apostrophes, tone marks, tone digits and letter case do not count, ü may be typed as v or u (a
// typed v stands for ü only), and the typed text may end
// inside a syllable ("zhangs" for 张三). The first character takes its surname reading, every other
// character any of its readings. A typed text that holds anything but pinyin matches nothing.
bool pronunciationMatches(const QString& typed, const QString& name);
// True when `typed` (letters; blanks, separators and letter case do not count) spells the first letters of the name's
// syllables from its start: zs and zsf for 张三丰, zs for 张三. Readings are chosen as above.
bool initialsMatch(const QString& typed, const QString& name);

} // namespace pinyin
