#pragma once

#include "app/CommandWiring.h"
#include "common/MemberRecord.h"
#include "common/records/RecordTable.h"
#include "common/ui/MessageBox.h"
#include "common/ui/UiTesting.h"
#include "common/ui/WindowLoader.h"
#include "foundation/logic/ProgramState.h"
#include "members/windows/MainWindow.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QList>
#include <QMap>
#include <QString>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

// Small member tables for the tests: each member is given by the fields that matter to the test, every
// other text field is empty, the photo holds no bytes.
using MemberFields = QMap<QString, QString>;

inline QList<records::Value> memberValues(const MemberFields& fields)
{
    QList<records::Value> values;
    const records::FieldDefinitions& defs = member::fieldDefinitions();
    for (const records::FieldDefinition& def : defs) {
        const QString text = fields.value(def.name);
        if (def.type == records::FieldType::Bytes)
            values << records::Value(text.toUtf8());
        else if (def.type == records::FieldType::Memo)
            values << records::Value::memo(text);
        else
            values << records::Value(text);
    }
    return values;
}

// Replaces the table at `path` by one holding `members` in this order.
inline void writeMemberTable(const QString& path, const QList<MemberFields>& members)
{
    QString error;
    ASSERT_TRUE(records::RecordTable::createTable(path, member::fieldDefinitions(), &error)) << error.toStdString();
    records::RecordTable table;
    ASSERT_TRUE(table.open(path)) << table.errorString().toStdString();
    ASSERT_TRUE(table.beginTransaction());
    for (const MemberFields& m : members)
        ASSERT_TRUE(table.addRecord(memberValues(m))) << table.errorString().toStdString();
    ASSERT_TRUE(table.commitTransaction()) << table.errorString().toStdString();
}

// The values of field `fieldName` of every record of the table at `path`, in table order.
inline QStringList columnOf(const QString& path, const QString& fieldName)
{
    records::RecordTable table;
    if (!table.open(path)) {
        ADD_FAILURE() << "cannot open " << path.toStdString() << ": " << table.errorString().toStdString();
        return {};
    }
    QStringList values;
    for (table.firstRecord(); !table.isAfterLastRecord(); table.skipRecords(1))
        values << table.readField(fieldName).text();
    return values;
}

// Windows over a small member table, opened by the administrator; the top-level windows a test leaves
// open are deleted after it.
class MemberWindowTest : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        programState().currentOperatorName = QStringLiteral("管理员");
    }

    void TearDown() override
    {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (!window->parentWidget())
                window->deleteLater();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        WindowTest::TearDown();
    }

    // The main window as the login opens it, after its first activation (全部会员 selected).
    MainWindow* openMainWindow()
    {
        auto* window = newMainWindow();
        ui::loadIndependent(window);
        window->activateWindow();
        QApplication::setActiveWindow(window);
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        QCoreApplication::processEvents();
        // The installed 查询库 is empty; show every member as a click on 全部会员 would.
        window->refreshMemberList();
        return window;
    }

    // Selects the tree item `text` under the item `parent` (the root when `parent` is empty) of the main
    // window's tree, as a click would.
    static void selectInTree(MainWindow* window, const QString& parent, const QString& text)
    {
        QTreeWidget* tree = window->categoryTree();
        for (QTreeWidgetItemIterator it(tree); *it; ++it) {
            const QTreeWidgetItem* up = (*it)->parent();
            if ((*it)->text(0) == text && (up ? up->text(0) : QString()) == parent) {
                tree->setCurrentItem(*it);
                return;
            }
        }
        ADD_FAILURE() << "no tree item " << text.toStdString() << " under " << parent.toStdString();
    }

    // The texts of the messages shown so far, in order.
    static QStringList shownTexts()
    {
        QStringList texts;
        for (const auto& m : ui::testing::shownMessages())
            texts << m.text;
        return texts;
    }
};
