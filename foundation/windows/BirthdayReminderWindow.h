#pragma once

#include <QWidget>

class GridDataSource;
class MainWindowHost;
class GridTableProvider;
class GridWidget;

// "会员生日提醒": the members whose birthday is near, as the main window's first activation copied them
// into the table 生日提醒. The table stays open while the window is open. It shows inside its owner, clear
// of the scroll bars of the member list of `host`.
class BirthdayReminderWindow : public QWidget
{
    Q_OBJECT
public:
    explicit BirthdayReminderWindow(const MainWindowHost* host, QWidget* parent = nullptr);

    GridWidget* grid() const { return m_grid; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fitColumns();
    // At the lower right inside the owner, clear of the list's scroll bars, smaller where the owner is.
    void placeInOwner();
    void placeSoon();

    const MainWindowHost* m_host;
    GridWidget* m_grid; // 表格1
    GridDataSource* m_source; // 数据源1
    GridTableProvider* m_provider; // 数据库提供者1
    bool m_placeQueued = false;
    bool m_watching = false;
};
