/*
 * Tests the member filters built by memberqueries, each by running it through
 * RecordTable::copyRecordsTo and reading back the card numbers of the members it let through. Four
 * kinds of filter are covered: keyword search over text fields, name matching by prefix, pinyin or
 * initials, and combined queries of exact field rows with an optional date range under AND or OR.
 * Results come out in the order the members were written, so each expected list follows its input
 * table. A field stored with the wrong type is expected to be reported through the optional damage
 * string rather than matched. A last test runs each filter once as SQL and once as a per-record
 * routine, and requires the same members from both.
 */
#include "members/logic/MemberQueries.h"

#include "common/DateTime.h"
#include "tests/members/MemberFixture.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using namespace memberqueries;

namespace {

const QString card = QStringLiteral("卡号");
const QString name = QStringLiteral("姓名");

// A member table in a data directory of its own; matching() gives the card numbers of the members a
// filter takes, through the engine's copy.
class Members
{
public:
    explicit Members(const QList<MemberFields>& members)
    {
        writeMemberTable(dir.file(QStringLiteral("数据库")), members);
        EXPECT_TRUE(table.open(dir.file(QStringLiteral("数据库"))));
    }
    QStringList matching(const records::RecordFilter& filter)
    {
        // 结果 is rewritten on each call, so matching() can be called repeatedly on one table. A
        // failed copy is reported with the table's error text, and the card column is then read
        // from whatever the file holds.
        EXPECT_TRUE(table.copyRecordsTo(dir.file(QStringLiteral("结果")), filter)) << table.errorString().toStdString();
        return columnOf(dir.file(QStringLiteral("结果")), card);
    }

private:
    ScopedDataDirectory dir;
    records::RecordTable table;
};

double date(int y, int m, int d)
{
    // Dates go into DateRange as the double that datetime::fromDate gives, not as text.
    return datetime::fromDate(y, m, d);
}

} // namespace

TEST(MemberQueries, KeywordSearchesTheTextFieldsWithCaseAndWholeCharacters)
{
    Members members({
        { { card, QStringLiteral("1") }, { QStringLiteral("家庭成员"), QStringLiteral("父亲 教师") } },
        { { card, QStringLiteral("2") }, { QStringLiteral("择偶条件"), QStringLiteral("爱好音乐") } },
        { { card, QStringLiteral("3") }, { QStringLiteral("照片"), QStringLiteral("教师ab音乐") } },
        { { card, QStringLiteral("4") }, { QStringLiteral("职务"), QStringLiteral("AB主管") } },
        // 玥 is AB 68 in GBK: its second byte is the letter h.
        { { card, QStringLiteral("5") }, { name, QStringLiteral("王玥") } },
        { { card, QStringLiteral("6") }, { QStringLiteral("籍贯"), QStringLiteral("shanghai ab") } },
        { { card, QStringLiteral("7") }, { QStringLiteral("登记时间"), QStringLiteral("2006-05-03") } },
    });
    struct Case
    {
        QString keyword;
        QStringList cards;
    } cases[] = {
        { QStringLiteral("教师"), { QStringLiteral("1") } },
        { QStringLiteral("音乐"), { QStringLiteral("2") } },
        { QStringLiteral("ab"), { QStringLiteral("6") } },
        { QStringLiteral("AB"), { QStringLiteral("4") } },
        { QStringLiteral("h"), { QStringLiteral("6") } },
        { QStringLiteral("玥"), { QStringLiteral("5") } },
        { QStringLiteral("05-03"), { QStringLiteral("7") } },
        { QStringLiteral("1"), { QStringLiteral("1") } },
        { QStringLiteral("律师"), {} },
        { QString(), {} },
    };
    for (const Case& c : cases)
        EXPECT_EQ(members.matching(keywordCondition(c.keyword)), c.cards) << c.keyword.toStdString();
}

TEST(MemberQueries, NameByPrefixPinyinOrInitials)
{
    Members members({
        { { card, QStringLiteral("1") }, { name, QStringLiteral("张 三") } },
        { { card, QStringLiteral("2") }, { name, QStringLiteral("张三丰") } },
        { { card, QStringLiteral("3") }, { name, QStringLiteral("李四") } },
        { { card, QStringLiteral("4") }, { name, QStringLiteral("单田芳") } },
        { { card, QStringLiteral("5") }, { name, QStringLiteral("Anna Li") } },
    });
    struct Case
    {
        QString typed;
        QStringList cards;
    } cases[] = {
        { QStringLiteral("张三"), { QStringLiteral("1"), QStringLiteral("2") } },
        { QStringLiteral("张"), { QStringLiteral("1"), QStringLiteral("2") } },
        { QStringLiteral("张三 "), {} },
        { QStringLiteral("张 三"), {} },
        { QStringLiteral("三"), {} },
        { QStringLiteral("zhangsan"), { QStringLiteral("1"), QStringLiteral("2") } },
        { QStringLiteral("Zhang San Feng"), { QStringLiteral("2") } },
        { QStringLiteral("zs"), { QStringLiteral("1"), QStringLiteral("2") } },
        { QStringLiteral("zsf"), { QStringLiteral("2") } },
        { QStringLiteral("ls"), { QStringLiteral("3") } },
        { QStringLiteral("shantian"), { QStringLiteral("4") } },
        { QStringLiteral("dantian"), {} },
        { QStringLiteral("AnnaLi"), { QStringLiteral("5") } },
        { QStringLiteral("annali"), { QStringLiteral("5") } },
        { QStringLiteral("wang"), {} },
        { QString(),
            { QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                QStringLiteral("5") } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(members.matching(nameCondition(c.typed)), c.cards) << c.typed.toStdString();
}

TEST(MemberQueries, CombinedRowsMatchExactly)
{
    const QString sex = QStringLiteral("性别");
    const QString nation = QStringLiteral("民族");
    const QString car = QStringLiteral("私家车");
    Members members({
        { { card, QStringLiteral("1") }, { sex, QStringLiteral("男") }, { nation, QStringLiteral("汉族") },
            { car, QStringLiteral("有") } },
        { { card, QStringLiteral("2") }, { sex, QStringLiteral("女") }, { nation, QStringLiteral("汉族") },
            { car, QStringLiteral("Yes") } },
        { { card, QStringLiteral("3") }, { sex, QStringLiteral("男") }, { nation, QStringLiteral("回族") },
            { car, QStringLiteral(" 有") } },
    });
    struct Case
    {
        QueryLogic logic;
        QList<FieldCondition> rows;
        QStringList cards;
    } cases[] = {
        { QueryLogic::And, { { sex, QStringLiteral("男") } }, { QStringLiteral("1"), QStringLiteral("3") } },
        { QueryLogic::Or, { { sex, QStringLiteral("男") } }, { QStringLiteral("1"), QStringLiteral("3") } },
        { QueryLogic::And, { { sex, QStringLiteral("男") }, { nation, QStringLiteral("汉族") } },
            { QStringLiteral("1") } },
        { QueryLogic::Or, { { sex, QStringLiteral("女") }, { nation, QStringLiteral("回族") } },
            { QStringLiteral("2"), QStringLiteral("3") } },
        { QueryLogic::And,
            { { sex, QStringLiteral("男") }, { nation, QStringLiteral("汉族") }, { car, QStringLiteral("有") },
                { card, QStringLiteral("1") } },
            { QStringLiteral("1") } },
        { QueryLogic::Or,
            { { sex, QStringLiteral("无") }, { nation, QStringLiteral("无") }, { car, QStringLiteral("无") },
                { card, QStringLiteral("3") } },
            { QStringLiteral("3") } },
        { QueryLogic::And, { { car, QStringLiteral("yes") } }, {} },
        { QueryLogic::And, { { car, QStringLiteral("有") } }, { QStringLiteral("1") } },
        { QueryLogic::And, { { nation, QStringLiteral("汉") } }, {} },
        { QueryLogic::Or, {}, { QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3") } },
        { QueryLogic::And, {}, { QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3") } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(members.matching(combinedQueryCondition(c.logic, c.rows, std::nullopt)), c.cards)
            << int(c.logic) << " " << c.rows.size();
}

TEST(MemberQueries, CombinedDateRangeComparesDatesWithBothBoundsIncluded)
{
    const QString registered = QStringLiteral("登记时间");
    const QString born = QStringLiteral("出生年月日");
    Members members({
        { { card, QStringLiteral("1") }, { registered, QStringLiteral("2006-05-01") },
            { born, QStringLiteral("1980-01-01") } },
        { { card, QStringLiteral("2") }, { registered, QStringLiteral("2006-05-10") },
            { born, QStringLiteral("1990-12-31") } },
        // Typed rather than written by the date box: earlier than 2006-05-10 as a date, later as a text.
        { { card, QStringLiteral("3") }, { registered, QStringLiteral("2006-5-3") } },
        { { card, QStringLiteral("4") }, { registered, QStringLiteral("2006-06-01") } },
        { { card, QStringLiteral("5") }, { registered, QStringLiteral("不详") } },
        { { card, QStringLiteral("6") }, { registered, QString() } },
    });
    struct Case
    {
        DateRange range;
        QStringList cards;
    } cases[] = {
        { { registered, date(2006, 5, 1), date(2006, 5, 10) },
            { QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3") } },
        { { registered, date(2006, 5, 10), date(2006, 5, 1) },
            { QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3") } },
        { { registered, date(2006, 5, 3), date(2006, 5, 3) }, { QStringLiteral("3") } },
        { { registered, date(2006, 5, 2), date(2006, 5, 9) }, { QStringLiteral("3") } },
        { { registered, date(2007, 1, 1), date(2008, 1, 1) }, {} },
        { { born, date(1990, 12, 31), date(1900, 1, 1) }, { QStringLiteral("1"), QStringLiteral("2") } },
    };
    for (const Case& c : cases) {
        // With no rows the logic makes no difference, so every range must give the same members
        // under AND and OR.
        for (QueryLogic logic : { QueryLogic::And, QueryLogic::Or })
            EXPECT_EQ(members.matching(combinedQueryCondition(logic, {}, c.range)), c.cards)
                << c.range.fieldName.toStdString() << " " << c.range.first << " " << c.range.second;
    }
}

TEST(MemberQueries, CombinedRowsAndDateRangeByLogic)
{
    const QString registered = QStringLiteral("登记时间");
    const QString sex = QStringLiteral("性别");
    Members members({
        { { card, QStringLiteral("in-male") }, { sex, QStringLiteral("男") },
            { registered, QStringLiteral("2006-05-05") } },
        { { card, QStringLiteral("out-male") }, { sex, QStringLiteral("男") },
            { registered, QStringLiteral("2001-01-01") } },
        { { card, QStringLiteral("in-female") }, { sex, QStringLiteral("女") },
            { registered, QStringLiteral("2006-05-06") } },
        { { card, QStringLiteral("out-female") }, { sex, QStringLiteral("女") },
            { registered, QStringLiteral("2001-01-01") } },
    });
    // The range is given late-to-early, covering all of May 2006.
    const DateRange may { registered, date(2006, 5, 31), date(2006, 5, 1) };
    const QList<FieldCondition> male { { sex, QStringLiteral("男") } };
    // AND needs both the row and the date: only the male registered in May.
    EXPECT_EQ(members.matching(combinedQueryCondition(QueryLogic::And, male, may)),
        QStringList { QStringLiteral("in-male") });
    // OR takes anyone male or registered in May, so only out-female is left out.
    EXPECT_EQ(members.matching(combinedQueryCondition(QueryLogic::Or, male, may)),
        (QStringList { QStringLiteral("in-male"), QStringLiteral("out-male"), QStringLiteral("in-female") }));
    const QList<FieldCondition> four { { sex, QStringLiteral("无") }, { card, QStringLiteral("out-female") },
        { sex, QStringLiteral("无") }, { sex, QStringLiteral("无") } };
    // Rows of 无 match nobody, so this OR selects the May members plus the row that names
    // out-female by card number.
    EXPECT_EQ(members.matching(combinedQueryCondition(QueryLogic::Or, four, may)),
        (QStringList { QStringLiteral("in-male"), QStringLiteral("in-female"), QStringLiteral("out-female") }));
}

TEST(MemberQueries, AFieldOfAnotherTypeIsReportedAsDamage)
{
    ScopedDataDirectory dir;
    records::FieldDefinitions defs = member::fieldDefinitions();
    // The definition is changed before the table is created, so the stored file itself holds an
    // integer in this field.
    defs[9].type = records::FieldType::Integer; // 体重
    const QString path = dir.file(QStringLiteral("数据库"));
    ASSERT_TRUE(records::RecordTable::createTable(path, defs));
    records::RecordTable table;
    ASSERT_TRUE(table.open(path));
    QList<records::Value> values = memberValues({ { card, QStringLiteral("1") } });
    values[9] = records::Value::integer(60);
    ASSERT_TRUE(table.addRecord(values));

    QString damage;
    // The copy still succeeds, but the damage string names 体重 and no member is matched by the
    // keyword x.
    EXPECT_TRUE(table.copyRecordsTo(dir.file(QStringLiteral("结果")), keywordCondition(QStringLiteral("x"), &damage)));
    EXPECT_TRUE(damage.contains(QStringLiteral("体重"))) << damage.toStdString();
    EXPECT_TRUE(columnOf(dir.file(QStringLiteral("结果")), card).isEmpty());

    damage.clear();
    const QList<FieldCondition> weight { { QStringLiteral("体重"), QStringLiteral("60") } };
    // The combined query reports the same damage when a row names that field. Its copy result is
    // not checked here.
    table.copyRecordsTo(dir.file(QStringLiteral("结果")), combinedQueryCondition(QueryLogic::Or, weight, {}, &damage));
    EXPECT_TRUE(damage.contains(QStringLiteral("体重"))) << damage.toStdString();
}

namespace {

// A fixture of awkward stored values: fields never written (NULL in the file), empty texts, the date forms
// operators type, dates that are no dates, and texts with characters of every GB18030 length.
void writeAwkwardMembers(const QString& path)
{
    const QString registered = QStringLiteral("登记时间");
    writeMemberTable(path,
        {
            { { card, QStringLiteral("fixed") }, { registered, QStringLiteral("2006-05-03") },
                { QStringLiteral("性别"), QStringLiteral("男") }, { QStringLiteral("民族"), QStringLiteral("汉族") } },
            { { card, QStringLiteral("slashes") }, { registered, QStringLiteral("2006/5/3") },
                { QStringLiteral("性别"), QStringLiteral("女") }, { QStringLiteral("民族"), QStringLiteral("𠀀族") } },
            { { card, QStringLiteral("chinese") }, { registered, QStringLiteral("2006年5月3日") },
                { QStringLiteral("性别"), QStringLiteral("女") }, { QStringLiteral("身高"), QStringLiteral("180") } },
            { { card, QStringLiteral("digits") }, { registered, QStringLiteral("20060501") },
                { QStringLiteral("出生年月日"), QStringLiteral("2006.5.3 0:0") },
                { QStringLiteral("家庭成员"), QStringLiteral("父亲 教师\n母亲 €㐀") } },
            { { card, QStringLiteral("with-time") }, { registered, QStringLiteral("2006-5-31") },
                { QStringLiteral("择偶条件"), QStringLiteral("AB型 玥") }, { name, QStringLiteral("王玥") } },
            { { card, QStringLiteral("no-date") }, { registered, QStringLiteral("2006-02-30") },
                { QStringLiteral("性别"), QStringLiteral("男 ") } },
            { { card, QStringLiteral("word") }, { registered, QStringLiteral("五月") },
                { QStringLiteral("职务"), QStringLiteral("ab主管") } },
            { { card, QStringLiteral("empty") } },
        });
    // Two members whose later fields were never written.
    records::RecordTable table;
    ASSERT_TRUE(table.open(path));
    // Only the first two values are given, so the fields after them stay NULL in the file.
    ASSERT_TRUE(
        table.addRecord({ records::Value(QStringLiteral("2006-5-3")), records::Value(QStringLiteral("null-a")) }));
    ASSERT_TRUE(table.addRecord({ records::Value(), records::Value(QStringLiteral("null-b")) }));
}

} // namespace

// The keyword and combined filters run inside SQLite where the table allows; the routine they carry answers
// the same for every record.
TEST(MemberQueries, FiltersGiveTheSameMembersInSqlAndAsRoutines)
{
    ScopedDataDirectory dir;
    const QString path = dir.file(QStringLiteral("数据库"));
    writeAwkwardMembers(path);
    records::RecordTable table;
    ASSERT_TRUE(table.open(path));
    const auto cardsOf = [&](const records::RecordFilter& filter) {
        EXPECT_TRUE(table.copyRecordsTo(dir.file(QStringLiteral("结果")), filter)) << table.errorString().toStdString();
        return columnOf(dir.file(QStringLiteral("结果")), card);
    };

    const QString registered = QStringLiteral("登记时间");
    const QString sex = QStringLiteral("性别");
    const DateRange may { registered, date(2006, 5, 31), date(2006, 5, 1) };
    const DateRange thirdOnly { registered, date(2006, 5, 3), date(2006, 5, 3) };
    struct Case
    {
        const char* what;
        records::RecordFilter filter;
    } cases[] = {
        { "keyword 教师 in a memo", keywordCondition(QStringLiteral("教师")) },
        { "keyword ab", keywordCondition(QStringLiteral("ab")) },
        { "keyword AB", keywordCondition(QStringLiteral("AB")) },
        { "keyword outside the BMP", keywordCondition(QStringLiteral("𠀀")) },
        { "keyword of four GB18030 bytes", keywordCondition(QStringLiteral("€㐀")) },
        { "keyword h, a byte of 玥", keywordCondition(QStringLiteral("h")) },
        { "keyword of a date", keywordCondition(QStringLiteral("-05-")) },
        { "keyword blank", keywordCondition(QStringLiteral(" ")) },
        { "keyword empty", keywordCondition(QString()) },
        { "AND one row", combinedQueryCondition(QueryLogic::And, { { sex, QStringLiteral("男") } }, std::nullopt) },
        { "AND an empty value", combinedQueryCondition(QueryLogic::And, { { sex, QString() } }, std::nullopt) },
        { "OR two rows",
            combinedQueryCondition(QueryLogic::Or,
                { { sex, QStringLiteral("女") }, { QStringLiteral("民族"), QStringLiteral("汉族") } }, std::nullopt) },
        { "AND rows and dates", combinedQueryCondition(QueryLogic::And, { { sex, QStringLiteral("女") } }, may) },
        { "OR four rows and dates",
            combinedQueryCondition(QueryLogic::Or,
                { { QStringLiteral("民族"), QStringLiteral("𠀀族") }, { sex, QStringLiteral("男 ") },
                    { QStringLiteral("身高"), QStringLiteral("180") }, { card, QStringLiteral("ab主管") } },
                thirdOnly) },
        { "dates only, AND", combinedQueryCondition(QueryLogic::And, {}, may) },
        { "dates only, OR", combinedQueryCondition(QueryLogic::Or, {}, thirdOnly) },
        { "birth dates with a time",
            combinedQueryCondition(
                QueryLogic::Or, {}, DateRange { QStringLiteral("出生年月日"), date(2006, 5, 3), date(2006, 5, 4) }) },
        { "dates of one day, AND with four rows",
            combinedQueryCondition(QueryLogic::And,
                { { sex, QStringLiteral("男") }, { QStringLiteral("民族"), QStringLiteral("汉族") },
                    { name, QString() }, { QStringLiteral("身高"), QString() } },
                thirdOnly) },
    };
    int found = 0;
    for (const Case& c : cases) {
        // Each filter must carry a known condition, or there would be no SQL side to compare.
        ASSERT_TRUE(c.filter.condition().isKnown()) << c.what;
        // This filter's routine fails the test if it is ever called. Carrying the same condition,
        // it proves that copyRecordsTo ran the condition as SQL.
        records::RecordFilter inSql([what = c.what](const records::RecordTable&) {
            ADD_FAILURE() << what << ": the routine ran instead of SQL";
            return false;
        });
        inSql.setCondition(c.filter.condition());
        // The routine copy is wrapped in a lambda filter with no condition set, so its answers
        // come from calling the routine for each record.
        const records::RecordFilter routine = c.filter;
        const QStringList bySql = cardsOf(inSql);
        EXPECT_EQ(bySql, cardsOf([&routine](const records::RecordTable& t) { return routine(t); })) << c.what;
        // Cases are counted when the SQL side selects anyone, for the check after the loop.
        found += bySql.isEmpty() ? 0 : 1;
    }
    EXPECT_GE(found, 12); // most conditions take someone: the comparison is not between empty sets
}
