/*
 * Builds a check box for each field name in a group box, above a frame that holds a select-all
 * box. Boxes are numbered from 1, both in their object names and in the box() lookup. The fixed
 * indices are ticked and disabled at construction, and selectAll skips them, so they stay ticked.
 * Callers tick and read fields by the boxes' captions.
 */
#include "common/ui/FieldCheckBoxGroup.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {
constexpr int boxesPerColumn = 10;
}

FieldCheckBoxGroup::FieldCheckBoxGroup(
    const QString& caption, const QStringList& fieldNames, const QList<int>& fixedBoxes, QWidget* parent)
    : QWidget(parent)
    , m_fixed(fixedBoxes)
{
    m_group = new QGroupBox(caption, this);
    m_group->setObjectName(QStringLiteral("分组框5"));
    auto* grid = new QGridLayout(m_group);
    for (int i = 1; i <= fieldNames.size(); ++i) {
        auto* box = new QCheckBox(fieldNames[i - 1], m_group);
        box->setObjectName(QStringLiteral("d%1").arg(i));
        // Boxes fill each column downwards: with ten to a column, the 12th name (i = 12) goes to
        // row 1, column 1.
        grid->addWidget(box, (i - 1) % boxesPerColumn, (i - 1) / boxesPerColumn);
        m_boxes << box;
    }
    // Indices outside 1..boxCount() are passed over because box() returns null for them, but they
    // stay in m_fixed.
    for (int i : m_fixed) {
        if (QCheckBox* fixed = box(i)) {
            fixed->setChecked(true);
            fixed->setEnabled(false);
        }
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

    // Connected to clicked, not toggled, so only a user's click sets every box; the select-all box
    // itself is never updated when single boxes change.
    connect(m_selectAll, &QCheckBox::clicked, this, &FieldCheckBoxGroup::selectAll);
}

QCheckBox* FieldCheckBoxGroup::box(int i) const
{
    return i >= 1 && i <= boxCount() ? m_boxes[i - 1] : nullptr;
}

void FieldCheckBoxGroup::tickFields(const QStringList& fieldNames)
{
    for (const QString& name : fieldNames) {
        for (QCheckBox* box : m_boxes) {
            // Captions must match exactly; with duplicate captions only the first box is ticked,
            // and a disabled fixed box is ticked anyway.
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
    // Fixed boxes are skipped by index, so unticking everything leaves them ticked.
    for (int i = 1; i <= boxCount(); ++i)
        if (!m_fixed.contains(i))
            m_boxes[i - 1]->setChecked(ticked);
}
