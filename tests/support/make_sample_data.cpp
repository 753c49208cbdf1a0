// Installs a fresh data directory and fills its member table with generated members, for looking at
// the program with a realistic list: make_sample_data DIR [COUNT]
#include "common/DateTime.h"
#include "common/MemberRecord.h"
#include "common/records/RecordTable.h"
#include "foundation/logic/DataStore.h"
#include "foundation/logic/Installer.h"

#include <QDir>
#include <QGuiApplication>

#include <cstdio>
#include <random>

// Exits with 2 when DIR is missing, 1 when installing the data directory or any table step fails,
// and 0 after printing how many members were written.
int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_sample_data DIR [COUNT]\n");
        return 2;
    }
    // Falls back to the offscreen platform so the tool runs without a display, but keeps a
    // platform the caller already set.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString dir = QFile::decodeName(argv[1]);
    // COUNT defaults to 300. toInt gives 0 for a COUNT that is not a number, so the loop then adds
    // nothing and the tool reports 0 members.
    const int count = argc > 2 ? QByteArray(argv[2]).toInt() : 300;
    QString error;
    if (!installDataDirectory(dir, &error)) {
        std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
        return 1;
    }
    // The working directory is moved into DIR after installation and before any data path is built
    // for the member table.
    QDir::setCurrent(dir);

    const QStringList surnames
        = QStringLiteral("王 李 张 刘 陈 杨 黄 赵 吴 周 徐 孙 马 朱 胡 郭 何 林 罗 高").split(QLatin1Char(' '));
    const QStringList male = QStringLiteral("伟 强 磊 军 洋 勇 杰 涛 明 超 斌 浩 鹏 宇 刚").split(QLatin1Char(' '));
    const QStringList female = QStringLiteral("芳 娜 敏 静 丽 艳 娟 霞 婷 雪 琳 颖 慧 倩 玲").split(QLatin1Char(' '));
    const QStringList cities = QStringLiteral("北京市 上海市 广州市 深圳市 杭州市 南京市 成都市 武汉市 西安市 天津市")
                                   .split(QLatin1Char(' '));
    const QStringList jobs
        = QStringLiteral("某某科技有限公司 市第一人民医院 实验中学 市税务局 建设银行 自由职业").split(QLatin1Char(' '));
    // Empty entries are dropped. A category with nothing left becomes a list holding one empty
    // string, so pick never takes a modulo by zero and such fields are written empty.
    auto list = [](const QString& category) {
        QStringList values = datastore::readCategoryList(category);
        values.removeAll(QString());
        return values.isEmpty() ? QStringList { QString() } : values;
    };
    const QStringList nation = list(QStringLiteral("民族")), nationality = list(QStringLiteral("国籍")),
                      health = list(QStringLiteral("健康状况")), subject = list(QStringLiteral("所学专业")),
                      post = list(QStringLiteral("职务")), education = list(QStringLiteral("学历")),
                      title = list(QStringLiteral("职称")), marriage = list(QStringLiteral("婚姻情况")),
                      housing = list(QStringLiteral("住房情况")), children = list(QStringLiteral("子女情况")),
                      monthly = list(QStringLiteral("月收入")), yearly = list(QStringLiteral("年薪"));

    // A fixed seed makes the same DIR and COUNT give the same members on every run.
    std::mt19937 rng(20061215);
    // Takes an index by rng() % size. For example, with the 20 surnames a draw of 45 gives index
    // 5.
    auto pick = [&rng](const QStringList& from) { return from.at(int(rng() % from.size())); };
    // Most members are Han and Chinese, as in a real archive.
    auto weighted = [&rng, &pick](const QStringList& from) { return rng() % 5 ? from.first() : pick(from); };
    // Every record goes into one transaction that is committed after the loop. A failed open,
    // begin or add returns 1 before any commit.
    records::RecordTable table;
    if (!table.open(datastore::dataPath(datastore::memberTable)) || !table.beginTransaction()) {
        std::fprintf(stderr, "%s\n", table.errorString().toLocal8Bit().constData());
        return 1;
    }
    // Member numbers start at 1, so the first member is HY00001: i is padded to five digits.
    for (int i = 1; i <= count; ++i) {
        const bool isMale = rng() % 2;
        // A surname, one given character, and a second given character when rng() % 3 is nonzero
        // (about two draws in three). Names therefore have two or three characters.
        const QString name
            = pick(surnames) + pick(isMale ? male : female) + (rng() % 3 ? pick(isMale ? male : female) : QString());
        // Days stop at 28 so every month and year gives a valid date. Birth years run from 1960 to
        // 1999 and registration years from 2018 to 2025.
        const double born = datetime::fromDate(1960 + int(rng() % 40), 1 + int(rng() % 12), 1 + int(rng() % 28));
        const double registered = datetime::fromDate(2018 + int(rng() % 8), 1 + int(rng() % 12), 1 + int(rng() % 28));
        // The same city is used both for the member's own city and as the start of the address, so
        // the two agree. The other city field is drawn separately.
        const QString city = pick(cities);
        // One value per field in the table's order, 32 in all. Heights are 165–189 cm for men and
        // 152–171 cm for women. Postcodes run from 100000 to 899999. Phones are "13" plus nine
        // zero-padded digits, so a draw of 1234 gives 13000001234.
        QList<records::Value> v {
            records::Value(datetime::dateTimeToText(registered)),
            records::Value(QStringLiteral("HY%1").arg(i, 5, 10, QLatin1Char('0'))),
            records::Value(name),
            records::Value(isMale ? QStringLiteral("男") : QStringLiteral("女")),
            records::Value(datetime::dateTimeToText(born)),
            records::Value(weighted(nation)),
            records::Value(weighted(nationality)),
            records::Value(city),
            records::Value(QString::number(isMale ? 165 + rng() % 25 : 152 + rng() % 20) + QStringLiteral("cm")),
            records::Value(QString::number(isMale ? 60 + rng() % 30 : 45 + rng() % 25) + QStringLiteral("kg")),
            records::Value(pick(cities)),
            records::Value(pick(health)),
            records::Value(QStringLiteral("无")),
            records::Value(pick(jobs)),
            records::Value(pick(subject)),
            records::Value(pick(post)),
            records::Value(pick(education)),
            records::Value(pick(title)),
            records::Value(city + QStringLiteral("幸福路%1号").arg(1 + rng() % 300)),
            records::Value(QStringLiteral("%1").arg(100000 + rng() % 800000)),
            records::Value(QStringLiteral("13%1").arg(rng() % 1000000000, 9, 10, QLatin1Char('0'))),
            records::Value(QString()),
            records::Value(pick(marriage)),
            records::Value(pick(housing)),
            records::Value(pick(children)),
            records::Value(rng() % 2 ? QStringLiteral("有") : QStringLiteral("无")),
            records::Value(QStringLiteral("读书、旅行")),
            records::Value(pick(monthly)),
            records::Value(pick(yearly)),
            records::Value::memo(QStringLiteral("父母健在")),
            records::Value::memo(QStringLiteral("性格开朗，有责任心")),
            records::Value(QByteArray()),
        };
        // A failed record stops the tool with the transaction still open, so the commit never
        // runs.
        if (!table.addRecord(v)) {
            std::fprintf(stderr, "%s\n", table.errorString().toLocal8Bit().constData());
            return 1;
        }
    }
    // A failed commit is reported like the other table errors and exits with 1.
    if (!table.commitTransaction()) {
        std::fprintf(stderr, "%s\n", table.errorString().toLocal8Bit().constData());
        return 1;
    }
    std::printf("%d members in %s\n", count, qPrintable(dir));
    return 0;
}
