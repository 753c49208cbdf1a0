#pragma once

#include <QList>
#include <QStringList>
#include <QWidget>

class QCheckBox;
class QGroupBox;

// A check box per field name, d1 to dN in the group box 分组框5 (ten to a column), with 全选 (d32) in the
// frame 外形框4 below. Box di carries the i-th name. The fixed boxes are always ticked and cannot be
// changed; 全选 leaves them alone.
class FieldCheckBoxGroup : public QWidget
{
    Q_OBJECT
public:
    FieldCheckBoxGroup(
        const QString& caption, const QStringList& fieldNames, const QList<int>& fixedBoxes, QWidget* parent = nullptr);

    int boxCount() const { return int(m_boxes.size()); }
    // Box di, i from 1 to boxCount(); null otherwise.
    QCheckBox* box(int i) const;
    QCheckBox* selectAllBox() const { return m_selectAll; }

    // Ticks, for each name, the first box of that caption; a name without a box is passed over.
    void tickFields(const QStringList& fieldNames);
    // The captions of the ticked boxes, d1 first.
    QStringList tickedFieldNames() const;

private:
    void selectAll(bool ticked);

    QGroupBox* m_group; // 分组框5
    QList<QCheckBox*> m_boxes; // d1 to dN
    QList<int> m_fixed;
    QCheckBox* m_selectAll; // d32
};
