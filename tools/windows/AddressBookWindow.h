#pragma once

#include <QWidget>

class GridDataSource;
class GridTableProvider;
class GridWidget;
class QLineEdit;
class QProgressBar;
class QPushButton;

// "通讯录窗口": the logged-in operator's address book in a grid bound to its table, where contacts are
// typed, added and deleted directly; with a search over all fields, sorting by name, printing through the
// preview and export to a spreadsheet file. 退出 renews the copy in 通讯录备份.
class AddressBookWindow : public QWidget
{
    Q_OBJECT
public:
    explicit AddressBookWindow(QWidget* parent = nullptr);

    GridWidget* grid() const { return m_grid; }
    GridDataSource* dataSource() const { return m_source; }
    QString operatorName() const { return m_operator; }

private:
    void findContact();
    void addContact();
    void deleteContact();
    void exportBook();
    // The print preview of the book with its field names as a heading row and lines around every cell.
    void printBook();
    void sortBook();
    void leave();
    void bindBook();

    QString m_operator;
    QString m_bookPath;
    QLineEdit* m_keyword; // 编辑框1
    QPushButton* m_find; // 按钮1
    QPushButton* m_add; // 按钮7
    QPushButton* m_delete; // 按钮2
    QPushButton* m_print; // 按钮4
    QPushButton* m_export; // 按钮5
    QPushButton* m_sort; // 按钮6
    QPushButton* m_exit; // 按钮3
    GridWidget* m_grid; // 表格1
    GridDataSource* m_source; // 数据源1
    GridTableProvider* m_provider; // 数据库提供者1
    QProgressBar* m_progress; // 进度条1
};
