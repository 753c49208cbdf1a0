/*
 * Builds the grid of member-field check boxes with the 全选 box below it, and reads the
 * display-field table whose names tickFields then marks. The boxes are kept in m_boxes in field
 * order, so box i sits at index i - 1, and every method goes through that list rather than through
 * the layout.
 */
#include "members/windows/FieldCheckBoxGroup.h"

#include "common/MemberRecord.h"
#include "common/records/RecordTable.h"
#include "foundation/logic/DataStore.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {
constexpr int boxesPerColumn = 10;
}

FieldCheckBoxGroup::FieldCheckBoxGroup(const QString& caption, QWidget* parent)
    : QWidget(parent)
{
    m_group = new QGroupBox(caption, this);
    m_group->setObjectName(QStringLiteral("分组框5"));
    auto* grid = new QGridLayout(m_group);
    for (int i = 1; i <= boxCount; ++i) {
        auto* box = new QCheckBox(member::fieldName(i), m_group);
        box->setObjectName(QStringLiteral("d%1").arg(i));
        // Ten boxes to a column, filled top to bottom: box 15 goes to row 4, column 1, and the 29
        // boxes make three columns, the last with nine.
        grid->addWidget(box, (i - 1) % boxesPerColumn, (i - 1) / boxesPerColumn);
        m_boxes << box;
    }
    for (int i : { 2, 3 }) {
        m_boxes[i - 1]->setChecked(true);
        m_boxes[i - 1]->setEnabled(false);
    }

    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("外形框4"));
    frame->setFrameShape(QFrame::StyledPanel);
    m_selectAll = new QCheckBox(QStringLiteral("全选"), frame);
    m_selectAll->setObjectName(QStringLiteral("d32"));
    auto* frameLayout = new QHBoxLayout(frame);
    frameLayout->addWidget(m_selectAll);
    frameLayout->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_group);
    layout->addWidget(frame);

    // Connected to clicked, not toggled, so setChecked calls made elsewhere do not run selectAll.
    connect(m_selectAll, &QCheckBox::clicked, this, &FieldCheckBoxGroup::selectAll);
}

QCheckBox* FieldCheckBoxGroup::box(int i) const
{
    return i >= 1 && i <= boxCount ? m_boxes[i - 1] : nullptr;
}

void FieldCheckBoxGroup::tickFields(const QStringList& fieldNames)
{
    for (const QString& name : fieldNames) {
        // Only ticks: a box that was already ticked and is absent from the names stays ticked.
        for (QCheckBox* box : m_boxes) {
            if (box->text() == name) {
                box->setChecked(true);
                break;
            }
        }
    }
}

QStringList FieldCheckBoxGroup::tickedFieldNames() const
{
    QStringList names;
    for (const QCheckBox* box : m_boxes)
        if (box->isChecked())
            names << box->text();
    return names;
}

void FieldCheckBoxGroup::selectAll(bool ticked)
{
    // Boxes 2 and 3 are skipped so that unticking 全选 leaves them ticked.
    for (int i = 1; i <= boxCount; ++i)
        if (i != 2 && i != 3)
            m_boxes[i - 1]->setChecked(ticked);
}

std::optional<QStringList> readDisplayFieldTable(QString* error)
{
    records::RecordTable table;
    if (!table.open(datastore::dataPath(datastore::displayFieldTable))) {
        if (error)
            *error = table.errorString();
        return std::nullopt;
    }
    QStringList names;
    // An empty table gives an empty list, not nothing; the first record whose field 1 is not text
    // discards the names gathered so far.
    for (table.firstRecord(); !table.isAfterLastRecord(); table.skipRecords(1)) {
        const records::Value v = table.readField(1);
        if (!v.isText()) {
            if (error)
                *error = QStringLiteral("表 %1 的字段“%2”不是文本。").arg(table.alias(), table.fieldName(1));
            return std::nullopt;
        }
        names << v.text();
    }
    return names;
}
