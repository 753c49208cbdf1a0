#pragma once

#include <QFrame>

class MainWindow;
class QFontMetrics;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QPushButton;
class QToolButton;

// "查询条件": up to four conditions field = value and one date range over 登记时间 or 出生年月日, joined by
// AND or OR, run against the member table into the main window's list. A framed panel inside the main
// window in the place of the category tree, below the toolbar, fixed in size, with a caption strip and a
// close button; a row's field box opens once the row above has a value. Closing it gives the list back
// to the tree's selection.
class CombinedQueryPanel : public QFrame
{
    Q_OBJECT
public:
    static constexpr int rowCount = 4;

    explicit CombinedQueryPanel(MainWindow* mainWindow = nullptr);

    // How wide the panel is in a window of the font `metrics` measure, where the tree is narrower: the main
    // window gives its tree at least this width, so that the panel in the tree's place leaves the list free.
    static int leastWidth(const QFontMetrics& metrics);

    // 查 询: checks that every chosen row has a value and a chosen date field both bounds, then shows the
    // members the conditions take. False when the conditions were incomplete (the message was shown) or
    // the query could not be shown.
    bool runCombinedQuery();
    // 清除条件
    void clearConditions();

    QComboBox* fieldBox(int row) const; // z1, z3, z5, z7 (row 0 to 3)
    QComboBox* valueList(int row) const; // z2, z4, z6, z8
    QLineEdit* valueBox(int row) const; // 编辑框1 to 编辑框4
    QToolButton* closeButton() const { return m_close; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    struct Row
    {
        QComboBox* field;
        QComboBox* values;
        QLineEdit* value;
    };
    void chooseField(int row, int index);
    void setRowEnabled(int row, bool fieldEnabled);
    void chooseDateField();
    void placeOverTree();

    MainWindow* m_mainWindow;
    Row m_rows[rowCount];
    QComboBox* m_dateField; // z16
    QLineEdit* m_from; // s1
    QLineEdit* m_to; // s2
    QToolButton* m_fromPicker; // 日期框1
    QToolButton* m_toPicker; // 日期框2
    QRadioButton* m_and; // 单选框1
    QRadioButton* m_or; // 单选框2
    QPushButton* m_query; // 按钮1
    QPushButton* m_clear; // 按钮2
    QWidget* m_caption; // the caption strip
    QToolButton* m_close; // closes the panel
};

// The menu item 组合查询 and the toolbar's 查询: the panel, independent and owned by the main window (an
// open one is raised).
void openCombinedQueryPanel(MainWindow* mainWindow);
