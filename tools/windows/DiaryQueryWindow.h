#pragma once

#include <QDialog>

class DiaryWindow;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;

// "查询记事": finds diary entries by a date range or by a word in their text and shows their dates in
// the diary window.
class DiaryQueryWindow : public QDialog
{
    Q_OBJECT
public:
    explicit DiaryQueryWindow(DiaryWindow* diary);

private:
    void onModeChosen(int row);
    void runQuery();

    DiaryWindow* m_diary;
    QListWidget* m_mode; // 列表框1
    QPushButton* m_query; // 按钮1
    QStackedWidget* m_groups; // 分组框1 and 分组框2, one over the other
    QGroupBox* m_dateGroup; // 分组框1
    QDateEdit* m_from; // 日期框1
    QDateEdit* m_to; // 日期框2
    QGroupBox* m_keywordGroup; // 分组框2
    QLineEdit* m_keyword; // 编辑框1
};
