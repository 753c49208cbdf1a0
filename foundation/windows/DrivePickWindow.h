#pragma once

#include <QDialog>
#include <QString>

class QComboBox;
class QPushButton;

// The shape 数据备份 and 数据恢复 share: a box of the machine's drives in a group, under it a start and an exit
// button. The window built on it connects the start button to its own work.
class DrivePickWindow : public QDialog
{
    Q_OBJECT
public:
    // The letter of the drive box's drive, empty when it has none.
    QString selectedDrive() const;
    void selectDrive(const QString& letter);

protected:
    DrivePickWindow(const QString& objectName, const QString& title, const QString& groupCaption,
        const QString& startCaption, QWidget* parent);

    QPushButton* startButton() const { return m_start; }

private:
    QComboBox* m_drives; // 驱动器框1
    QPushButton* m_start; // 超级按钮1
    QPushButton* m_exit; // 超级按钮2
};
