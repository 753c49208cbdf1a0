#pragma once

#include "common/records/RecordTable.h"

#include <QDialog>
#include <QVector>

#include <optional>

class BarChartView;
class GridDataSource;
class GridWidget;
class PieChartView;
class QAction;
class QFrame;
class QGroupBox;
class QListWidget;
class QRadioButton;
class QScrollBar;
class QTabWidget;
class QToolBar;
class StatisticsChartView;
namespace ui {
class BusyCursor;
}

// 统计图表: counts the members the main window's category tree selects (the snapshot lsk, taken when the
// window opens) by sex, age group or one of the twelve category lists, and draws the counts as a bar or a
// pie chart, which can be saved as a bitmap file and printed. An operator who may only browse can do
// neither.
class MainWindowHost;

class StatisticsWindow : public QDialog
{
    Q_OBJECT
public:
    // The toolbar's entries by index, separators included.
    enum ToolbarEntry {
        BarChartEntry = 1, // 柱型图
        PieChartEntry = 2, // 饼型图
        SaveEntry = 4, // 保存
        PrintEntry = 5, // 打印
        ExitEntry = 7, // 退出
    };
    // The bar chart's width at design; the frame shows up to 550 pixels of it.
    static constexpr int designBarChartWidth = 540;
    static constexpr int visibleBarChartWidth = 550;
    static constexpr int widthStep = 50;

    // Takes the snapshot of the selection in the tree of `host` and draws the bar chart by sex.
    explicit StatisticsWindow(const MainWindowHost* host, QWidget* parent = nullptr);
    ~StatisticsWindow() override;

    QAction* toolbarEntry(int index) const { return m_entries.value(index); }
    BarChartView* barChart() const { return m_barChart; }
    // The bar chart's width as widened and narrowed, from 540 at design; on screen it is wider by the
    // room the window gives its frame beyond 550 pixels.
    int barChartWidth() const { return m_barWidth; }
    PieChartView* pieChart() const { return m_pieChart; }
    QScrollBar* scrollBar() const { return m_scrollBar; }
    QListWidget* kindList() const { return m_kinds; }
    QListWidget* categoryList() const { return m_categories; }
    QTabWidget* tabs() const { return m_tabs; }
    bool pieChartShown() const { return m_pieChartShown; }

    // Fills the categories of the kind selected in the kind list and redraws the chart kind last shown.
    void selectKind(int kind);
    void buildBarChart();
    void buildPieChart();
    // Toolbar commands.
    void showBarChart();
    void showPieChart();
    void saveChart();
    void printChart();
    // A left and a right press on the bar chart.
    void widenBarChart();
    void narrowBarChart();
    void setThreeD(bool on);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The categories of the selected kind (the items of 列表框0), in order.
    QStringList shownCategories() const;
    void toolbarClicked(QAction* action);
    // Rebuilds lsk from the tree's selection.
    void takeSnapshot();
    // lsk, opened by the first chart and kept open until the window goes; nothing when it cannot be read
    // (reported, once `busy` is restored).
    records::RecordTable* snapshot(ui::BusyCursor& busy);
    // What every toolbar click does first: 基本设置 opened, an empty record added when it holds none.
    bool prepareToolbarClick();
    void applyPermissionCode();
    // The agency name's title part; nothing when 基本设置 is damaged (reported, the program ends).
    std::optional<QString> chartTitlePrefix();
    // The chart of the selected tab, when it shows one; else "没有统计数据！".
    StatisticsChartView* selectedChart();
    void updateScrollBarVisibility();
    void placeBarChart();
    void reportDamage(const QString& text);

    QToolBar* m_toolbar; // 工具条1
    QList<QAction*> m_entries;
    QTabWidget* m_tabs; // 选择夹2
    QFrame* m_barFrame; // 外形框2
    BarChartView* m_barChart; // 柱状图控件1
    PieChartView* m_pieChart; // 饼形图控件1
    QScrollBar* m_scrollBar; // 横向滚动条1
    const MainWindowHost* m_host;
    QListWidget* m_kinds; // 列表框1
    QListWidget* m_categories; // 列表框0
    QGroupBox* m_look; // 分组框1
    QRadioButton* m_threeD; // 单选框1
    QRadioButton* m_flat; // 单选框2
    GridDataSource* m_printSource; // 打印数据源
    GridWidget* m_printGrid; // 打印表格
    records::RecordTable m_snapshot; // lsk
    bool m_pieChartShown = false;
    int m_barWidth = designBarChartWidth;
    bool m_activated = false;
};
