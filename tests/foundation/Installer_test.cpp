/*
 * Checks installDataDirectory, which builds a complete data store in a target folder. The store
 * holds record tables with their layouts and first records, enciphered operator and agency fields,
 * twelve category lists, empty folders and shipped files. InstalledStore installs once per suite
 * into a folder that does not exist yet and shares the result; each test's SetUp fails if that
 * install did. The plain Installer tests each take their own ScopedDataDirectory to cover
 * refusals: an existing store, foreign entries, a read-only folder, a file in place of a folder, a
 * leftover staging folder and a disk that fills up.
 */
#include "foundation/logic/BasicSettings.h"
#include "foundation/logic/Installer.h"

#include "common/MemberRecord.h"
#include "common/grid/GridSheet.h"
#include "common/grid/GridTemplateFile.h"
#include "common/records/RecordTable.h"
#include "common/settings/InstallationSettings.h"
#include "common/text/Gb18030.h"
#include "foundation/logic/DataStore.h"
#include "tests/common/ReadOnlyFolder.h"
#include "tests/common/SizeLimitedFolder.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QMap>
#include <QPair>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <sys/statvfs.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

using records::FieldDefinitions;
using records::FieldType;
using records::RecordTable;
using records::Value;

namespace {

// The current directory for the duration of a check, as the programs see their data directory.
class CurrentDirectory
{
public:
    // Saves the current path before switching, so the destructor can put it back. readCategoryList
    // and readUnitName resolve their files against the current directory.
    explicit CurrentDirectory(const QString& path)
        : m_previous(QDir::currentPath())
    {
        QDir::setCurrent(path);
    }
    ~CurrentDirectory() { QDir::setCurrent(m_previous); }

private:
    QString m_previous;
};

// Converts text for gtest failure messages.
std::string text(const QString& s)
{
    return s.toStdString();
}

// A line file as the programs write it: GB18030, every line ended by CR LF.
void expectCrLfGb18030(const QString& path)
{
    // An empty file is reported as such, rather than as a missing line ending.
    const QByteArray bytes = readBytes(path);
    ASSERT_FALSE(bytes.isEmpty()) << text(path);
    EXPECT_TRUE(gb18030::isValid(bytes)) << text(path);
    EXPECT_TRUE(bytes.endsWith("\r\n")) << text(path);
    // Equal counts of LF and CR LF mean no line ends with a bare LF.
    EXPECT_EQ(bytes.count('\n'), bytes.count("\r\n")) << text(path);
}

class InstalledStore : public ::testing::Test
{
protected:
    // Runs once for the whole suite. The outcome and message are kept in statics so each test's
    // SetUp can fail with the installer's error.
    static void SetUpTestSuite()
    {
        parent = std::make_unique<QTemporaryDir>();
        // A folder that does not exist yet: the installer makes it.
        store = parent->path() + QStringLiteral("/新的数据目录");
        QString error;
        installed = installDataDirectory(store, &error);
        installError = error;
    }
    // Deleting the temporary parent removes the installed store with it.
    static void TearDownTestSuite() { parent.reset(); }

    void SetUp() override { ASSERT_TRUE(installed) << text(installError); }

    static QString path(const QString& name) { return store + QLatin1Char('/') + name; }

    static std::unique_ptr<QTemporaryDir> parent;
    static QString store;
    static bool installed;
    static QString installError;
};

std::unique_ptr<QTemporaryDir> InstalledStore::parent;
QString InstalledStore::store;
bool InstalledStore::installed = false;
QString InstalledStore::installError;

} // namespace

TEST_F(InstalledStore, EveryTableOpensWithItsLayout)
{
    struct Case
    {
        QString name;
        FieldDefinitions fields;
        int records; // -1: at least one
    };
    const Case cases[] = {
        { datastore::memberTable, member::fieldDefinitions(), 0 },
        { datastore::operatorTable, datastore::operatorFields(), 1 },
        { datastore::basicSettingsTable, datastore::basicSettingsFields(), 1 },
        { datastore::displayFieldTable, datastore::displayFieldFields(), -1 },
        { datastore::customReportTable, datastore::customReportFields(), 0 },
        { datastore::reportBindingTable, datastore::reportBindingFields(), 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(text(c.name));
        RecordTable table;
        // Every table must open and list its fields in the same order, with the same names, types
        // and sizes as the definition helpers return.
        ASSERT_TRUE(table.open(path(c.name))) << text(table.errorString());
        const FieldDefinitions fields = table.fields();
        ASSERT_EQ(fields.size(), c.fields.size());
        for (int i = 0; i < fields.size(); ++i) {
            EXPECT_EQ(fields[i].name, c.fields[i].name);
            EXPECT_EQ(fields[i].type, c.fields[i].type) << text(fields[i].name);
            EXPECT_EQ(fields[i].size, c.fields[i].size) << text(fields[i].name);
        }
        // displayFieldTable only needs at least one record. The others have exact counts:
        // operatorTable and basicSettingsTable hold one record each, the rest none.
        if (c.records < 0)
            EXPECT_GE(table.recordCount(), 1);
        else
            EXPECT_EQ(table.recordCount(), c.records);
    }
    // The member table keeps its memo fields and photo in the memo file beside the record file.
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("数据库.edt"))));
}

TEST_F(InstalledStore, AdministratorLogsInWithTheInitialPassword)
{
    const InstallationSettings& settings = InstallationSettings::get();
    RecordTable dlmm;
    ASSERT_TRUE(dlmm.open(path(datastore::operatorTable))) << text(dlmm.errorString());
    // The installed administrator is the first operator record, and its name is non-empty text.
    ASSERT_TRUE(dlmm.firstRecord());
    const Value name = dlmm.readField(datastore::operatorNameField);
    EXPECT_TRUE(name.isText());
    EXPECT_FALSE(name.text().isEmpty());

    // The password is stored as bytes and is only checked through operatorPasswordMatches. The
    // initial password matches; with a 0 appended, or empty, it does not.
    EXPECT_TRUE(dlmm.readField(datastore::operatorPasswordField).isBytes());
    EXPECT_TRUE(datastore::operatorPasswordMatches(dlmm, settings.initialAdministratorPassword));
    EXPECT_FALSE(datastore::operatorPasswordMatches(dlmm, settings.initialAdministratorPassword + QStringLiteral("0")));
    EXPECT_FALSE(datastore::operatorPasswordMatches(dlmm, QString()));

    QString error;
    // Rights are enciphered with the password key and hold 是.
    const auto rights = datastore::readEnciphered(dlmm, datastore::operatorRightsField, settings.passwordKey, &error);
    ASSERT_TRUE(rights.has_value()) << text(error);
    EXPECT_EQ(*rights, QStringLiteral("是"));
}

TEST_F(InstalledStore, AgencyNameIsEncipheredAndGivesAPrintTitle)
{
    const InstallationSettings& settings = InstallationSettings::get();
    RecordTable basic;
    ASSERT_TRUE(basic.open(path(datastore::basicSettingsTable))) << text(basic.errorString());
    ASSERT_TRUE(basic.firstRecord());
    const Value stored = basic.readField(datastore::unitNameField);
    ASSERT_TRUE(stored.isBytes());
    // diaryPasswordField holds the plain text 假.
    EXPECT_EQ(basic.readField(datastore::diaryPasswordField), Value(QStringLiteral("假")));
    const auto name = datastore::readEnciphered(basic, datastore::unitNameField, settings.dataPassPhrase);
    ASSERT_TRUE(name.has_value());
    // Stored enciphered, never in clear.
    EXPECT_FALSE(stored.bytes().contains(name->toUtf8()));
    // Neither the UTF-8 nor the GB18030 form of the deciphered name appears in the stored bytes.
    EXPECT_FALSE(stored.bytes().contains(gb18030::encode(*name)));
    // Closed before readUnitName opens the table itself through the current directory.
    basic.close();

    CurrentDirectory current(store);
    QString error;
    const auto unitName = basicsettings::readUnitName(&error);
    ASSERT_TRUE(unitName.has_value()) << text(error);
    EXPECT_EQ(*unitName, *name);
    // The installed name is longer than the 16 bytes unitTitle drops, and its title is non-empty.
    EXPECT_GT(gb18030::byteLength(*unitName), 16);
    EXPECT_FALSE(basicsettings::unitTitle(*unitName).isEmpty());
}

TEST_F(InstalledStore, DisplayFieldsNameListColumnsAndTheResultTableHasThem)
{
    RecordTable display;
    ASSERT_TRUE(display.open(path(datastore::displayFieldTable))) << text(display.errorString());
    QStringList names;
    // firstRecord and skipRecords return false when there is nothing more, and isAfterLastRecord
    // ends the walk past the last record. Field numbers start at 1.
    for (bool more = display.firstRecord(); more && !display.isAfterLastRecord(); more = display.skipRecords(1)) {
        const Value v = display.readField(1);
        ASSERT_TRUE(v.isText());
        names << v.text();
    }
    EXPECT_TRUE(names.contains(QStringLiteral("卡号")));
    EXPECT_TRUE(names.contains(QStringLiteral("姓名")));
    int previous = 0;
    for (const QString& n : names) {
        // Each name must be a member field at a position from 1 to 29, in strictly rising order,
        // so no name repeats.
        const int position = member::fieldPosition(n);
        EXPECT_GE(position, 1) << text(n);
        EXPECT_LE(position, 29) << text(n);
        // In member field order, as the display-field window writes them.
        EXPECT_GT(position, previous) << text(n);
        previous = position;
    }

    RecordTable members;
    ASSERT_TRUE(members.open(path(datastore::memberTable)));
    RecordTable result;
    // The query result table starts empty. It has exactly one field per display name, in the same
    // order and with the member table's size for that field.
    ASSERT_TRUE(result.open(path(datastore::queryResultTable))) << text(result.errorString());
    EXPECT_EQ(result.recordCount(), 0);
    ASSERT_EQ(result.fieldCount(), names.size());
    for (int i = 0; i < names.size(); ++i) {
        EXPECT_EQ(result.fieldName(i + 1), names[i]);
        EXPECT_EQ(result.fieldSize(names[i]), members.fieldSize(names[i])) << text(names[i]);
    }
}

TEST_F(InstalledStore, PostalTableOpensOnlyWithItsPassword)
{
    const QString password = InstallationSettings::get().postalTablePassword;
    {
        // Opening without the password, or with one extra character, fails.
        RecordTable withoutPassword;
        EXPECT_FALSE(withoutPassword.open(path(datastore::postalCodeTable)));
        RecordTable wrongPassword;
        EXPECT_FALSE(wrongPassword.open(path(datastore::postalCodeTable), password + QStringLiteral("1")));
    }
    RecordTable qh;
    ASSERT_TRUE(qh.open(path(datastore::postalCodeTable), password)) << text(qh.errorString());
    // Each row has four text fields: a non-empty first field, the city key in the second, a
    // six-digit postal code in the third, and in the fourth an area code of 0 followed by two or
    // three digits.
    ASSERT_EQ(qh.fieldCount(), 4);
    EXPECT_GE(qh.recordCount(), 300);

    const QRegularExpression postalCode(QStringLiteral("^\\d{6}$"));
    const QRegularExpression areaCode(QStringLiteral("^0\\d{2,3}$"));
    QMap<QString, QPair<QString, QString>> byCity;
    for (bool more = qh.firstRecord(); more && !qh.isAfterLastRecord(); more = qh.skipRecords(1)) {
        QStringList row;
        for (int f = 1; f <= 4; ++f) {
            const Value v = qh.readField(f);
            ASSERT_TRUE(v.isText());
            row << v.text();
        }
        EXPECT_FALSE(row[0].isEmpty());
        EXPECT_TRUE(postalCode.match(row[2]).hasMatch()) << text(row.join(QLatin1Char(' ')));
        EXPECT_TRUE(areaCode.match(row[3]).hasMatch()) << text(row.join(QLatin1Char(' ')));
        // A later row with the same second field replaces the earlier one in byCity.
        byCity.insert(row[1], { row[2], row[3] });
    }
    const QStringList capitals
        = QStringLiteral("北京 上海 天津 重庆 石家庄 太原 呼和浩特 沈阳 长春 哈尔滨 南京 杭州 合肥 "
                         "福州 南昌 济南 郑州 武汉 长沙 广州 南宁 海口 成都 贵阳 昆明 拉萨 西安 "
                         "兰州 西宁 银川 乌鲁木齐")
              .split(QLatin1Char(' '));
    for (const QString& capital : capitals)
        EXPECT_TRUE(byCity.contains(capital)) << text(capital);
    struct Known
    {
        const char* city;
        const char* postal;
        const char* area;
    };
    const Known known[] = {
        { "北京", "100000", "010" },
        { "上海", "200000", "021" },
        { "广州", "510000", "020" },
        { "深圳", "518000", "0755" },
        { "乌鲁木齐", "830000", "0991" },
    };
    // A few fixed rows are compared exactly. A missing city gives default-constructed empty codes
    // and fails.
    for (const Known& k : known) {
        const auto codes = byCity.value(QString::fromUtf8(k.city));
        EXPECT_EQ(codes.first, QString::fromUtf8(k.postal)) << k.city;
        EXPECT_EQ(codes.second, QString::fromUtf8(k.area)) << k.city;
    }
}

TEST_F(InstalledStore, TwelveCategoryListsHoldValues)
{
    CurrentDirectory current(store);
    ASSERT_EQ(datastore::categoryNames().size(), 12);
    for (const QString& category : datastore::categoryNames()) {
        SCOPED_TRACE(text(category));
        const QString file = path(QStringLiteral("设置/%1设置").arg(category));
        // Each list is a real file in GB18030 with CR LF endings, holding at least three values,
        // none empty and none repeated.
        ASSERT_TRUE(QFileInfo(file).isFile());
        expectCrLfGb18030(file);
        const QStringList values = datastore::readCategoryList(category);
        EXPECT_GE(values.size(), 3);
        EXPECT_FALSE(values.contains(QString()));
        // A set built from the values is as large as the list only when no value repeats.
        EXPECT_EQ(QSet<QString>(values.begin(), values.end()).size(), values.size());
    }
    const QStringList ethnicGroups = datastore::readCategoryList(QStringLiteral("民族"));
    // 民族 has exactly 56 values with 汉族 first, and 国籍 starts with 中国.
    EXPECT_EQ(ethnicGroups.size(), 56);
    EXPECT_EQ(ethnicGroups.value(0), QStringLiteral("汉族"));
    EXPECT_EQ(datastore::readCategoryList(QStringLiteral("国籍")).value(0), QStringLiteral("中国"));
    const QStringList marital = datastore::readCategoryList(QStringLiteral("婚姻情况"));
    for (const char* state : { "未婚", "离异", "丧偶" })
        EXPECT_TRUE(marital.contains(QString::fromUtf8(state))) << state;
}

TEST_F(InstalledStore, FoldersAndShippedFilesAreInPlace)
{
    // Both folders are created and left empty.
    for (const QString& folder : { QStringLiteral("记事本"), QStringLiteral("通讯录") }) {
        EXPECT_TRUE(QFileInfo(path(folder)).isDir()) << text(folder);
        EXPECT_TRUE(QDir(path(folder)).isEmpty()) << text(folder);
    }
    // The staging folder used during installation is gone once the install succeeds.
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral(".installing-tmp"))));

    QImageReader reader(path(QStringLiteral("背景.jpg")));
    // The background must really be JPEG data, not just named so, and decode to an image at least
    // 320 pixels wide.
    EXPECT_EQ(reader.format(), QByteArray("jpeg"));
    const QImage picture = reader.read();
    ASSERT_FALSE(picture.isNull()) << text(reader.errorString());
    EXPECT_GE(picture.width(), 320);
    // A picture, not a flat colour: the sky above differs from the hills below.
    EXPECT_NE(picture.pixel(picture.width() / 2, 2), picture.pixel(picture.width() / 2, picture.height() - 3));

    const QString calendar = path(QStringLiteral("历法常识.txt"));
    // The calendar notes are GB18030 text with CR LF endings and, decoded, contain each listed
    // term.
    expectCrLfGb18030(calendar);
    const QString calendarText = gb18030::decode(readBytes(calendar));
    for (const char* word : { "二十四节气", "天干", "地支", "闰月" })
        EXPECT_TRUE(calendarText.contains(QString::fromUtf8(word))) << word;

    // Help is read as UTF-8 and must look like HTML.
    const QString help = QString::fromUtf8(readBytes(path(QStringLiteral("帮助.html"))));
    EXPECT_TRUE(help.contains(QStringLiteral("<html")));
    EXPECT_TRUE(help.contains(QStringLiteral("帮助")));

    // The calculator must carry execute permission.
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("计算器"))).isExecutable());

    GridSheet card;
    QString error;
    // The card template must load as a grid sheet.
    EXPECT_TRUE(loadGridTemplate(card, path(QStringLiteral("会员登记表.grd")), &error)) << text(error);
}

TEST_F(InstalledStore, ShutterSoundIsAShortPcmWave)
{
    const QByteArray wav = readBytes(path(QStringLiteral("sound.wav")));
    // At least the 44-byte header read below.
    ASSERT_GE(wav.size(), 44);
    const auto* b = reinterpret_cast<const uchar*>(wav.constData());
    EXPECT_EQ(wav.left(4), QByteArray("RIFF"));
    // The RIFF size at offset 4 counts everything after its own first 8 bytes.
    EXPECT_EQ(qFromLittleEndian<quint32>(b + 4), quint32(wav.size() - 8));
    EXPECT_EQ(wav.mid(8, 8), QByteArray("WAVEfmt "));
    // Offsets 20, 22, 24 and 34 hold format, channel count, sample rate and bits per sample. Only
    // 16-bit PCM passes.
    EXPECT_EQ(qFromLittleEndian<quint16>(b + 20), 1); // PCM
    const int channels = qFromLittleEndian<quint16>(b + 22);
    const int rate = int(qFromLittleEndian<quint32>(b + 24));
    EXPECT_EQ(qFromLittleEndian<quint16>(b + 34), 16);
    ASSERT_EQ(wav.mid(36, 4), QByteArray("data"));
    const int dataSize = int(qFromLittleEndian<quint32>(b + 40));
    // The data chunk starts at 36 and runs to the end of the file, so the header is exactly 44
    // bytes with no other chunks.
    ASSERT_EQ(dataSize, wav.size() - 44);
    ASSERT_GE(channels, 1);
    ASSERT_GE(rate, 8000);
    // A 16-bit sample takes two bytes per channel. For example, 8000 bytes of mono at 8000 Hz give
    // 8000 / (2 × 1 × 8000) = 0.5 seconds.
    const double seconds = double(dataSize) / (2 * channels * rate);
    EXPECT_GT(seconds, 0.05);
    EXPECT_LT(seconds, 1.0);
    int loudest = 0;
    // Reads whole samples only: i + 1 < size stops before a lone trailing byte. The peak must
    // exceed 8000, so the sound is not near silence.
    for (int i = 44; i + 1 < wav.size(); i += 2)
        loudest = std::max(loudest, std::abs(int(qFromLittleEndian<qint16>(b + i))));
    EXPECT_GT(loudest, 8000);
}

TEST(Installer, RefusesAFolderThatHoldsAStore)
{
    ScopedDataDirectory dir;
    QString error;
    ASSERT_TRUE(installDataDirectory(dir.path(), &error)) << text(error);
    {
        RecordTable display;
        ASSERT_TRUE(display.open(dir.file(datastore::displayFieldTable)));
        // One added record makes the display table differ from a fresh install, so a reinstall
        // that overwrote it would change the count.
        ASSERT_TRUE(display.addRecord({ Value(QStringLiteral("籍贯")) }));
    }
    const int before = [&] {
        RecordTable display;
        display.open(dir.file(datastore::displayFieldTable));
        return display.recordCount();
    }();

    error.clear();
    // A second install into the same folder fails with a message naming the folder. It leaves the
    // record count unchanged and no staging folder.
    EXPECT_FALSE(installDataDirectory(dir.path(), &error));
    EXPECT_TRUE(error.contains(dir.path())) << text(error);
    RecordTable display;
    ASSERT_TRUE(display.open(dir.file(datastore::displayFieldTable)));
    EXPECT_EQ(display.recordCount(), before);
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral(".installing-tmp"))));
}

TEST(Installer, LeavesForeignEntriesAloneAndInstallsNothing)
{
    ScopedDataDirectory dir;
    // A 设置 folder that already holds a list of its own, written as GB18030 with CR LF.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("设置")));
    const QString ownList = dir.file(QStringLiteral("设置/民族设置"));
    {
        QFile file(ownList);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(gb18030::encode(QStringLiteral("自己的民族\r\n")));
    }
    const QByteArray before = readBytes(ownList);

    QString error;
    // The clash is reported by naming 设置, and the foreign file keeps its bytes.
    EXPECT_FALSE(installDataDirectory(dir.path(), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("设置"))) << text(error);
    EXPECT_EQ(readBytes(ownList), before);
    // Nothing of the store is left behind, above all no member table that would make it look installed.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
        QStringList { QStringLiteral("设置") });
}

TEST(Installer, ClearsTheStagingFolderOfAnInterruptedInstall)
{
    ScopedDataDirectory dir;
    // A staging folder with a half-written file, as an interrupted install would leave.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral(".installing-tmp/设置")));
    {
        QFile leftover(dir.file(QStringLiteral(".installing-tmp/数据库.edb")));
        ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
        leftover.write("half");
    }
    QString error;
    // The install still succeeds, removes the staging folder, and leaves a member table that
    // opens.
    ASSERT_TRUE(installDataDirectory(dir.path(), &error)) << text(error);
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral(".installing-tmp"))));
    RecordTable members;
    EXPECT_TRUE(members.open(dir.file(datastore::memberTable))) << text(members.errorString());
}

TEST(Installer, ReadOnlyFolderGivesAClearError)
{
    ScopedDataDirectory dir;
    const QString target = dir.file(QStringLiteral("锁定的目录"));
    ASSERT_TRUE(QDir().mkpath(target));
    {
        // ReadOnlyFolder restores write access when its scope ends. The test is skipped where the
        // folder cannot be made read-only.
        ReadOnlyFolder readOnly(target);
        if (!readOnly.active())
            GTEST_SKIP() << "the folder cannot be made read-only here";
        QString error;
        EXPECT_FALSE(installDataDirectory(target, &error));
        EXPECT_TRUE(error.contains(target)) << text(error);
        // The message names the target and says it is read-only.
        EXPECT_TRUE(error.contains(QStringLiteral("只读"))) << text(error);
    }
    // With permissions back, the folder must still be empty, hidden entries included.
    EXPECT_TRUE(QDir(target).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
}

TEST(Installer, RefusesATargetThatIsNoFolder)
{
    ScopedDataDirectory dir;
    const QString file = dir.file(QStringLiteral("文件"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // Both the file itself and a path below it are refused with a message.
    for (const QString& target : { file, file + QStringLiteral("/数据") }) {
        QString error;
        EXPECT_FALSE(installDataDirectory(target, &error)) << text(target);
        EXPECT_FALSE(error.isEmpty()) << text(target);
    }
    // The existing file is never written to.
    EXPECT_EQ(QFileInfo(file).size(), 0);
}

// The disk fills up while the files after the tables are written (the start-up picture, the shutter sound,
// the help, the calculator, the card template): each failure names the full disk in Chinese, and nothing of
// the installation stays behind.
TEST(Installer, ADiskThatFillsUpWhileTheShippedFilesAreWrittenSaysSoAndKeepsNothing)
{
    ScopedDataDirectory dir;
    // Bytes in use on the limited volume after a complete install.
    qint64 needed = 0;
    {
        const QString roomy = dir.file(QStringLiteral("大盘"));
        ASSERT_TRUE(QDir().mkpath(roomy));
        // An 8 MB volume that must take a full install, used only to measure.
        SizeLimitedFolder disk(roomy, 8 * 1024 * 1024);
        if (!disk.active())
            GTEST_SKIP() << "a size-limited file system cannot be mounted here (mounting needs the superuser)";
        QString error;
        ASSERT_TRUE(installDataDirectory(roomy, &error)) << text(error);
        struct statvfs volume;
        ASSERT_EQ(::statvfs(QFile::encodeName(roomy).constData(), &volume), 0);
        // Used bytes are the blocks not free times the fragment size, the unit statvfs gives block
        // counts in.
        needed = qint64(volume.f_blocks - volume.f_bfree) * qint64(volume.f_frsize);
    }
    // Steps of 8 KB from the top: every file of 16 KB or more fails in at least one of them.
    QSet<QString> failedFiles;
    // Volumes shrink in 8192-byte steps, starting 4096 below the measured use. With 1,000,000
    // bytes used, the sizes are 995,904, then 987,712, and so on. Every size must fail.
    for (qint64 size = needed - 4096; size > 0; size -= 8192) {
        const QString target = dir.file(QStringLiteral("盘%1").arg(size));
        ASSERT_TRUE(QDir().mkpath(target));
        SizeLimitedFolder disk(target, size);
        ASSERT_TRUE(disk.active());
        QString error;
        ASSERT_FALSE(installDataDirectory(target, &error)) << size;
        // The tables and the category lists come before.
        if (!error.startsWith(QStringLiteral("不能写入文件"))
            && !error.startsWith(QStringLiteral("不能写入会员登记表")))
            break;
        // Only failures while writing shipped files get this far. Each must end in 磁盘已满 and leave
        // the target folder empty.
        SCOPED_TRACE(text(error));
        EXPECT_TRUE(error.endsWith(QStringLiteral("：磁盘已满")));
        EXPECT_TRUE(QDir(target).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
        // Captures the file name between 不能写入文件 and the first full-width colon. 会员登记表 failures use
        // the other prefix and add no name.
        static const QRegularExpression fileName(QStringLiteral("^不能写入文件 ([^：/]+)："));
        if (const QRegularExpressionMatch named = fileName.match(error); named.hasMatch())
            failedFiles.insert(named.captured(1));
    }
    // Across all sizes, both the background picture and the sound must have failed at least once.
    EXPECT_TRUE(failedFiles.contains(QStringLiteral("背景.jpg"))) << text(QStringList(failedFiles.values()).join(u' '));
    EXPECT_TRUE(failedFiles.contains(QStringLiteral("sound.wav")))
        << text(QStringList(failedFiles.values()).join(u' '));
}
