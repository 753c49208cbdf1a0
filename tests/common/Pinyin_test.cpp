/*
 * Checks the pinyin matching of typed text against Chinese names: pronunciationMatches takes whole
 * spellings, initialsMatch the first letters of syllables, and readingsOf and surnameReadingsOf
 * give the readings these draw on. Each matching test walks a table of Case rows, turns both UTF-8
 * literals into QStrings with the typed text first and the name second, and reports a failing row
 * through describe. The tables pin the rules the matcher keeps: matching from the name's start, v
 * for ü, surname readings for the first character, any reading for a character of the given name,
 * and separators passed over.
 */
#include "common/text/Pinyin.h"

#include <gtest/gtest.h>

using namespace pinyin;

namespace {

// One row of a matching table: the name, the typed text, both as UTF-8 literals, and the answer
// the matcher must give.
struct Case
{
    const char* name;
    const char* typed;
    bool matches;
};

// Failure message naming the row, e.g. 张三 / "zhangs", so a failing row can be found in its table.
std::string describe(const Case& c)
{
    return std::string(c.name) + " / \"" + c.typed + "\"";
}

} // namespace

// A typed prefix may stop inside a syllable ("zhangs" matches 张三), but typed text must neither
// start later in the name ("san") nor run past its end ("zhangsanfeng"). Case, blanks, tone marks
// and the tone digit 1 are all passed over in these rows, while a wrong letter in the middle
// ("zhangshan") fails.
TEST(Pinyin, TypedPinyinSpellsTheNameFromItsStart)
{
    const Case cases[] = {
        { "张三", "zhangsan", true },
        { "张三", "zhang san", true },
        { "张三", "Zhang San", true },
        { "张三", "ZHANGSAN", true },
        { "张三", "zhāng sān", true },
        { "张三", "zhang1san1", true },
        { "张三", "zhang", true },
        { "张三", "zhangs", true },
        { "张三", "zh", true },
        { "张三丰", "zhangsanfeng", true },
        { "张三", "zhangsanfeng", false },
        { "张三", "sanzhang", false },
        { "张三", "san", false },
        { "张三", "zhangshan", false },
        { "吕布", "lubu", true },
        { "吕布", "lvbu", true },
        { "吕布", "lǚbù", true },
        { "女娲", "nvwa", true },
        // A typed v stands for ü only.
        { "罗明", "lv", false },
        { "陆明", "lvming", false },
        { "路明", "lv", false },
        { "陆明", "luming", true },
        { "王率", "wanglv", true },
        { "王率", "wangshuai", true },
        { "西安", "xi'an", true },
        // Surnames take their surname reading only.
        { "单田芳", "shantianfang", true },
        { "单田芳", "dantianfang", false },
        { "曾国藩", "zengguofan", true },
        { "曾国藩", "cengguofan", false },
        { "解缙", "xiejin", true },
        { "解缙", "jiejin", false },
        { "仇英", "qiuying", true },
        { "仇英", "chouying", false },
        { "朴树", "piaoshu", true },
        { "朴树", "pushu", false },
        { "尉迟恭", "yuchigong", true },
        { "尉迟恭", "weichigong", false },
        { "尉缭", "weiliao", true },
        { "区小华", "ouxiaohua", true },
        { "薄一波", "boyibo", true },
        { "薄一波", "baoyibo", false },
        { "祭遵", "zhaizun", true },
        { "祭遵", "jizun", false },
        { "颉利", "xieli", true },
        { "洗星海", "xianxinghai", true },
        { "洗星海", "xixinghai", false },
        { "乜先", "niexian", true },
        { "炅明", "guiming", true },
        { "能静", "nengjing", true },
        { "能静", "naijing", true },
        // Surnames written in traditional characters take the same surname readings.
        { "單田芳", "shantianfang", true },
        { "單田芳", "dantianfang", false },
        { "區嘉欣", "oujiaxin", true },
        { "區嘉欣", "qujiaxin", false },
        { "樂嘉", "yuejia", true },
        { "尉遲恭", "yuchigong", true },
        { "尉遲恭", "weichigong", false },
        { "曾國藩", "zengguofan", true },
        // 黑 as a surname reads hei, and he as well.
        { "黑明", "heiming", true },
        { "黑明", "heming", true },
        // 单于 is the compound surname or the surname 单 before a given name 于….
        { "单于乐", "shanyule", true },
        { "单于乐", "chanyuyue", true },
        { "单于乐", "danyule", false },
        // A polyphonic character of the given name matches by any of its readings.
        { "王行", "wangxing", true },
        { "王行", "wanghang", true },
        { "李重阳", "lizhongyang", true },
        { "李重阳", "lichongyang", true },
        { "刘长青", "liuzhangqing", true },
        { "刘长青", "liuchangqing", true },
        { "劉長青", "liuzhangqing", true },
        { "赵乐", "zhaoyue", true },
        { "赵乐", "zhaole", true },
        { "王隽", "wangjun", true },
        { "王隽", "wangjuan", true },
        { "何炅", "hejiong", true },
        { "安娜", "annuo", true },
        // Letters of a name match themselves; the "·" of a transliterated name is passed over.
        { "李A明", "liaming", true },
        { "阿卜杜·热合曼", "abudure", true },
        // Blanks and the separators of transliterated names in the typed text are passed over.
        { "麦麦提·艾力", "maimaiti·aili", true },
        { "麦麦提·艾力", "maimaiti-aili", true },
        { "麦麦提·艾力", "maimaiti aili", true },
        { "麦麦提·艾力", "maimaitiaili", true },
        { "张三", "zhang-san", true },
        { "张三", "zhang·san", true },
        // What is not pinyin matches nothing.
        { "张三", "", false },
        { "张三", "   ", false },
        { "张三", "张", false },
        { "张三", "zhang_san", false },
        { "张三", "zhang7san", false },
    };
    // EXPECT_EQ carries on after a failure, so every row of the table is checked in one run.
    for (const Case& c : cases)
        EXPECT_EQ(pronunciationMatches(QString::fromUtf8(c.typed), QString::fromUtf8(c.name)), c.matches)
            << describe(c);
}

// Each typed letter stands for one syllable, so "zhs" fails on 张三: after z, the h would have to
// begin 三. The surname and polyphone rules of the spelling test hold here too, e.g. 单田芳 gives stf
// and never dtf, and 王行 takes both wx and wh.
TEST(Pinyin, TypedInitialsSpellTheSyllablesFirstLetters)
{
    const Case cases[] = {
        { "张三", "zs", true },
        { "张三", "ZS", true },
        { "张三", "z s", true },
        { "张三", "z", true },
        { "张三丰", "zsf", true },
        { "张三丰", "zs", true },
        { "张三", "zsf", false },
        { "张三", "sz", false },
        { "张三", "zhs", false },
        { "单田芳", "stf", true },
        { "单田芳", "dtf", false },
        { "曾国藩", "zgf", true },
        { "曾国藩", "cgf", false },
        { "解缙", "xj", true },
        { "仇英", "qy", true },
        { "朴树", "ps", true },
        { "薄一波", "byb", true },
        { "洗星海", "xxh", true },
        { "王行", "wx", true },
        { "王行", "wh", true },
        { "李重阳", "lcy", true },
        { "李重阳", "lzy", true },
        { "單田芳", "stf", true },
        { "單田芳", "dtf", false },
        { "尉遲恭", "ycg", true },
        { "區嘉欣", "ojx", true },
        { "黑明", "hm", true },
        { "单于乐", "syl", true },
        { "单于乐", "cyy", true },
        { "麦麦提·艾力", "mmt·al", true },
        { "麦麦提·艾力", "mmt-al", true },
        { "阿卜杜·热合曼", "abdrhm", true },
        { "张三", "", false },
        { "张三", "z1", false },
        { "张三", "张", false },
    };
    // Same argument order as the spelling test: typed text first, then the name.
    for (const Case& c : cases)
        EXPECT_EQ(initialsMatch(QString::fromUtf8(c.typed), QString::fromUtf8(c.name)), c.matches) << describe(c);
}

// readingsOf looks at one code point; surnameReadingsOf looks at a whole name and gives back the
// readings of its surname only.
TEST(Pinyin, ReadingsOfCharacters)
{
    EXPECT_EQ(readingsOf(U'张'), QStringList { QStringLiteral("zhang") });
    EXPECT_TRUE(readingsOf(U'行').contains(QStringLiteral("hang")));
    EXPECT_TRUE(readingsOf(U'行').contains(QStringLiteral("xing")));
    // A Latin letter reads as itself in lower case, which is how 李A明 matches "liaming".
    EXPECT_EQ(readingsOf(U'A'), QStringList { QStringLiteral("a") });
    // The middle dot has no reading, which lets matching pass over it inside names.
    EXPECT_EQ(readingsOf(U'·'), QStringList {});
    EXPECT_EQ(surnameReadingsOf(QStringLiteral("单田芳")), QStringList { QStringLiteral("shan") });
    EXPECT_EQ(surnameReadingsOf(QStringLiteral("單田芳")), QStringList { QStringLiteral("shan") });
    // ü comes back spelled as v, the same spelling the typed text uses.
    EXPECT_EQ(readingsOf(U'吕'), QStringList { QStringLiteral("lv") });
    EXPECT_EQ(readingsOf(U'路'), QStringList { QStringLiteral("lu") });
    EXPECT_EQ(surnameReadingsOf(QStringLiteral("张三")), QStringList { QStringLiteral("zhang") });
    // An empty name has no surname and gives an empty list.
    EXPECT_EQ(surnameReadingsOf(QString()), QStringList {});
}
