#pragma once

#include <QDialog>

class GridDataSource;
class GridTableProvider;
class GridWidget;
class QLineEdit;
class QPushButton;

// "邮政编码、区号查询": the records of qh that hold a keyword, shown in a grid over the result table qhcx.
class AreaCodeLookupWindow : public QDialog
{
    Q_OBJECT
public:
    explicit AreaCodeLookupWindow(QWidget* parent = nullptr);

    GridWidget* grid() const { return m_grid; }
    GridDataSource* dataSource() const { return m_source; }

private:
    void search();
    void leave();

    GridWidget* m_grid; // 表格1
    GridDataSource* m_source; // 数据源1
    GridTableProvider* m_provider; // 数据库提供者1
    QLineEdit* m_keyword; // 编辑框1
    QPushButton* m_search; // 按钮1
    QPushButton* m_exit; // 按钮2
};
