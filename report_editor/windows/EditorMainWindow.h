#pragma once

#include "report_editor/windows/EditorCommands.h"

#include <QMainWindow>
#include <QMap>
#include <QPointer>
#include <QStringList>

#include <functional>

class GridDataSource;
class GridTableProvider;
class GridWidget;
class PositionsPanel;
class QMenu;
class QToolBar;
class TemplateDocument;
struct GridDisplayOptions;

// The main window of 版式台 (caption "禾岫版式台"): the grid `表格1` showing the template being edited
// (the sheet of `数据源1`), or the record table given on the command line (table view), under the menu
// bar and the toolbar `工具条1`.
class EditorMainWindow : public QMainWindow
{
    Q_OBJECT
public:
    // `arguments` are the command-line arguments after the program name: the first, when it names an
    // existing file, is a record table shown in table view; further ones are ignored.
    explicit EditorMainWindow(const QStringList& arguments = {}, QWidget* parent = nullptr);
    ~EditorMainWindow() override;

    GridWidget* grid() const { return m_grid; }
    GridDataSource* dataSource() const { return m_source; }
    // The provider `数据库提供者1` of the table view (unbound when the grid shows the template).
    GridTableProvider* tableProvider() const { return m_tableProvider; }
    bool isTableView() const;
    TemplateDocument* document() const { return m_document; }
    QAction* action(EditorCommand command) const { return m_actions.value(command); }
    QToolBar* toolbar() const { return m_toolbar; }
    // The menu "&E.编辑", also popped up by the right mouse button on the grid.
    QMenu* editMenu() const { return m_editMenu; }

    // The data write positions window, while it is open (null closes the connection).
    void setPositionsPanel(PositionsPanel* panel);
    PositionsPanel* positionsPanel() const { return m_positions; }

    // Offers to save unsaved changes; true means the caller must stop (cancelled, or the save failed).
    bool askSaveChanges();
    void markTemplateModified();

    enum class SaveResult { Saved, Cancelled, Failed };
    // Saves to `path`, else to the template's own path, else to a path the user chooses.
    SaveResult saveTemplate(const QString& path = {});
    bool loadTemplate(const QString& path);
    void newTemplate();
    void openTemplate();
    void saveTemplateAs();
    void addTemplateData();
    void printSetup();
    void print();
    void printPreview();
    // "&X.退出": asks once, then closes the window.
    void exitEditor();
    void showTableProperties();
    void showAbout();

    // Runs the command of the toolbar entry `index` (separators counted) by its hint text.
    void dispatchToolbarButton(int index);

    // Runs `change`, a command that changes many cells at once. In table view those cells are records of
    // the shown table: the user is asked once (`description` says what will change, `recordCount` how many
    // records) and the change runs in one transaction of the table. False when the user declined or the
    // table could not take the change (the table then holds what it held before).
    // `appended` of the records are new ones at the table's end.
    bool runTableChange(
        const QString& description, int recordCount, const std::function<void()>& change, int appended = 0);
    // The question of runTableChange alone: true when the grid shows no table or the user goes on.
    bool askTableChange(const QString& description, int recordCount, int appended = 0);

    GridDisplayOptions gridOptions() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createActions();
    void createMenus();
    void createToolbar();
    void connectCommands();
    void openTableView(const QString& path);
    void runCommand(EditorCommand command);
    QMenu* addSubmenu(QMenu* parent, const QString& caption, const QList<EditorCommand>& commands);

    GridWidget* m_grid = nullptr;
    GridDataSource* m_source = nullptr;
    GridDataSource* m_scratchSource = nullptr;
    GridTableProvider* m_tableProvider = nullptr;
    TemplateDocument* m_document = nullptr;
    QToolBar* m_toolbar = nullptr;
    QMenu* m_editMenu = nullptr;
    QMap<EditorCommand, QAction*> m_actions;
    PositionsPanel* m_positions = nullptr;
    bool m_exitConfirmed = false;
    bool m_positionsOpened = false;
};
