#pragma once

#include <QImage>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

class QIODevice;

namespace records {
class RecordTable;
}

// The counting behind the statistics charts: the 14 kinds of the kind list, the categories of each kind,
// the counts of the members of the snapshot table by category, the axis maximum, titles and slice colours.
namespace statistics {

inline constexpr int kindCount = 14;
inline constexpr int sexKind = 0;
inline constexpr int ageKind = 1;
// A pie shows at most this many slices, the remainder slice included.
inline constexpr int maximumPieSlices = 20;

inline const QString remainderLabel = QStringLiteral("其他");

// The item texts of the kind list, in order; the texts of kinds 2 to 13 are member field names.
const QStringList& kindNames();
// The member field a kind counts by (性别, 出生年月日 or the kind's own text).
QString kindField(int kind);
// 所学专业, 职务, 职称, 月收入 and 年薪: their pie has a slice "其他" for the members of no listed value.
bool hasRemainderSlice(int kind);

// The age groups of kind 1, youngest first.
const QStringList& ageGroups();
// The group of an age in whole years (0 to 3).
int ageGroupOf(int age);

// The categories of a kind: 男 and 女, the four age groups, or the lines of the kind's value list in file
// order (a missing list is created empty). A value listed twice is kept once, at its first place.
QStringList kindCategories(int kind);

// The number of pie slices for the categories: one more for the remainder, unless the list already holds
// a value "其他", which then takes the remainder.
int pieSliceCount(int kind, const QStringList& categories);

// The counts of one chart, slice 1 first.
struct Tally
{
    QStringList labels;
    QVector<int> counts;
    int memberCount = 0; // records of the snapshot
    int withoutAge = 0; // age kind: members whose 出生年月日 is empty or no date, in no group
    int largestCount() const;
};

// Counts the records of the open snapshot `table` by the categories of `kind`, in one pass over the
// table: each member counts for the category its field equals (kind 1: the group of its age, the year of
// `currentYear` minus its year of birth). With `withRemainder`, the members of no category are counted
// under "其他" (added to a listed "其他" when there is one). Nothing, with `error`, when the table lacks the
// field or holds something other than a text in it.
std::optional<Tally> countMembers(records::RecordTable& table, int kind, const QStringList& categories,
    bool withRemainder, int currentYear, QString* error = nullptr);

// The value axis's maximum for the largest count: 10 for one digit, else rounded up on the first two
// digits to the next half or whole step of the second (12 -> 15, 16 -> 20, 347 -> 350, 378 -> 400).
int axisMaximum(int largestCount);

// unitTitle + "会员按年龄统计图" for the age kind, else unitTitle + "会员按" + kind + "统计图".
QString chartTitle(const QString& unitTitle, int kind);
// The caption of the category axis: "年龄" for the age kind, else the kind's text.
QString axisCaption(int kind);
// What the chart says of the members left out for want of a birth date; empty when there are none.
QString leftOutNote(const Tally& tally);

// The fixed colour of pie slice `position` (1 to 20) as 0x00BBGGRR.
int pieSliceColour(int position);

// Writes the picture as a bitmap file: into `device`, or whole into the file `path` through a temporary
// file, so that a failed write leaves any earlier file of that name as it was. False with `error`.
bool writeBitmap(const QImage& picture, QIODevice& device, QString* error = nullptr);
bool saveBitmapFile(const QImage& picture, const QString& path, QString* error = nullptr);

} // namespace statistics
