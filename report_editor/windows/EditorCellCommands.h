#pragma once

#include "report_editor/logic/CellCommands.h"

#include <QObject>

#include <functional>

class EditorMainWindow;
class GridWidget;

// The cell and table commands of the editor's menus "&E.编辑" and "&C.单元格" on a grid: each acts on the
// grid's selection (`selectionRange`: the cursor cell and the selected rows and columns), asks what it
// needs (colour, font, number, picture file) and marks the template modified when it changes the sheet.
// A cancelled question changes nothing and marks nothing.
class EditorCellCommands : public QObject
{
    Q_OBJECT
public:
    struct Hooks
    {
        // Marks the template modified (the editor leaves it unmarked in table view).
        std::function<void()> markTemplateModified;
        // Runs a change of many cells; in table view it asks once and runs the change in one transaction
        // of the table. Answers false when nothing ran. Empty: the change just runs.
        std::function<bool(const QString& description, int recordCount, const std::function<void()>& change)>
            runTableChange;
        // The question of runTableChange alone, for a change the table makes itself. Empty: it goes on.
        std::function<bool(const QString& description, int recordCount)> askTableChange;
    };

    EditorCellCommands(GridWidget* grid, Hooks hooks, QObject* parent = nullptr);

    GridWidget* grid() const { return m_grid; }

    // A command of the fixed values: alignment, input type, cell type, lines added or cleared, read-only,
    // password input, 清空 and 组合.
    void applyToSelection(cellcommands::RangeOperation operation, int value = 0);
    void chooseTextColour();
    void chooseBackgroundColour();
    void chooseFont();
    void askMargin();
    void askRowHeight();
    void askColumnWidth();
    void askHeaderRowCount();
    void askHeaderColumnCount();
    void insertRow();
    void insertColumn();
    void deleteRows();
    void deleteColumns();
    void splitCell();
    void cut();
    void copy();
    void paste();
    void writePictureData();
    void zoom(int percent);
    void fitColumns();
    void convertAllCells(cellcommands::Conversion direction);

private:
    void markModified();
    bool isTableView() const;
    bool runChange(const QString& description, int recordCount, const std::function<void()>& change);
    void convertTable(cellcommands::Conversion direction);
    void chooseColour(const QString& prompt, bool text);

    GridWidget* m_grid;
    Hooks m_hooks;
};

// Connects the cell and table commands and the data window to the actions of the editor's menus and
// toolbar and enables them.
void connectCellCommands(EditorMainWindow& editor);
