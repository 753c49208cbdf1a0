/*
 * Creates a complete data directory from the compiled-in resources and from content generated
 * here. installDataDirectory checks the target and then calls buildStore, which makes every table,
 * list, folder and shipped file in a hidden staging folder inside the target. moveStoreInto then
 * moves those entries up, with the member table's record file last, because that file marks a
 * finished directory. The splash picture and the shutter sound come from fixed seeds, so each
 * install draws the same picture and sound. Each step reports only through the shared QString*
 * error, filled by errortext::fail at the first step that fails.
 */
#include "foundation/logic/Installer.h"

#include "common/ErrorText.h"
#include "common/MemberRecord.h"
#include "common/export/ExportFile.h"
#include "common/records/RecordTable.h"
#include "common/settings/InstallationSettings.h"
#include "common/text/TextFile.h"
#include "foundation/logic/DataStore.h"
#include "foundation/logic/MemberCardTemplate.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

// The shipped texts live in the resource file data/data.qrc, compiled into this static library; the
// reference below keeps the linker from dropping it.
static void initShippedResources()
{
    // Registers the :/data/ resources. installDataDirectory calls it before anything reads them
    // through resourceBytes.
    Q_INIT_RESOURCE(data);
}

namespace {

using records::FieldDefinitions;
using records::FieldType;
using records::RecordTable;
using records::Value;

// The staging folder is created inside the target folder, so moveStoreInto's renames stay within
// one directory tree.
const QString stagingFolderName = QStringLiteral(".installing-tmp");

// The agency of a fresh installation. Print titles drop the last 16 bytes of the name (婚姻介绍服务中心), so
// they read 禾岫鸿雁会员登记表.
const QString agencyName = QStringLiteral("禾岫鸿雁婚姻介绍服务中心");
const QString administratorName = QStringLiteral("管理员");

// The columns of the member list in a fresh installation, in member field order.
const QStringList defaultDisplayFields = {
    QStringLiteral("卡号"),
    QStringLiteral("姓名"),
    QStringLiteral("性别"),
    QStringLiteral("出生年月日"),
    QStringLiteral("学历"),
    QStringLiteral("联系电话一"),
    QStringLiteral("婚姻情况"),
};

// The postal-code table: four texts, searched by position by the lookup window.
const FieldDefinitions postalCodeFields = {
    { QStringLiteral("省份"), FieldType::Text, 20 },
    { QStringLiteral("城市"), FieldType::Text, 40 },
    { QStringLiteral("邮政编码"), FieldType::Text, 10 },
    { QStringLiteral("区号"), FieldType::Text, 10 },
};

using errortext::fail;

std::optional<QByteArray> resourceBytes(const QString& name, QString* error)
{
    // For example, the name "categories/民族.txt" opens ":/data/categories/民族.txt".
    QFile file(QStringLiteral(":/data/") + name);
    if (!file.open(QIODevice::ReadOnly)) {
        fail(error, QStringLiteral("安装数据中缺少文件 %1。").arg(name));
        return std::nullopt;
    }
    return file.readAll();
}

// The lines of a UTF-8 resource text; a final line end adds no empty line.
std::optional<QStringList> resourceLines(const QString& name, QString* error)
{
    const auto bytes = resourceBytes(name, error);
    if (!bytes)
        return std::nullopt;
    QStringList lines = QString::fromUtf8(*bytes).split(QLatin1Char('\n'));
    for (QString& line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    // Only one empty last element is removed: "a\r\nb\r\n" gives a and b, while "a\n\n" keeps one
    // empty line after a.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

bool writeFileBytes(const QString& path, const QByteArray& bytes, QString* error)
{
    ExportFile file(path);
    // Whichever of open, write or commit fails, the message names only the file, not the staging
    // path, and adds ExportFile::reason().
    if (!file.open() || !file.write(bytes) || !file.commit())
        return fail(error, QStringLiteral("不能写入文件 %1：%2").arg(QFileInfo(path).fileName(), file.reason()));
    return true;
}

bool createEmptyTable(const QString& folder, const QString& name, const FieldDefinitions& fields, QString* error,
    const QString& password = {})
{
    QString problem;
    // The password defaults to empty. Only the postal-code table passes one, and the same password
    // must be given again to open it.
    if (!RecordTable::createTable(folder + QLatin1Char('/') + name, fields, &problem, password))
        return fail(error, QStringLiteral("不能建立表 %1：%2").arg(name, problem));
    return true;
}

bool openTable(
    RecordTable& table, const QString& folder, const QString& name, QString* error, const QString& password = {})
{
    if (!table.open(folder + QLatin1Char('/') + name, password))
        return fail(error, QStringLiteral("不能打开表 %1：%2").arg(name, table.errorString()));
    return true;
}

bool tableWriteFailed(const RecordTable& table, const QString& name, QString* error)
{
    return fail(error, QStringLiteral("不能写入表 %1：%2").arg(name, table.errorString()));
}

// dlmm with the administrator as its first and only record.
bool writeOperatorTable(const QString& folder, const InstallationSettings& settings, QString* error)
{
    const QString& name = datastore::operatorTable;
    if (!createEmptyTable(folder, name, datastore::operatorFields(), error))
        return false;
    RecordTable table;
    if (!openTable(table, folder, name, error))
        return false;
    // The record is added before any field is written, because the field writes fill the current
    // record. The name is stored as plain text and the password as a hash. The rights flag is
    // enciphered under passwordKey, so whatever reads it must use that key.
    if (!table.addRecord() || !table.writeField(datastore::operatorNameField, Value(administratorName))
        || !datastore::writeOperatorPassword(table, settings.initialAdministratorPassword)
        || !datastore::writeEnciphered(
            table, datastore::operatorRightsField, QStringLiteral("是"), settings.passwordKey))
        return tableWriteFailed(table, name, error);
    return true;
}

// 基本设置 with its one record: the enciphered agency name and the diary opening without a password.
bool writeBasicSettings(const QString& folder, const InstallationSettings& settings, QString* error)
{
    const QString& name = datastore::basicSettingsTable;
    if (!createEmptyTable(folder, name, datastore::basicSettingsFields(), error))
        return false;
    RecordTable table;
    if (!openTable(table, folder, name, error))
        return false;
    if (!table.addRecord()
        || !datastore::writeEnciphered(table, datastore::unitNameField, agencyName, settings.dataPassPhrase)
        || !table.writeField(datastore::diaryPasswordField, Value(QStringLiteral("假"))))
        return tableWriteFailed(table, name, error);
    return true;
}

bool writeDisplayFields(const QString& folder, QString* error)
{
    const QString& name = datastore::displayFieldTable;
    if (!createEmptyTable(folder, name, datastore::displayFieldFields(), error))
        return false;
    RecordTable table;
    if (!openTable(table, folder, name, error))
        return false;
    for (const QString& field : defaultDisplayFields) {
        // Each column name becomes one single-field record, in list order, which gives seven
        // records.
        if (!table.addRecord({ Value(field) }))
            return tableWriteFailed(table, name, error);
    }
    return true;
}

// 查询库 holds the list's columns of the (empty) member table, made the way the list makes it: a copy.
bool writeQueryResultTable(const QString& folder, QString* error)
{
    RecordTable members;
    // This needs the member table already created in the same folder, which is why buildStore
    // makes that table first.
    if (!openTable(members, folder, datastore::memberTable, error))
        return false;
    // If the copy fails, the reason is read from the member table, because the query table may not
    // exist yet.
    if (!members.copyRecordsTo(folder + QLatin1Char('/') + datastore::queryResultTable, {}, defaultDisplayFields))
        return fail(error, QStringLiteral("不能建立表 %1：%2").arg(datastore::queryResultTable, members.errorString()));
    return true;
}

bool writePostalCodeTable(const QString& folder, const InstallationSettings& settings, QString* error)
{
    const QString& name = datastore::postalCodeTable;
    const auto lines = resourceLines(QStringLiteral("qh.txt"), error);
    if (!lines)
        return false;
    QList<QList<Value>> rows;
    // All lines are parsed before the table is created, so a bad qh.txt leaves no half-filled
    // table. A line such as "a\tb\tc" has three columns instead of four and stops the install,
    // with the line quoted in the message.
    for (const QString& line : *lines) {
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList columns = line.split(QLatin1Char('\t'));
        if (columns.size() != postalCodeFields.size())
            return fail(error, QStringLiteral("安装数据 qh.txt 的一行有误：%1").arg(line));
        QList<Value> row;
        for (const QString& column : columns)
            row << Value(column);
        rows << row;
    }
    if (!createEmptyTable(folder, name, postalCodeFields, error, settings.postalTablePassword))
        return false;
    RecordTable table;
    // The same postalTablePassword used to create the table is needed to open it.
    if (!openTable(table, folder, name, error, settings.postalTablePassword))
        return false;
    for (const auto& row : rows) {
        if (!table.addRecord(row))
            return tableWriteFailed(table, name, error);
    }
    return true;
}

bool makeFolder(const QString& folder, const QString& name, QString* error)
{
    // QDir::mkdir creates a single level and fails if the entry already exists.
    if (!QDir(folder).mkdir(name))
        return fail(error, QStringLiteral("不能建立文件夹 %1。").arg(name));
    return true;
}

// 设置 with the twelve category lists, each written as the list editor writes it (GB18030, CR LF).
bool writeCategoryLists(const QString& folder, QString* error)
{
    const QString settingsFolder = QStringLiteral("设置");
    if (!makeFolder(folder, settingsFolder, error))
        return false;
    for (const QString& category : datastore::categoryNames()) {
        const auto values = resourceLines(QStringLiteral("categories/%1.txt").arg(category), error);
        if (!values)
            return false;
        // The path is built under the given folder instead of through categoryListPath, which
        // would point at the current directory rather than at staging.
        const QString path
            = folder + QLatin1Char('/') + settingsFolder + QLatin1Char('/') + category + QStringLiteral("设置");
        QString problem;
        if (!textfile::writeLines(path, *values, &problem))
            return fail(error, QStringLiteral("不能写入 %1设置：%2").arg(category, problem));
    }
    return true;
}

// The splash picture: an evening sky over hills with a skein of wild geese, drawn here.
QImage backgroundPicture()
{
    const int width = 520;
    const int height = 340;
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);

    QLinearGradient sky(0, 0, 0, height);
    sky.setColorAt(0.0, QColor(0x4b, 0x2a, 0x6b));
    sky.setColorAt(0.45, QColor(0xc8, 0x5a, 0x86));
    sky.setColorAt(0.75, QColor(0xf2, 0x9e, 0x8e));
    sky.setColorAt(1.0, QColor(0xfb, 0xd3, 0xa5));
    painter.fillRect(image.rect(), sky);

    // The sun sits at (364, 251.6), and its glow reaches 204 pixels. The first hill is drawn later
    // and can cover the lower edge of the sun.
    const QPointF sunCentre(width * 0.7, height * 0.74);
    QRadialGradient glow(sunCentre, height * 0.6);
    glow.setColorAt(0.0, QColor(255, 244, 214, 235));
    glow.setColorAt(0.15, QColor(255, 222, 178, 170));
    glow.setColorAt(1.0, QColor(255, 200, 160, 0));
    painter.fillRect(image.rect(), glow);
    QRadialGradient sun(sunCentre, 28);
    sun.setColorAt(0.0, QColor(255, 253, 240));
    sun.setColorAt(0.8, QColor(255, 238, 200));
    sun.setColorAt(1.0, QColor(255, 226, 180, 0));
    painter.setBrush(sun);
    painter.drawEllipse(sunCentre, 28, 28);

    // Soft points of light, at fixed places so every installation gets the same picture.
    quint32 seed = 20060503;
    // A linear congruential step with a constant seed. Each light takes four draws in a fixed
    // order (x, y, radius, alpha), 88 in all, so reordering them would move every light.
    auto nextRandom = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        // This keeps the top 24 bits of the state and divides by 2^24, giving a value in [0, 1).
        return (seed >> 8) / double(1 << 24);
    };
    for (int i = 0; i < 22; ++i) {
        // y stays within the upper 70% of the frame, 0 to 238, which keeps the lights in the sky.
        const QPointF centre(nextRandom() * width, nextRandom() * height * 0.7);
        const double radius = 5 + nextRandom() * 18;
        QRadialGradient light(centre, radius);
        light.setColorAt(0.0, QColor(255, 255, 255, 30 + int(nextRandom() * 40)));
        light.setColorAt(1.0, QColor(255, 255, 255, 0));
        painter.setBrush(light);
        painter.drawEllipse(centre, radius, radius);
    }

    auto hill = [&](double base, double amplitude, double phase, const QColor& top, const QColor& bottom) {
        QPainterPath path;
        path.moveTo(0, height);
        // x runs 0, 4, …, 520 and ends exactly at width, since 520 is a multiple of 4. t covers
        // one full turn, 0 to 2π, across the image.
        for (int x = 0; x <= width; x += 4) {
            const double t = double(x) / width * 2 * std::numbers::pi;
            path.lineTo(
                x, base + amplitude * std::sin(1.3 * t + phase) + amplitude * 0.4 * std::sin(3.1 * t + 2 * phase));
        }
        path.lineTo(width, height);
        path.closeSubpath();
        QLinearGradient shade(0, base - amplitude, 0, height);
        shade.setColorAt(0.0, top);
        shade.setColorAt(1.0, bottom);
        painter.fillPath(path, shade);
    };
    // The hills are drawn back to front at bases 265.2, 292.4 and 319.6, so each darker, nearer
    // hill covers the lower part of the one behind it.
    hill(height * 0.78, 14, 0.3, QColor(0xa8, 0x5c, 0x8a, 200), QColor(0x7a, 0x3e, 0x6e, 220));
    hill(height * 0.86, 10, 1.7, QColor(0x6e, 0x35, 0x63), QColor(0x4a, 0x22, 0x48));
    hill(height * 0.94, 7, 2.9, QColor(0x3d, 0x1c, 0x3c), QColor(0x2a, 0x12, 0x2c));

    // The geese fly to the right in a V, the leader ahead.
    painter.setPen(QPen(QColor(0x3a, 0x1f, 0x3f, 210), 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    auto goose = [&](const QPointF& body, double span) {
        QPainterPath wings;
        // The wing tips sit 0.35 span above the body, and the two curves meet at the body point,
        // which forms a shallow M.
        wings.moveTo(body.x() - span, body.y() - span * 0.35);
        wings.quadTo(body.x() - span * 0.45, body.y() - span * 0.55, body.x(), body.y());
        wings.quadTo(body.x() + span * 0.45, body.y() - span * 0.55, body.x() + span, body.y() - span * 0.35);
        painter.drawPath(wings);
    };
    // The leader sits at (239.2, 170) with span 11. For k = 1 to 4 the span shrinks to 9.8, 8.6,
    // 7.4 and 6.2. The followers sit 30k to the left, one arm 13k above and the other 11k below,
    // so the V opens to the left.
    const QPointF leader(width * 0.46, height * 0.5);
    goose(leader, 11);
    for (int k = 1; k <= 4; ++k) {
        const double span = 11 - 1.2 * k;
        goose(leader + QPointF(-30 * k, -13 * k), span);
        goose(leader + QPointF(-30 * k, 11 * k), span);
    }
    painter.end();
    return image;
}

bool writeBackgroundPicture(const QString& path, QString* error)
{
    // Encoded in memory first, so that a failed write gives the disk's reason, not just that it failed.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Saved as JPEG at quality 90.
    if (!backgroundPicture().save(&buffer, "JPG", 90))
        return fail(error, QStringLiteral("不能生成图片 %1。").arg(QFileInfo(path).fileName()));
    return writeFileBytes(path, bytes, error);
}

// The shutter sound: two short clicks (the shutter opening and closing), 16-bit PCM mono.
QByteArray shutterSound()
{
    const int rate = 44100;
    // 44100 × 16 / 100 = 7056 samples, which is 0.16 s and 14112 data bytes.
    const int count = rate * 16 / 100;
    quint32 state = 0x9e3779b9u;
    auto noise = [&state] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // A xorshift step. Dividing by 2147483647.5 and subtracting 1 maps the state range 0 to
        // 4294967295 onto about -1 to 1.
        return state / 2147483647.5 - 1.0;
    };
    struct Click
    {
        double start;
        double gain;
    };
    // The second click starts at 0.075 s, from sample 3308 onward, at 70% gain.
    const Click clicks[] = { { 0.0, 1.0 }, { 0.075, 0.7 } };

    QByteArray data(count * 2, Qt::Uninitialized);
    for (int i = 0; i < count; ++i) {
        const double t = double(i) / rate;
        double v = 0;
        for (const Click& click : clicks) {
            const double u = t - click.start;
            if (u < 0)
                continue;
            // Each click adds three parts: a noise burst that decays over 3 ms, a 2400 Hz ring
            // over 6 ms, and a 160 Hz thump over 20 ms. noise() is drawn once per active click on
            // each sample, so both clicks advance one shared generator.
            v += click.gain
                * (0.6 * noise() * std::exp(-u / 0.003)
                    + 0.25 * std::sin(2 * std::numbers::pi * 2400 * u) * std::exp(-u / 0.006)
                    + 0.35 * std::sin(2 * std::numbers::pi * 160 * u) * std::exp(-u / 0.02));
        }
        // Clamping to ±1 and scaling by 30000 keeps every sample inside the qint16 range.
        const auto sample = qint16(std::lround(std::clamp(v, -1.0, 1.0) * 30000));
        qToLittleEndian(sample, data.data() + 2 * i);
    }

    QByteArray wav;
    auto put32 = [&wav](quint32 n) {
        char b[4];
        qToLittleEndian(n, b);
        wav.append(b, 4);
    };
    auto put16 = [&wav](quint16 n) {
        char b[2];
        qToLittleEndian(n, b);
        wav.append(b, 2);
    };
    wav.append("RIFF");
    // The RIFF size is 36 + 14112 = 14148, which is the file length minus the 8 bytes of "RIFF"
    // and this field. The header is 44 bytes.
    put32(36 + data.size());
    wav.append("WAVEfmt ");
    put32(16);
    put16(1); // PCM
    put16(1); // mono
    put32(rate);
    // The byte rate is 88200 (rate × 2 bytes). It is followed by a block align of 2 and 16 bits
    // per sample.
    put32(rate * 2);
    put16(2);
    put16(16);
    wav.append("data");
    put32(data.size());
    wav.append(data);
    return wav;
}

bool copyResource(const QString& name, const QString& path, QString* error)
{
    const auto bytes = resourceBytes(name, error);
    return bytes && writeFileBytes(path, *bytes, error);
}

bool writeShippedFiles(const QString& folder, QString* error)
{
    const QString base = folder + QLatin1Char('/');
    if (!writeBackgroundPicture(base + QStringLiteral("背景.jpg"), error))
        return false;
    if (!writeFileBytes(base + QStringLiteral("sound.wav"), shutterSound(), error))
        return false;

    const QString calendarText = QStringLiteral("历法常识.txt");
    const auto calendarLines = resourceLines(calendarText, error);
    if (!calendarLines)
        return false;
    QString problem;
    // The calendar text is written through textfile::writeLines, the same way as the category
    // lists. 帮助.html and 计算器 below are copied byte for byte.
    if (!textfile::writeLines(base + calendarText, *calendarLines, &problem))
        return fail(error, QStringLiteral("不能写入文件 %1：%2").arg(calendarText, problem));

    if (!copyResource(QStringLiteral("帮助.html"), base + QStringLiteral("帮助.html"), error))
        return false;
    const QString calculator = base + QStringLiteral("计算器");
    if (!copyResource(QStringLiteral("计算器"), calculator, error))
        return false;
    // Execute bits are added on top of the existing permissions, because the main window starts
    // 计算器 as a program.
    if (!QFile::setPermissions(
            calculator, QFile::permissions(calculator) | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther))
        return fail(error, QStringLiteral("不能把 计算器 设为可执行。"));

    QString templateProblem;
    if (!buildMemberCardTemplate(base + QStringLiteral("会员登记表.grd"), &templateProblem))
        return fail(error, QStringLiteral("不能写入会员登记表.grd：%1").arg(templateProblem));
    return true;
}

bool buildStore(const QString& folder, QString* error)
{
    const InstallationSettings& settings = InstallationSettings::get();
    // The chain stops at the first failing step, whose message stays in error. The member table
    // comes first because writeQueryResultTable copies from it.
    return createEmptyTable(folder, datastore::memberTable, member::fieldDefinitions(), error)
        && writeOperatorTable(folder, settings, error) && writeBasicSettings(folder, settings, error)
        && writeDisplayFields(folder, error) && writeQueryResultTable(folder, error)
        && createEmptyTable(folder, datastore::customReportTable, datastore::customReportFields(), error)
        && createEmptyTable(folder, datastore::reportBindingTable, datastore::reportBindingFields(), error)
        && writePostalCodeTable(folder, settings, error) && writeCategoryLists(folder, error)
        && makeFolder(folder, QStringLiteral("记事本"), error) && makeFolder(folder, QStringLiteral("通讯录"), error)
        && writeShippedFiles(folder, error);
}

bool removeEntry(const QString& path)
{
    const QFileInfo info(path);
    // A symlink to a directory is removed as a link, so the folder it points to is left alone.
    if (info.isDir() && !info.isSymLink())
        return QDir(path).removeRecursively();
    return QFile::remove(path);
}

bool entryExists(const QString& path)
{
    const QFileInfo info(path);
    // exists() follows links, so a dangling link reads as absent. isSymLink still catches it, so
    // no rename lands on it.
    return info.exists() || info.isSymLink();
}

// Moves every entry of the staging folder into `dir`, the member table last: only a finished store has it.
// A failure takes back what was moved.
bool moveStoreInto(const QString& staging, const QString& dir, QString* error)
{
    const QString memberFile = datastore::memberTable + QStringLiteral(".edb");
    const QString memberMemoFile = datastore::memberTable + QStringLiteral(".edt");
    QStringList entries;
    bool hasMemberMemoFile = false;
    for (const QString& name :
        QDir(staging).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
        if (name == memberMemoFile)
            hasMemberMemoFile = true;
        else if (name != memberFile)
            entries << name;
    }
    // The memo file before the record file, as the engine itself places a table.
    if (hasMemberMemoFile)
        entries << memberMemoFile;
    // The member record file is always added last. So staging with dlmm.edb, 设置, 数据库.edt and
    // 数据库.edb moves the other entries first, then 数据库.edt, then 数据库.edb.
    entries << memberFile;

    // Every name is checked before the first move, so a conflict leaves dir untouched.
    for (const QString& name : entries) {
        if (entryExists(dir + QLatin1Char('/') + name))
            return fail(error, QStringLiteral("文件夹 %1 中已经有 %2，不能在这里安装数据目录。").arg(dir, name));
    }
    QStringList moved;
    for (const QString& name : entries) {
        if (!QDir().rename(staging + QLatin1Char('/') + name, dir + QLatin1Char('/') + name)) {
            // Rollback deletes only the entries already moved into dir. Entries not yet moved stay
            // in staging, and the caller deletes staging afterwards.
            for (const QString& done : moved)
                removeEntry(dir + QLatin1Char('/') + done);
            return fail(error, QStringLiteral("不能把 %1 移入文件夹 %2。").arg(name, dir));
        }
        moved << name;
    }
    return true;
}

} // namespace

bool installDataDirectory(const QString& dir, QString* error)
{
    initShippedResources();
    if (dir.isEmpty())
        return fail(error, QStringLiteral("没有给出要安装数据目录的文件夹。"));
    const QFileInfo target(dir);
    if (target.exists() && !target.isDir())
        return fail(error, QStringLiteral("%1 不是文件夹。").arg(dir));
    // The member record file is the last entry moveStoreInto moves, so its presence means a
    // finished directory.
    if (QFileInfo::exists(dir + QLatin1Char('/') + datastore::memberTable + QStringLiteral(".edb")))
        return fail(error, QStringLiteral("文件夹 %1 中已经有数据目录，不能再次安装。").arg(dir));
    if (!QDir().mkpath(dir))
        return fail(error, QStringLiteral("不能建立文件夹 %1。").arg(dir));

    // A staging folder left by an interrupted install is ours to clear.
    const QString staging = dir + QLatin1Char('/') + stagingFolderName;
    // The leftover staging folder is removed whether it is a folder, a file or a link.
    if (entryExists(staging) && !removeEntry(staging))
        return fail(error, QStringLiteral("不能清除上次未完成的安装 %1。").arg(staging));
    // This is the first write into dir, which is why its failure asks about read-only folders and
    // permissions.
    if (!QDir(dir).mkdir(stagingFolderName))
        return fail(
            error, QStringLiteral("不能在文件夹 %1 中写入文件，请检查该文件夹是否只读、是否有写入权限。").arg(dir));

    // The move runs only if the whole build succeeded.
    const bool installed = buildStore(staging, error) && moveStoreInto(staging, dir, error);
    // Staging is removed either way; after a successful move it holds no entries.
    QDir(staging).removeRecursively();
    return installed;
}
