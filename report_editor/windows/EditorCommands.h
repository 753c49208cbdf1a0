#pragma once

#include <QList>
#include <QString>

// Every command of the editor's menus and toolbar, by id. The main window makes one QAction per id
// (objectName = the id's name below, text = the menu caption); the toolbar shows the same actions, with
// the command name as hint text.
enum class EditorCommand {
    // 文件
    NewTemplate,
    OpenTemplate,
    SaveTemplate,
    SaveTemplateAs,
    PrintSetup,
    Print,
    PrintPreview,
    Exit,
    // 编辑
    Cut,
    Copy,
    Paste,
    MergeCells,
    SplitCell,
    SetHeaderRows,
    SetHeaderColumns,
    InsertRow,
    InsertColumn,
    DeleteRow,
    DeleteColumn,
    SetRowHeight,
    SetColumnWidth,
    AddTemplateData,
    TableProperties,
    ConvertGbkToBig5,
    ConvertBig5ToGbk,
    ConvertGbkToSjis,
    ConvertSjisToGbk,
    Zoom50,
    Zoom100,
    Zoom200,
    ZoomFitWidth,
    ToggleWritePositions,
    // 单元格
    CellTypeText,
    CellTypePictureFileName,
    CellTypePictureData,
    TextColour,
    BackgroundColour,
    Font,
    Margin,
    InputNormal,
    InputByte,
    InputShortInteger,
    InputInteger,
    InputLongInteger,
    InputDecimal,
    InputDouble,
    InputLogical,
    InputDateTime,
    AlignTopLeft,
    AlignTopCentre,
    AlignTopRight,
    AlignMiddleLeft,
    AlignMiddleCentre,
    AlignMiddleRight,
    AlignBottomLeft,
    AlignBottomCentre,
    AlignBottomRight,
    PictureStretched,
    PictureCentred,
    PictureFitCentred,
    PictureTiled,
    PictureFitTiled,
    AddBorder,
    AddAllLines,
    AddHorizontalLines,
    AddVerticalLines,
    AddDiagonal,
    AddDoubleDiagonal,
    AddCross,
    ClearInnerLines,
    ClearDiagonals,
    ClearAllLines,
    SetReadOnly,
    ClearReadOnly,
    SetPasswordInput,
    ClearPasswordInput,
    ClearCells,
    WritePictureData,
    // 关于
    About,
};

struct EditorCommandInfo
{
    EditorCommand id;
    QString objectName; // the action's objectName
    QString caption; // the menu item's text
    QString hint; // the toolbar's hint text (the command name); empty when not on the toolbar
};

// Every command in menu order.
const QList<EditorCommandInfo>& editorCommands();
const EditorCommandInfo& editorCommandInfo(EditorCommand id);

// The toolbar's 28 entries by index (separators counted): a command, or nothing for a separator.
struct ToolbarEntry
{
    bool separator = true;
    EditorCommand command = EditorCommand::NewTemplate;
};
const QList<ToolbarEntry>& toolbarEntries();
