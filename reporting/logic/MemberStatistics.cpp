/*
 * Counts the members of the snapshot table by a chosen kind and turns the counts into chart
 * values. countMembers reads the kind's field once through tallyField into a hash from text to
 * count. It then maps that hash onto the categories from kindCategories (for the age kind, through
 * birthYear and ageGroupOf) and, when asked, adds the remainder. axisMaximum, chartTitle,
 * axisCaption, leftOutNote and pieSliceColour derive what the chart shows from the resulting
 * Tally. encodeBitmap's BMP bytes go either to a device in a write loop or to a file through an
 * atomic write.
 */
#include "reporting/logic/MemberStatistics.h"

#include "common/DateTime.h"
#include "common/ErrorText.h"
#include "common/SystemErrors.h"
#include "common/records/RecordTable.h"
#include "common/text/TextFile.h"
#include "foundation/logic/DataStore.h"

#include <QBuffer>
#include <QDate>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <cerrno>

namespace statistics {

namespace {

using errortext::fail;

// How many records hold each text of field `position`, read in one pass over the table.
std::optional<QHash<QString, int>> tallyField(records::RecordTable& table, int position, QString* error)
{
    QHash<QString, int> tally;
    bool foreign = false;
    // Returning false keeps the walk going over every record; a non-text value only raises the
    // flag, and the whole tally is dropped after the walk.
    table.countRecordsWhere([&](const records::RecordTable& t) {
        const records::Value value = t.readField(position);
        if (value.isText())
            ++tally[value.text()];
        else
            foreign = true;
        return false;
    });
    if (foreign) {
        fail(error,
            QStringLiteral("表“%1”的字段“%2”不是文本，表可能已损坏。").arg(table.alias(), table.fieldName(position)));
        return std::nullopt;
    }
    return tally;
}

// The year of the date a birth date text stands for; nothing for an empty text or one that is no date. The
// stored form "yyyy-MM-dd" is read here at once; anything else as the date reader reads what operators type.
std::optional<int> birthYear(const QString& text)
{
    // Only ASCII digits pass; isDigit alone would also accept digits of other scripts, such as
    // fullwidth ones.
    const auto digit = [&text](int i) { return text[i].isDigit() && text[i].unicode() < 128; };
    // Fast path for the stored form: "1985-07-14" gives 1985 without the general date reader.
    if (text.size() == 10 && text[4] == QLatin1Char('-') && text[7] == QLatin1Char('-') && digit(0) && digit(1)
        && digit(2) && digit(3) && digit(5) && digit(6) && digit(8) && digit(9)) {
        const int year = QStringView(text).first(4).toInt();
        // A well-formed text with a year below 100 or an impossible day, such as "1985-02-30",
        // gives nothing; it never falls through to the general reader.
        if (year >= 100
            && QDate::isValid(year, QStringView(text).sliced(5, 2).toInt(), QStringView(text).sliced(8, 2).toInt()))
            return year;
        return std::nullopt;
    }
    const std::optional<double> value = datetime::toDateTime(text);
    if (!value)
        return std::nullopt;
    // The reader's numeric date-time is converted to a QDateTime, and its year is taken.
    return datetime::toQDateTime(*value).date().year();
}

} // namespace

const QStringList& kindNames()
{
    // The list index is the kind: sexKind and ageKind are 0 and 1 here, and the 14 entries match
    // kindCount.
    static const QStringList names { QStringLiteral("性别"), QStringLiteral("出生年月日"), QStringLiteral("民族"),
        QStringLiteral("国籍"), QStringLiteral("健康状况"), QStringLiteral("所学专业"), QStringLiteral("职务"),
        QStringLiteral("学历"), QStringLiteral("职称"), QStringLiteral("婚姻情况"), QStringLiteral("住房情况"),
        QStringLiteral("子女情况"), QStringLiteral("月收入"), QStringLiteral("年薪") };
    return names;
}

QString kindField(int kind)
{
    // An out-of-range kind yields an empty text.
    return kindNames().value(kind);
}

bool hasRemainderSlice(int kind)
{
    // By kindNames' order, these indices are 所学专业, 职务, 职称, 月收入 and 年薪.
    return kind == 5 || kind == 6 || kind == 8 || kind == 12 || kind == 13;
}

const QStringList& ageGroups()
{
    static const QStringList groups { QStringLiteral("小于30岁"), QStringLiteral("30-39岁"), QStringLiteral("40-49岁"),
        QStringLiteral("50岁以上") };
    return groups;
}

int ageGroupOf(int age)
{
    // Example: 29 goes to group 0, 30 to 1, 49 to 2 and 50 to 3; a negative age, from a birth year
    // after currentYear, lands in group 0.
    if (age <= 29)
        return 0;
    if (age <= 39)
        return 1;
    if (age <= 49)
        return 2;
    return 3;
}

QStringList kindCategories(int kind)
{
    if (kind == sexKind)
        return { QStringLiteral("男"), QStringLiteral("女") };
    if (kind == ageKind)
        return ageGroups();
    // Sex and age are answered before the range check; any other valid kind reads the value list
    // named by its text.
    if (kind < 0 || kind >= kindCount)
        return {};
    QStringList categories = datastore::readCategoryList(kindNames()[kind]);
    categories.removeDuplicates();
    return categories;
}

int pieSliceCount(int kind, const QStringList& categories)
{
    // A listed "其他" takes the remainder itself, so no extra slice is needed.
    const bool extraSlice = hasRemainderSlice(kind) && !categories.contains(remainderLabel);
    return int(categories.size()) + (extraSlice ? 1 : 0);
}

int Tally::largestCount() const
{
    // An empty tally has a largest count of 0.
    return counts.isEmpty() ? 0 : *std::max_element(counts.begin(), counts.end());
}

std::optional<Tally> countMembers(records::RecordTable& table, int kind, const QStringList& categories,
    bool withRemainder, int currentYear, QString* error)
{
    const QString fieldName = kindField(kind);
    const int position = table.fieldPosition(fieldName);
    // A position of 0 means the table has no such field.
    if (!position) {
        fail(error, QStringLiteral("表“%1”没有字段“%2”。").arg(table.alias(), fieldName));
        return std::nullopt;
    }
    const std::optional<QHash<QString, int>> tally = tallyField(table, position, error);
    if (!tally)
        return std::nullopt;

    Tally result;
    // memberCount sums the whole hash, so it includes members who fall in no category.
    for (int count : *tally)
        result.memberCount += count;
    result.labels = categories;
    // One zeroed count per category, aligned with labels by index.
    result.counts.fill(0, categories.size());

    if (kind == ageKind) {
        // Every distinct birth date text is read once; many members share one.
        QVector<int> groups(ageGroups().size(), 0);
        for (auto it = tally->cbegin(); it != tally->cend(); ++it) {
            const std::optional<int> year = birthYear(it.key());
            if (!year) {
                result.withoutAge += it.value();
                continue;
            }
            // A member born 40 years before currentYear goes to group 2.
            groups[ageGroupOf(currentYear - *year)] += it.value();
        }
        // The categories may be any order or subset of the age groups; a category that is no age
        // group stays at 0.
        for (int i = 0; i < categories.size(); ++i) {
            const int group = int(ageGroups().indexOf(categories[i]));
            if (group >= 0)
                result.counts[i] = groups[group];
        }
    } else {
        for (int i = 0; i < categories.size(); ++i)
            result.counts[i] = tally->value(categories[i]);
    }

    if (withRemainder) {
        // Each member has one value and a value is listed once, so the categories never count more
        // members than there are; the remainder is never negative.
        int counted = 0;
        // A category listed twice has its count filled at both places, but it is added to counted
        // only once.
        QSet<QString> seen;
        for (int i = 0; i < categories.size(); ++i) {
            if (!seen.contains(categories[i]))
                counted += result.counts[i];
            seen.insert(categories[i]);
        }
        const int remainder = std::max(0, result.memberCount - counted);
        // Example: categories A, B and 其他 counted 3, 2 and 1, with 10 members: counted is 6, the
        // remainder 4, and 其他 becomes 5, so the slices again sum to 10.
        const int listed = int(categories.indexOf(remainderLabel));
        if (listed >= 0) {
            result.counts[listed] += remainder;
        } else {
            result.labels << remainderLabel;
            result.counts << remainder;
        }
    }
    return result;
}

// The result always exceeds the count: 10 gives 15, and 15 gives 20; a negative count is taken as
// 0 and gives 10.
int axisMaximum(int largestCount)
{
    const QString digits = QString::number(std::max(0, largestCount));
    const int n = int(digits.size());
    if (n == 1)
        return 10;
    const int d1 = digits[0].digitValue();
    const int d2 = digits[1].digitValue();
    int power = 1;
    // power is 10 raised to the number of digits after the first two.
    for (int i = 0; i < n - 2; ++i)
        power *= 10;
    if (d2 < 5)
        return (10 * d1 + 5) * power;
    return (d1 + 1) * power * 10;
}

QString chartTitle(const QString& unitTitle, int kind)
{
    if (kind == ageKind)
        return unitTitle + QStringLiteral("会员按年龄统计图");
    return unitTitle + QStringLiteral("会员按") + kindNames().value(kind) + QStringLiteral("统计图");
}

QString axisCaption(int kind)
{
    return kind == ageKind ? QStringLiteral("年龄") : kindNames().value(kind);
}

QString leftOutNote(const Tally& tally)
{
    // Only the age kind ever sets withoutAge, so other kinds show no note.
    if (tally.withoutAge <= 0)
        return {};
    return QStringLiteral("另有 %1 名会员的出生年月日为空或无法识别，未计入统计。").arg(tally.withoutAge);
}

int pieSliceColour(int position)
{
    static const int colours[maximumPieSlices]
        = { 0x0000FF, 0xFF0000, 0x00FF00, 0x00FFFF, 0x0080FF, 0x80E000, 0xFF0090, 0xFF00FF, 0x800000, 0xFF8800,
              0x8050FF, 0xC06000, 0x00E080, 0xC080FF, 0x808000, 0xE03058, 0x00D8D8, 0xFF8080, 0x008080, 0x000080 };
    // Positions outside 1 to maximumPieSlices get one shared fallback value instead of indexing
    // past the table.
    if (position < 1 || position > maximumPieSlices)
        return 0x808080;
    return colours[position - 1];
}

namespace {

bool encodeBitmap(const QImage& picture, QByteArray* bytes, QString* error)
{
    // The buffer writes straight into bytes; a null image fails before any save is tried.
    QBuffer buffer(bytes);
    buffer.open(QIODevice::WriteOnly);
    if (picture.isNull() || !picture.save(&buffer, "BMP"))
        return fail(error, QStringLiteral("图片无法转换为位图。"));
    return true;
}

} // namespace

bool writeBitmap(const QImage& picture, QIODevice& device, QString* error)
{
    QByteArray bytes;
    if (!encodeBitmap(picture, &bytes, error))
        return false;
    // write may accept only part of the bytes, so the loop continues from the offset it reached.
    for (qint64 written = 0; written < bytes.size();) {
        // errno is cleared before each write and read at once on failure, so the reason reported
        // belongs to this write.
        errno = 0;
        const qint64 n = device.write(bytes.constData() + written, bytes.size() - written);
        if (n <= 0) {
            const int failure = errno;
            return fail(error, systemerrors::deviceReason(device, failure));
        }
        written += n;
    }
    return true;
}

bool saveBitmapFile(const QImage& picture, const QString& path, QString* error)
{
    QByteArray bytes;
    // When encoding fails, the file is never touched.
    return encodeBitmap(picture, &bytes, error) && textfile::writeFileAtomically(path, bytes, error);
}

} // namespace statistics
