/*
 * Lets the operator choose the list's columns. The inherited field boxes and 确定 are wired here to
 * a save that writes the ticked names, reads them back into the program state and rebuilds the
 * main window's list from them.
 */
#include "members/windows/DisplayFieldsWindow.h"

#include "common/records/RecordTable.h"
#include "common/ui/FieldCheckBoxGroup.h"
#include "common/ui/MessageBox.h"
#include "common/ui/WindowLoader.h"
#include "foundation/logic/DataStore.h"
#include "foundation/logic/ProgramState.h"
#include "members/windows/MainWindow.h"

#include <QPushButton>

DisplayFieldsWindow::DisplayFieldsWindow(MainWindow* mainWindow)
    : FieldChoiceWindow(QStringLiteral("DisplayFieldsWindow"), QStringLiteral("显示项目设置"),
        QStringLiteral("选择导出项目"), mainWindow)
    , m_mainWindow(mainWindow)
{
    connect(confirmButton(), &QPushButton::clicked, this, &DisplayFieldsWindow::saveDisplayFields);
}

void DisplayFieldsWindow::saveDisplayFields()
{
    QString error;
    if (!writeDisplayFieldTable(fieldBoxes()->tickedFieldNames(), &error)) {
        ui::messageBox(QStringLiteral("保存失败：%1").arg(error), ui::messageflags::Error);
        return;
    }
    // Reading the table back, rather than using the ticked names, keeps displayFieldNames equal to
    // what the table holds; a table that cannot be read now counts as damage and ends the program.
    const std::optional<QStringList> names = readDisplayFieldTable(&error);
    if (!names) {
        reportDamage(error);
        return;
    }
    programState().displayFieldNames = *names;
    if (m_mainWindow) {
        m_mainWindow->removeListColumns();
        m_mainWindow->buildListColumns();
        m_mainWindow->refreshMemberList();
    }
    ui::messageBox(QStringLiteral("保存成功！"), ui::messageflags::Information);
}

void openDisplayFieldsWindow(MainWindow* mainWindow)
{
    DisplayFieldsWindow window(mainWindow);
    ui::loadDialog(window);
}
