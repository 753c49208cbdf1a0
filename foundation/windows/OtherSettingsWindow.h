#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// "其它设置": the diary password, the exit questions, the birthday reminder, the splash picture and the
// memo choice of the card print. 确 认 stores them; 退 出 closes without saving.
class OtherSettingsWindow : public QDialog
{
    Q_OBJECT
public:
    explicit OtherSettingsWindow(QWidget* parent = nullptr);

    // 确 认: false when a setting could not be stored (that has been reported; the window stays open).
    bool confirm();
    // "…": the picture chosen in the file dialog becomes the splash picture's path.
    void choosePicture();

private:
    void load();
    bool writeDiaryPassword();
    bool write(const QString& section, const QString& key, const QString& value);

    QCheckBox* m_diaryPassword; // 选择框3
    QCheckBox* m_exitQuestion; // 选择框1
    QCheckBox* m_backupQuestion; // 选择框2
    QCheckBox* m_memoChoice; // 选择框4
    QCheckBox* m_birthdayReminder; // 选择框6
    QLabel* m_daysLabel; // 标签2
    QLineEdit* m_days; // 编辑框1
    QLineEdit* m_picture; // 编辑框2
    QPushButton* m_browse; // 按钮1
    QPushButton* m_confirm; // 超级按钮1
    QPushButton* m_exit; // 超级按钮2
};
