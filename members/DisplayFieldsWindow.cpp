/*
 * A dialog lets the operator tick which member fields the main list shows, and those choices are
 * stored in the display-field table. The constructor reads the table and ticks its names, and a
 * table that cannot be read ends the program. 确定 rewrites the table from the ticked boxes, reads
 * it back into the program state and rebuilds the main list's columns and rows; 退出 rejects.
 */
#include "members/DisplayFieldsWindow.h"

#include "common/records/RecordTable.h"
#include "common/ui/Application.h"
#include "common/ui/MessageBox.h"
#include "common/ui/WindowLoader.h"
#include "foundation/DataStore.h"
#include "foundation/ProgramState.h"
#include "members/FieldCheckBoxGroup.h"
#include "members/MainWindow.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Shows the damage message and ends the program with exit code 1; callers return right after it.
void reportDamage(const QString& error)
{
    ui::messageBox(QStringLiteral("数据文件已损坏，程序将结束。\n%1").arg(error), 16, QStringLiteral("错误"));
    ui::endProgram(1);
}

} // namespace

bool writeDisplayFieldTable(const QStringList& fieldNames, QString* error)
{
    records::RecordTable table;
    // Shared failure path: it copies the table's error text when asked, rolls back the transaction
    // and yields false, so every failing step can simply return fail().
    const auto fail = [&] {
        if (error)
            *error = table.errorString();
        table.rollbackTransaction();
        return false;
    };
    if (!table.open(datastore::dataPath(datastore::displayFieldTable)) || !table.beginTransaction())
        return fail();
    if (!table.removeAllRecords())
        return fail();
    for (const QString& name : fieldNames)
        if (!table.addRecord({ records::Value(name) }))
            return fail();
    // A successful commit returns true; a failed one falls through to fail(), which rolls back and
    // returns false.
    return table.commitTransaction() || fail();
}

DisplayFieldsWindow::DisplayFieldsWindow(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("DisplayFieldsWindow"));
    setWindowTitle(QStringLiteral("显示项目设置"));
    m_fields = new FieldCheckBoxGroup(QStringLiteral("选择导出项目"), this);
    m_confirm = new QPushButton(QStringLiteral("确定"), this);
    m_confirm->setObjectName(QStringLiteral("按钮1"));
    m_exit = new QPushButton(QStringLiteral("退出"), this);
    m_exit->setObjectName(QStringLiteral("按钮2"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_confirm);
    buttons->addWidget(m_exit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_fields);
    layout->addLayout(buttons);

    QString error;
    if (const std::optional<QStringList> shown = readDisplayFieldTable(&error))
        m_fields->tickFields(*shown);
    else
        reportDamage(error);

    connect(m_confirm, &QPushButton::clicked, this, &DisplayFieldsWindow::saveDisplayFields);
    connect(m_exit, &QPushButton::clicked, this, &QDialog::reject);
}

void DisplayFieldsWindow::saveDisplayFields()
{
    QString error;
    if (!writeDisplayFieldTable(m_fields->tickedFieldNames(), &error)) {
        ui::messageBox(QStringLiteral("保存失败：%1").arg(error), 16);
        return;
    }
    // The names put into the program state are the ones read back from the table, not the ticked
    // list, so the state matches what was stored.
    const std::optional<QStringList> names = readDisplayFieldTable(&error);
    if (!names) {
        reportDamage(error);
        return;
    }
    programState().displayFieldNames = *names;
    // Without a main window the names still reach the program state; only the column rebuild and
    // the list refresh are skipped.
    if (MainWindow* main = MainWindow::instance()) {
        main->removeListColumns();
        main->buildListColumns();
        main->refreshMemberList();
    }
    ui::messageBox(QStringLiteral("保存成功！"), 64);
}

void openDisplayFieldsWindow()
{
    DisplayFieldsWindow window(MainWindow::instance());
    ui::loadDialog(window);
}
