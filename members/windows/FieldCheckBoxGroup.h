#pragma once

#include <QStringList>
#include <QWidget>

#include <optional>

class QCheckBox;
class QGroupBox;

// The 29 member-field check boxes d1 to d29 of the display-field and print-field windows, in the group box
// 分组框5, with 全选 (d32) in the frame 外形框4 below. Box di stands for member field i and carries its name;
// 卡号 (d2) and 姓名 (d3) are always ticked and cannot be changed.
class FieldCheckBoxGroup : public QWidget
{
    Q_OBJECT
public:
    static constexpr int boxCount = 29;

    explicit FieldCheckBoxGroup(const QString& caption, QWidget* parent = nullptr);

    // Box di, i from 1 to 29; null otherwise.
    QCheckBox* box(int i) const;
    QCheckBox* selectAllBox() const { return m_selectAll; }

    // Ticks, for each name, the first box of that caption; a name without a box is passed over.
    void tickFields(const QStringList& fieldNames);
    // The captions of the ticked boxes, d1 first.
    QStringList tickedFieldNames() const;

private:
    void selectAll(bool ticked);

    QGroupBox* m_group; // 分组框5
    QList<QCheckBox*> m_boxes; // d1 to d29
    QCheckBox* m_selectAll; // d32
};

// The field names of 显示字段, in record order. Nothing when the table cannot be read or a record's field
// is no text (a damaged table; `error` says so).
std::optional<QStringList> readDisplayFieldTable(QString* error = nullptr);
