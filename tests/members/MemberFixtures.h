#pragma once

#include "common/MemberRecord.h"
#include "common/records/RecordTable.h"
#include "foundation/logic/DataStore.h"
#include "members/logic/MemberRecords.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

// Members written straight into 数据库 of the current data directory, and read back, for the tests of
// the entry and card windows.
namespace memberfixtures {

// A member whose every text field says which member and field it is ("<card>-<position>"), with the
// given card number and name and `photo` as field 32.
inline memberrecords::MemberValues sampleMember(
    const QString& cardNumber, const QString& name, const QByteArray& photo = {})
{
    memberrecords::MemberValues values;
    for (int position = 1; position <= member::fieldCount - 1; ++position)
        values.texts[position - 1] = cardNumber + QLatin1Char('-') + QString::number(position);
    values.texts[member::cardNumberPosition - 1] = cardNumber;
    values.texts[member::namePosition - 1] = name;
    values.texts[member::sexPosition - 1] = QStringLiteral("男");
    // Real dates: a save asks before it stores a date box that reads as no date.
    values.texts[0] = QStringLiteral("2006-05-03");
    values.texts[member::birthDatePosition - 1] = QStringLiteral("1978-11-20");
    values.texts[member::familyMembersPosition - 1] = cardNumber + QStringLiteral("-30\n第二行");
    values.photo = photo;
    return values;
}

// A picture file's bytes: `size` pixels of a gradient saved in `format` ("BMP", "JPG", "PNG").
inline QByteArray pictureBytes(const char* format, QSize size = QSize(60, 80))
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb(x % 256, y % 256, (x * y) % 256));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, 95);
    return bytes;
}

inline void addStoredMember(const memberrecords::MemberValues& values)
{
    records::RecordTable table;
    ASSERT_TRUE(table.open(datastore::dataPath(datastore::memberTable))) << table.errorString().toStdString();
    QList<records::Value> list;
    for (int position = 1; position < member::fieldCount; ++position)
        list << (position >= member::familyMembersPosition ? records::Value::memo(values.text(position))
                                                           : records::Value(values.text(position)));
    list << records::Value(values.photo);
    ASSERT_TRUE(table.addRecord(list)) << table.errorString().toStdString();
}

// Every stored member in table order: fields 1 to 31 as texts, 32 as bytes.
inline QList<memberrecords::MemberValues> storedMembers()
{
    QList<memberrecords::MemberValues> members;
    records::RecordTable table;
    EXPECT_TRUE(table.open(datastore::dataPath(datastore::memberTable)));
    for (bool more = table.firstRecord(); more && !table.isAfterLastRecord(); more = table.skipRecords(1)) {
        memberrecords::MemberValues values;
        for (int position = 1; position < member::fieldCount; ++position) {
            const records::Value v = table.readField(position);
            EXPECT_TRUE(v.isText()) << "field " << position;
            values.texts[position - 1] = v.text();
        }
        const records::Value photo = table.readField(member::photoPosition);
        EXPECT_TRUE(photo.isBytes());
        values.photo = photo.bytes();
        members << values;
    }
    return members;
}

inline QStringList storedCardNumbers()
{
    QStringList numbers;
    for (const auto& m : storedMembers())
        numbers << m.text(member::cardNumberPosition);
    return numbers;
}

// The member list's columns: the display-field table rewritten with these field names.
inline void setDisplayFields(const QStringList& names)
{
    const QString path = datastore::dataPath(datastore::displayFieldTable);
    ASSERT_TRUE(records::RecordTable::createTable(path, datastore::displayFieldFields()));
    records::RecordTable table;
    ASSERT_TRUE(table.open(path));
    for (const QString& name : names)
        ASSERT_TRUE(table.addRecord({ records::Value(name) }));
}

} // namespace memberfixtures

namespace memberrecords {
inline bool operator==(const MemberValues& a, const MemberValues& b)
{
    return a.texts == b.texts && a.photo == b.photo;
}
inline void PrintTo(const MemberValues& v, std::ostream* os)
{
    *os << v.texts.join(QLatin1Char('|')).toStdString() << " photo " << v.photo.size() << " bytes";
}
} // namespace memberrecords
