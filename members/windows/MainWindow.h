#pragma once

#include "common/records/RecordTable.h"
#include "foundation/logic/MainWindowHost.h"
#include "members/logic/MainWindowCommands.h"
#include "members/logic/MemberListCursor.h"
#include "members/logic/PrintTable.h"

#include <QMainWindow>

#include <functional>

class QAction;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolBar;
class QTreeWidget;

// The application's working window, opened by a successful login: the category tree with the keyword
// panel, the member list that shows the result table 查询库, the menus, the toolbar and the status bar.
// The windows it opens are handed it (the member windows) or its host interface MainWindowHost (the
// windows of lower subsystems); the operations below are what they call.
class MainWindow : public QMainWindow, public MainWindowHost, public MemberListCursor
{
    Q_OBJECT
public:
    // How the menu commands and toolbar buttons reach the windows of every subsystem: `wire` connects them
    // once the controls exist (the program's command wiring, since those windows lie above the member
    // windows), before the interface style is applied. An empty one leaves the commands disabled.
    using CommandWiring = std::function<void(MainWindow*)>;

    explicit MainWindow(const CommandWiring& wire, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The member list: the list's current row (0-based, -1 when none), its cell texts with columns in
    // the order of displayFieldNames, the column of 卡号, and moving the current row (the member card's
    // record navigation).
    int selectedMemberRow() const;
    void setSelectedMemberRow(int row);
    int memberListRowCount() const;
    QString memberListCellText(int row, int column) const;
    int cardNumberColumn() const;
    // The same as the cursor the member windows are handed.
    int currentRow() const override { return selectedMemberRow(); }
    void setCurrentRow(int row) override { setSelectedMemberRow(row); }
    int rowCount() const override { return memberListRowCount(); }
    QString cardNumberAt(int row) const override { return memberListCellText(row, cardNumberColumn()); }
    QString nameAt(int row) const override { return memberListCellText(row, cardNumberColumn() + 1); }
    void refresh() override { refreshMemberList(); }

    // Refills the list from 查询库 (also the scroll bar's handler).
    void fillMemberList();
    // Appends the columns of 显示字段; removeListColumns() deletes them first when rebuilding.
    void buildListColumns();
    void removeListColumns();
    // Re-runs the tree's current selection into 查询库 and refills the list.
    void refreshMemberList() override;
    // The host's other operations. The tree selection is empty for the root; for any other item it is the
    // parent's text and the item's text: a value under 性别 or under a category node names its field, and
    // a category name is named under 全部会员, which names no member field and so selects no member.
    TreeSelection selectedTreeCategory() const override;
    QString selectedCardNumber() const override;
    void rebuildCategoryTree() override;
    void applyInterfaceStyle() override;
    interfacestyle::StyleTargets styleTargets() const override;
    std::optional<QRect> memberListFreeArea() const override;

    // Shows a query result: 数据库 into 打印预备库 by `filter`, that into 查询库 with the display fields,
    // the labels "<caption>" and the count, the list refilled, listShowsQueryResult := 1. When a copy fails
    // the labels, the list and the flag stay as they were and `error` says why.
    bool showQueryResult(const records::RecordFilter& filter, const QString& caption, QString* error = nullptr);

    // The place of the category tree and of the keyword panel under it, which the combined query panel
    // covers: the tree's top left in this window, its width, and the height of the tree and the keyword
    // panel together. treeAreaChanged() tells when the tree moves or is resized.
    QRect treeArea() const;
    // Opens the tree's root 全部会员, so that its categories show.
    void expandTreeRoot();
    // The members the toolbar's 打印 prints: the query result while the list shows one, else those of the
    // tree's item (the root: all; a value: those with it; a category node or no item: none).
    listprinting::PrintSource printSource() const;
    // The keyword panel: its button 超级按钮1, and Return in its box 编辑框1, run `query` on the typed
    // keyword, then empty the box.
    void connectKeywordQuery(std::function<void(const QString& keyword)> query);

    // The toolbar button or menu item with this caption (as the menus and toolbar name them), or null.
    QAction* toolbarAction(const QString& caption) const;
    QAction* menuAction(const QString& caption) const;

    // The controls themselves, for the tests that click and read them; the other windows use the
    // operations above. The category tree 树型框1, the labels 标签0 (the filter) and 标签1 (the count), the
    // toolbar 工具条1, the member list 超级列表框1, the keyword panel's box 编辑框1 and button 超级按钮1.
    QTreeWidget* categoryTree() const;
    QLabel* filterLabel() const;
    QLabel* countLabel() const;
    QToolBar* mainToolBar() const;
    QTreeWidget* memberList() const;
    QLineEdit* keywordBox() const;
    QPushButton* keywordButton() const;

    // Gives a command its handler and enables its menu items and toolbar button, unless the operator's
    // permission withholds them. A command without a handler stays disabled. The category settings items
    // share one handler (connectWindow of CategoryListEditorWindow gives each its category).
    void connectCommand(mainwindow::Command command, std::function<void()> handler);
    // The same for the command a menu or toolbar caption names (添加 is 添加记录); other captions do nothing.
    void connectCommand(const QString& caption, std::function<void()> handler);
    // How a window of another part of the program is loaded, for the commands that load it after steps
    // of their own: CategoryListEditorWindow (the twelve category settings), DiaryWindow and
    // DiaryPasswordWindow (日记本), InitialiseWindow (初始化, after the question) and
    // BirthdayReminderWindow (the first activation).
    void connectWindow(const QString& windowName, std::function<void()> load);

    // How the stored interface style is put into effect (applyInterfaceStyle): the style lies in a lower
    // part of the program and styles the controls styleTargets() hands it.
    void connectInterfaceStyle(std::function<void()> apply);
    // The backup the exit procedure offers (the backup window's operation lies in a lower part too).
    void connectExitBackup(std::function<void(const QString& driveLetter)> backup);

    // presetCategoryName := category, then the category list editor as a dialog.
    void editCategoryList(const QString& category) override;
    // The diary: behind its password window when 记事本密码 of 基本设置 is "真".
    void openDiary();

signals:
    // A click on a row of the member list (the batch deletion takes the clicked member).
    void memberClicked();
    // The category tree moved or changed its size (see treeArea).
    void treeAreaChanged();

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Private;
    Private* d;
};
