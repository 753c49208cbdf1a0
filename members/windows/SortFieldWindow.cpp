#include "members/windows/SortFieldWindow.h"

#include "common/DateTime.h"
#include "common/ui/BusyCursor.h"
#include "common/ui/MessageBox.h"
#include "common/ui/WindowLoader.h"
#include "foundation/logic/DataStore.h"
#include "members/windows/MainWindow.h"

#include <QListWidget>
#include <QVBoxLayout>

#include <limits>

namespace {

const QString sortedTable = QStringLiteral("排序库");

bool isDateField(const QString& fieldName)
{
    return fieldName == QStringLiteral("登记时间") || fieldName == QStringLiteral("出生年月日");
}

} // namespace

records::SortKey dateSortKey(const QString& fieldName, double now)
{
    return [fieldName, now](const records::RecordTable& table) {
        const std::optional<double> date = datetime::toDateTime(table.readField(fieldName).text());
        return records::Value::number(date ? now - *date : std::numeric_limits<double>::infinity());
    };
}

bool sortMemberTable(const QString& fieldName, QString* error)
{
    const auto fail = [error](const QString& e) {
        if (error)
            *error = e;
        return false;
    };
    records::RecordTable members;
    const QString memberPath = datastore::dataPath(datastore::memberTable);
    const QString sortedPath = datastore::dataPath(sortedTable);
    if (!members.open(memberPath))
        return fail(members.errorString());
    if (!members.hasField(fieldName))
        return fail(QStringLiteral("没有字段“%1”").arg(fieldName));
    const bool sorted = isDateField(fieldName)
        ? members.sortTableByKey(sortedPath, dateSortKey(fieldName, datetime::currentDateTime()), false)
        : members.sortTableByField(sortedPath, fieldName);
    if (!sorted)
        return fail(members.errorString());
    members.close();
    records::RecordTable copy;
    if (!copy.open(sortedPath))
        return fail(copy.errorString());
    // The copy over the member table is one write: the old table stays whole until it has succeeded.
    if (!copy.copyRecordsTo(memberPath))
        return fail(copy.errorString());
    return true;
}

SortFieldWindow::SortFieldWindow(QWidget* parent)
    : QDialog(parent)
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
    if (members.open(datastore::dataPath(datastore::memberTable))) {
        for (int position = 1; position <= 29 && position <= members.fieldCount(); ++position)
            m_fields->addItem(members.fieldName(position));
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
    if (!item || m_sorted)
        return;
    m_sorted = true;
    ui::BusyCursor busy;
    QString error;
    const bool sorted = sortMemberTable(item->text(), &error);
    refreshMemberList();
    busy.restore();
    if (!sorted)
        ui::messageBox(QStringLiteral("排序失败，会员资料未改变。\n%1").arg(error), ui::messageflags::Error);
    accept();
}

void openSortFieldWindow()
{
    SortFieldWindow window(MainWindow::instance());
    ui::loadDialog(window);
}
