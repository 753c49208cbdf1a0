#pragma once

#include <QDialog>
#include <QString>

class QListWidget;
class QPushButton;
class QRadioButton;

// 操作员权限设置: the permission level of each operator. The administrator, the first in the list, keeps
// "全部操作". A level is stored only by 确认设置.
class OperatorRightsWindow : public QDialog
{
    Q_OBJECT
public:
    explicit OperatorRightsWindow(QWidget* parent = nullptr);

    // The opening: the list from dlmm, the administrator selected. False when dlmm is damaged (reported,
    // the program's end asked for).
    bool create();

    // Showing the stored level of the selected operator (the list's selection handler).
    void showSelectedLevel();
    // 确认设置
    void saveLevel();

    // The code 确认设置 will store.
    QString chosenPermissionCode() const { return m_chosenCode; }

private:
    void checkLevel(const QString& code);

    QListWidget* m_list; // 列表框1
    QRadioButton* m_browseOnly; // 单选框1
    QRadioButton* m_allButChanges; // 单选框2
    QRadioButton* m_all; // 单选框3
    QPushButton* m_save; // 超级按钮1
    QPushButton* m_exit; // 超级按钮2
    QString m_chosenCode;
};
