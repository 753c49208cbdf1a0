#pragma once

#include "report_editor/logic/WritePositions.h"
#include "report_editor/windows/PositionsPanel.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class GridDataSource;
class GridTableProvider;
class GridWidget;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class EditorMainWindow;

// "数据写入位置设置": the cells of the template in hand bound to member fields, one row per binding
// (`行`, `列`, `字段名称`). The grid edits the editor's scratch table; the bindings in 报表写入 change only
// when the rows are saved. A tool window of the editor's main window, docked at its lower right.
class WritePositionsWindow : public QWidget, public PositionsPanel
{
    Q_OBJECT
public:
    // `templateFileName` answers the file name of the template in hand (empty for one never saved).
    explicit WritePositionsWindow(std::function<QString()> templateFileName, QWidget* owner = nullptr);
    ~WritePositionsWindow() override;

    // The rows were changed (added, deleted, cleared, typed into or a field chosen) since they were
    // loaded or saved.
    bool positionsModified() const override { return m_modified; }
    // Validates the rows and replaces the template's bindings by them; a row that fails shows its message
    // and leaves the mark set.
    void savePositions() override;
    // Shows the template's bindings, read anew from 报表写入.
    void loadWritePositions() override;
    // Places the window at the lower right of its owner.
    void dockWritePositionsWindow() override;

    // Shown, not minimized and on the screen.
    bool isInFront() const;
    // Shows a minimized or hidden window again, above the main window.
    void bringUp();

    // The grid of the main window this window lies over: it keeps the cursor's cell clear of it.
    void setCoveredGrid(GridWidget* grid);

    QList<writepositions::WritePosition> rows() const;
    GridWidget* grid() const { return m_grid; }
    QListWidget* fieldList() const { return m_fieldList; }

signals:
    void positionsModifiedChanged(bool modified);
    // The window was closed (and is about to go).
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setModified(bool on);
    void updateCoveredArea();
    void addRow();
    void deleteRow();
    void clearRows();
    void showFieldList();
    void chooseField(QListWidgetItem* item);

    std::function<QString()> m_templateFileName;
    QPointer<GridWidget> m_coveredGrid;
    GridWidget* m_grid = nullptr;
    GridDataSource* m_source = nullptr;
    GridTableProvider* m_provider = nullptr;
    QListWidget* m_fieldList = nullptr;
    QPushButton* m_addButton = nullptr;
    QPushButton* m_deleteButton = nullptr;
    QPushButton* m_clearButton = nullptr;
    QPushButton* m_saveButton = nullptr;
    bool m_modified = false;
    bool m_fieldsListed = false;
    bool m_frameDocked = false;
};

// "&O.打开(关闭)数据窗口": closes the data window of `editor` by its closing rule when it is open and in
// sight, brings it up when it is open but minimized or hidden, else opens it for the editor's template.
void toggleWritePositionsWindow(EditorMainWindow& editor);
