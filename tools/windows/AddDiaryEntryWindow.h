#pragma once

#include <QDialog>

class DiaryWindow;
class QDateEdit;
class QPlainTextEdit;
class QPushButton;

// "添加日记": adds one entry for the chosen date and stays open for the next. Leaving it refills the
// diary window with the whole diary.
class AddDiaryEntryWindow : public QDialog
{
    Q_OBJECT
public:
    explicit AddDiaryEntryWindow(DiaryWindow* diary);

    void done(int result) override;

private:
    void addEntry();

    DiaryWindow* m_diary;
    QDateEdit* m_date; // 日期框1
    QPushButton* m_add; // 超级按钮1
    QPushButton* m_exit; // 超级按钮2
    QPlainTextEdit* m_text; // 编辑框1
};
