#pragma once

#include <QStringList>
#include <QWidget>

class QAction;
class QCloseEvent;
class QListWidget;
class QPlainTextEdit;
class QToolBar;

// "日记本": the dates of the logged-in operator's diary on the left, newest record first, and the text of
// the chosen entry on the right, where it can be changed and saved with 修改. The list shows either the
// whole diary (white) or the result of a query (cyan, 时间排序 disabled).
class DiaryWindow : public QWidget
{
    Q_OBJECT
public:
    explicit DiaryWindow(QWidget* parent = nullptr);

    QString operatorName() const { return m_operator; }

    // The list refilled with the whole diary, last record first.
    void refillDiaryDates();
    // The text of the chosen date into the edit box.
    void showDiaryEntry();
    void showFirstDiaryEntry();
    // Back to the whole diary: white list, 时间排序 enabled, every date listed.
    void showWholeDiary();
    // The list shows `dates` as the result of a query.
    void showQueryResult(const QStringList& dates);
    bool showsQueryResult() const { return m_showsQueryResult; }

    // When the shown text was changed and not saved, asks whether to save it first; false when the
    // operator chose to stay (or the save failed).
    bool settleUnsavedText();

    QToolBar* toolBar() const { return m_toolBar; }
    QAction* toolButton(const QString& caption) const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void onToolButton(QAction* action);
    void onDateChosen(int row);
    void addEntries();
    void queryEntries();
    void modifyEntry();
    void deleteEntry();
    void sortByDate();
    void setListColour(bool queryView);
    bool saveShownText();
    // Shows a failed read or write; a damaged diary is named with its file, once.
    void reportFailure(const QString& error);

    QString m_operator;
    QToolBar* m_toolBar; // 工具条1
    QListWidget* m_dates; // 列表框1
    QPlainTextEdit* m_text; // 编辑框1
    QList<QAction*> m_buttons;
    QString m_shownDate; // the date whose text the edit box shows
    int m_shownRow = -1;
    bool m_showsQueryResult = false;
    QString m_reportedDamage; // the damage of the diary's files this window has told of
};
