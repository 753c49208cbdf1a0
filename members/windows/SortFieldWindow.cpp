/*
 * Lists member fields read from the member table. Clicking or activating one sorts the table by
 * that field's name through sortMemberTable under a progress window, refreshes the host's member
 * list, and closes the dialog. Only one sort runs per window.
 */
#include "members/windows/SortFieldWindow.h"

#include "common/ui/MessageBox.h"
#include "common/ui/ProgressWindow.h"
#include "common/ui/WindowLoader.h"
#include "foundation/logic/DataStore.h"
#include "members/windows/MainWindow.h"

#include <QListWidget>
#include <QVBoxLayout>

SortFieldWindow::SortFieldWindow(MainWindowHost* host, QWidget* parent)
    : QDialog(parent)
    , m_host(host)
{
    setObjectName(QStringLiteral("SortFieldWindow"));
    setWindowTitle(QStringLiteral("排序字段选择"));
    m_fields = new QListWidget(this);
    m_fields->setObjectName(QStringLiteral("列表框3"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_fields);
    resize(180, 400);

    // Fields 1 to 29 of the member table as it is, without 工作单位, 邮政编码 and the two telephones
    // (indexes 13, 19, 20, 21, removed from the highest down so the lower ones stay in place).
    records::RecordTable members;
    // If the table fails to open, the list stays empty and nothing can be sorted.
    if (members.open(datastore::dataPath(datastore::memberTable))) {
        // Field positions 1 to 29 fill rows 0 to 28, so row r holds position r + 1. A table with
        // fewer fields gives fewer rows.
        for (int position = 1; position <= 29 && position <= members.fieldCount(); ++position)
            m_fields->addItem(members.fieldName(position));
        // Removing the highest row first keeps the lower rows in place. Taking row 13 first would
        // shift rows 19 to 21 down by one. With fewer rows, takeItem returns null and deleting
        // null does nothing.
        for (int index : { 21, 20, 19, 13 })
            delete m_fields->takeItem(index);
    }

    connect(m_fields, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { sortBy(m_fields->row(item)); });
    connect(
        m_fields, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) { sortBy(m_fields->row(item)); });
}

void SortFieldWindow::sortBy(int row)
{
    const QListWidgetItem* item = m_fields->item(row);
    // A click can be followed by an activation of the same item. m_sorted makes the second call do
    // nothing.
    if (!item || m_sorted)
        return;
    m_sorted = true;
    QString error;
    bool sorted = false;
    bool cancelled = false;
    {
        ui::ProgressWindow progress(QStringLiteral("正在按“%1”排序会员资料……").arg(item->text()), this);
        sorted = sortMemberTable(item->text(), &error, [&progress] { return progress.setProgress(0, 0); });
        cancelled = progress.wasCancelled();
        // The list is refreshed whether the sort succeeded, failed or was cancelled, while the
        // progress window is still open.
        if (m_host)
            m_host->refreshMemberList();
    }
    if (cancelled)
        ui::messageBox(QStringLiteral("排序已取消，会员资料未改变。"));
    else if (!sorted)
        ui::messageBox(QStringLiteral("排序失败，会员资料未改变。\n%1").arg(error), ui::messageflags::Error);
    // The window closes after any outcome, including failure.
    accept();
}

void openSortFieldWindow(MainWindow* mainWindow)
{
    SortFieldWindow window(mainWindow, mainWindow);
    ui::loadDialog(window);
}
