#pragma once

#include <QDialog>

class FieldCheckBoxGroup;
class QPushButton;

// The windows that choose member fields (the list's columns, the fields a list print holds): the field
// boxes under `caption`, 确定 (按钮1) and 退出 (按钮2), which rejects. The boxes open with the fields of
// 显示字段 ticked; a damaged 显示字段 is reported and ends the program. What 确定 does is the window's own.
class FieldChoiceWindow : public QDialog
{
    Q_OBJECT
public:
    // d1 to d29 (box i stands for member field i) and d32 全选.
    FieldCheckBoxGroup* fieldBoxes() const { return m_fields; }
    QPushButton* confirmButton() const { return m_confirm; }
    QPushButton* exitButton() const { return m_exit; }

protected:
    FieldChoiceWindow(const QString& objectName, const QString& title, const QString& caption, QWidget* parent);

    // Tells that a data file is damaged and ends the program.
    static void reportDamage(const QString& error);

private:
    FieldCheckBoxGroup* m_fields;
    QPushButton* m_confirm; // 按钮1
    QPushButton* m_exit; // 按钮2
};
