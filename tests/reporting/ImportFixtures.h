#pragma once

#include "common/MemberRecord.h"
#include "common/records/RecordTable.h"
#include "common/text/TextRoutines.h"
#include "foundation/logic/DataStore.h"
#include "foundation/logic/MainWindowHost.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

// What the import and merge tests share: a main window that only counts refreshes, members written
// straight into a member table, and the workbooks of the test data folder.
namespace importfixtures {

class CountingHost : public MainWindowHost
{
public:
    TreeSelection selectedTreeCategory() const override { return {}; }
    QString selectedCardNumber() const override { return {}; }
    void refreshMemberList() override { ++refreshes; }
    void rebuildCategoryTree() override { }
    void applyInterfaceStyle() override { }
    void editCategoryList(const QString&) override { }
    int refreshes = 0;
};

// A workbook of tests/reporting/data. A relative source path (as a compiler cache writes it) is relative to
// the build folder, the parent of the test programs' folder.
inline QString workbook(const QString& name)
{
    QString source = QStringLiteral(__FILE__);
    if (QFileInfo(source).isRelative())
        source = QCoreApplication::applicationDirPath() + QStringLiteral("/../") + source;
    return QDir::cleanPath(QFileInfo(source).dir().filePath(QStringLiteral("data/") + name));
}

// Appends members with these card numbers to the member table at `tablePath` (the data directory's by
// default); each member's name is "名" + card number, its other text fields say card and position (as much
// of it as the field holds; fields of other types stay empty).
inline void addMembers(const QStringList& cardNumbers, const QString& tablePath = {})
{
    records::RecordTable table;
    ASSERT_TRUE(table.open(tablePath.isEmpty() ? datastore::dataPath(datastore::memberTable) : tablePath))
        << table.errorString().toStdString();
    ASSERT_TRUE(table.beginTransaction());
    // fields() answers a copy: it is kept here, not referred to inside a temporary.
    const records::FieldDefinitions fields = table.fields();
    for (const QString& card : cardNumbers) {
        QList<records::Value> values;
        for (int position = 1; position < member::fieldCount; ++position) {
            const records::FieldDefinition& field = fields[position - 1];
            const QString text = card + QLatin1Char('-') + QString::number(position);
            if (field.type == records::FieldType::Text || field.type == records::FieldType::Memo)
                values << records::Value(field.size > 0 ? text::leftText(text, field.size) : text);
            else
                values << records::Value();
        }
        values[member::cardNumberPosition - 1] = records::Value(card);
        values[member::namePosition - 1] = records::Value(QStringLiteral("名") + card);
        values << records::Value(QByteArray("photo-") + card.toUtf8());
        ASSERT_TRUE(table.addRecord(values)) << table.errorString().toStdString();
    }
    ASSERT_TRUE(table.commitTransaction()) << table.errorString().toStdString();
}

// Field `position` of every record of a member table, in table order.
inline QStringList storedField(int position, const QString& tablePath = {})
{
    records::RecordTable table;
    if (!table.open(tablePath.isEmpty() ? datastore::dataPath(datastore::memberTable) : tablePath))
        return { QStringLiteral("<cannot open>") };
    QStringList texts;
    for (bool more = table.firstRecord(); more && !table.isAfterLastRecord(); more = table.skipRecords(1))
        texts << table.readField(position).text();
    return texts;
}

inline QStringList storedCardNumbers(const QString& tablePath = {})
{
    return storedField(member::cardNumberPosition, tablePath);
}

} // namespace importfixtures
