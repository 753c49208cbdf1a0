#include "common/records/RecordTable.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include <unistd.h>

#include <functional>

using namespace records;

namespace {

// A table of `count` records of some 400 bytes each, far more than SQLite keeps of a file in its cache.
void makeLargeTable(const QString& path, int count)
{
    const FieldDefinitions layout { { QStringLiteral("n"), FieldType::Integer, 0 },
        { QStringLiteral("a"), FieldType::Text, 250 }, { QStringLiteral("b"), FieldType::Text, 250 } };
    QString error;
    ASSERT_TRUE(RecordTable::createTable(path, layout, &error)) << error.toStdString();
    RecordTable t;
    ASSERT_TRUE(t.open(path));
    ASSERT_TRUE(t.beginTransaction());
    for (int i = 1; i <= count; ++i)
        ASSERT_TRUE(t.addRecord({ Value::integer(i), Value(QStringLiteral("a%1").arg(i).repeated(30).left(200)),
            Value(QStringLiteral("b%1").arg(i).repeated(30).left(200)) }));
    ASSERT_TRUE(t.commitTransaction());
}

// Cuts the record file of `path` to a quarter in place, as another program would: by its name, with no
// descriptor of this program's own (closing one would drop the engine's locks on the file).
void cutShort(const QString& path)
{
    const QByteArray file = QFile::encodeName(path + QStringLiteral(".edb"));
    ASSERT_EQ(::truncate(file.constData(), QFileInfo(path + QStringLiteral(".edb")).size() / 4), 0);
}

struct BulkRead
{
    const char* name;
    // Runs the bulk read over `t`; `reached` is called with each record number the read hands the program.
    std::function<bool(RecordTable& t, const QString& dir, const std::function<void(qint64)>& reached)> run;
};

class CutShortUnderABulkRead : public ::testing::TestWithParam<BulkRead>
{
};

} // namespace

TEST_P(CutShortUnderABulkRead, FailsAsADamagedTableAndTheProgramGoesOn)
{
    ScopedDataDirectory dir;
    const QString path = dir.file("big");
    makeLargeTable(path, 20000);
    RecordTable t;
    ASSERT_TRUE(t.open(path));
    bool cut = false;
    const auto reached = [&](qint64 n) {
        if (n == 100 && !cut) {
            cut = true;
            cutShort(path);
        }
    };
    const bool ok = GetParam().run(t, dir.path(), reached);
    ASSERT_TRUE(cut);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(t.errorString().contains(QStringLiteral("损坏"))) << t.errorString().toStdString();
    // The program goes on: the cut table says it is damaged, another table works.
    t.close();
    RecordTable again;
    EXPECT_FALSE(again.open(path) && again.countRecordsWhere(RecordFilter::fieldEquals(2, QStringLiteral("x"))) >= 0
        && again.readTextRows([](const QByteArrayView*) { return true; }));
    makeLargeTable(dir.file("other"), 10);
    RecordTable other;
    ASSERT_TRUE(other.open(dir.file("other")));
    EXPECT_EQ(other.recordCount(), 10);
}

INSTANTIATE_TEST_SUITE_P(RecordTable, CutShortUnderABulkRead,
    ::testing::Values(BulkRead { "copyByRoutine",
                          [](RecordTable& t, const QString& dir, const std::function<void(qint64)>& reached) {
                              const RecordFilter f = [&](const RecordTable& r) {
                                  reached(r.readField(1).integer());
                                  return true;
                              };
                              return t.copyRecordsTo(dir + QStringLiteral("/copy"), f);
                          } },
        BulkRead { "countByRoutine",
            [](RecordTable& t, const QString&, const std::function<void(qint64)>& reached) {
                const RecordFilter f = [&](const RecordTable& r) {
                    reached(r.readField(1).integer());
                    return r.readField(2).text().startsWith(u'a');
                };
                return t.countRecordsWhere(f) == 20000;
            } },
        BulkRead { "textRows",
            [](RecordTable& t, const QString&, const std::function<void(qint64)>& reached) {
                qint64 n = 0;
                return t.readTextRows([&](const QByteArrayView*) {
                    reached(++n);
                    return true;
                });
            } },
        BulkRead { "sortByKey",
            [](RecordTable& t, const QString& dir, const std::function<void(qint64)>& reached) {
                return t.sortTableByKey(dir + QStringLiteral("/sorted"), [&](const RecordTable& r) {
                    reached(r.readField(1).integer());
                    return r.readField(2);
                });
            } }),
    [](const ::testing::TestParamInfo<BulkRead>& info) { return std::string(info.param.name); });
