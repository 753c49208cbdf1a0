#pragma once

#include <QDate>
#include <QDialog>

class QCalendarWidget;
class QLabel;
class QPlainTextEdit;
class QTabWidget;

// "万年历": a month calendar from 1881 to 2060 with the chosen date's lunar date and the names of the day
// under it, and a second tab with the text of 历法常识.txt.
class CalendarWindow : public QDialog
{
    Q_OBJECT
public:
    explicit CalendarWindow(QWidget* parent = nullptr);

    // The date the month calendar shows; every change fills both lines again.
    void setChosenDate(const QDate& date);
    QDate chosenDate() const;
    QString lunarDateLine() const; // 标签1
    QString dayNamesLine() const; // 标签2

private:
    void showDate(const QDate& date);
    void followPage(int year, int month);
    void loadCalendarText();

    QTabWidget* m_tabs; // 选择夹1
    QCalendarWidget* m_calendar; // 月历1
    QLabel* m_lunarLabel; // 标签1
    QLabel* m_dayNamesLabel; // 标签2
    QPlainTextEdit* m_text; // 编辑框1
};

// The caption of lunarCaptionOf(), showing its year-check message (once per call) in a message box.
QString lunarCaption(int year, int month, int day, int hour);
