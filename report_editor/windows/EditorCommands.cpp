/*
 * Holds the fixed table of editor commands and the toolbar layout, and the lookups over them.
 * makeCommands lists every command once, in menu order, with its action objectName, menu caption
 * and, for toolbar commands only, a hint. editorCommands builds that list on first use and keeps
 * it for the program's life. editorCommandInfo finds an entry through an index from enum value to
 * list position. toolbarEntries gives the toolbar's separators and buttons by position, the same
 * positions EditorMainWindow::dispatchToolbarButton uses to find a button.
 */
#include "report_editor/windows/EditorCommands.h"

#include <QHash>

namespace {

using C = EditorCommand;

// Builds the table once; its order is the order createActions makes the actions in. An entry with
// an empty hint gets no tooltip and no icon there.
QList<EditorCommandInfo> makeCommands()
{
    // Reads each literal as UTF-8 bytes so the Chinese captions and hints come out as the intended
    // characters.
    const auto s = [](const char* utf8) { return QString::fromUtf8(utf8); };
    // The non-empty hints are all distinct. dispatchToolbarButton finds a command by comparing the
    // button's tooltip with these hints, so two equal hints would send both buttons to the first
    // match. The 21 commands with a hint are exactly the 21 buttons of toolbarEntries.
    return {
        { C::NewTemplate, s("newTemplate"), s("&N.新建"), s("新建") },
        { C::OpenTemplate, s("openTemplate"), s("&O.打开"), s("打开") },
        { C::SaveTemplate, s("saveTemplate"), s("&S.保存"), s("保存") },
        { C::SaveTemplateAs, s("saveTemplateAs"), s("&A.另存为"), {} },
        { C::PrintSetup, s("printSetup"), s("&U.打印设置"), {} },
        { C::Print, s("print"), s("&P.打印"), {} },
        { C::PrintPreview, s("printPreview"), s("&V.打印预览"), {} },
        { C::Exit, s("exit"), s("&X.退出"), {} },
        { C::Cut, s("cut"), s("&T.剪切"), s("剪切") },
        { C::Copy, s("copy"), s("&C.复制"), s("复制") },
        { C::Paste, s("paste"), s("&V.粘贴"), s("粘贴") },
        { C::MergeCells, s("mergeCells"), s("&M.组合"), {} },
        { C::SplitCell, s("splitCell"), s("&L.分解"), {} },
        { C::SetHeaderRows, s("setHeaderRows"), s("&E.置表头行数"), {} },
        { C::SetHeaderColumns, s("setHeaderColumns"), s("&B.置表头列数"), {} },
        { C::InsertRow, s("insertRow"), s("&I.插入行"), s("插入行") },
        { C::InsertColumn, s("insertColumn"), s("&L.插入列"), {} },
        { C::DeleteRow, s("deleteRow"), s("&R.删除行"), s("删除行") },
        { C::DeleteColumn, s("deleteColumn"), s("&O.删除列"), {} },
        { C::SetRowHeight, s("setRowHeight"), s("&H.置行高"), {} },
        { C::SetColumnWidth, s("setColumnWidth"), s("&W.置列宽"), {} },
        { C::AddTemplateData, s("addTemplateData"), s("&A.添加数据"), {} },
        { C::TableProperties, s("tableProperties"), s("&G.表格属性"), {} },
        { C::ConvertGbkToBig5, s("convertGbkToBig5"), s("&1.GBK简体中文->BIG5繁体中文"), {} },
        { C::ConvertBig5ToGbk, s("convertBig5ToGbk"), s("&2.BIG5繁体中文->GBK简体中文"), {} },
        { C::ConvertGbkToSjis, s("convertGbkToSjis"), s("&3.GBK简体中文->SJIS日文"), {} },
        { C::ConvertSjisToGbk, s("convertSjisToGbk"), s("&4.SJIS日文->GBK简体中文"), {} },
        { C::Zoom50, s("zoom50"), s("&1. 50%"), {} },
        { C::Zoom100, s("zoom100"), s("&2. 100%"), {} },
        { C::Zoom200, s("zoom200"), s("&3. 200%"), {} },
        { C::ZoomFitWidth, s("zoomFitWidth"), s("&4. 等宽"), {} },
        { C::ToggleWritePositions, s("toggleWritePositions"), s("&O.打开(关闭)数据窗口"), s("打开、关闭数据窗口") },
        { C::CellTypeText, s("cellTypeText"), s("&T.文本型"), {} },
        { C::CellTypePictureFileName, s("cellTypePictureFileName"), s("&F.图片文件名型"), {} },
        { C::CellTypePictureData, s("cellTypePictureData"), s("&P.图片数据型"), {} },
        { C::TextColour, s("textColour"), s("&F.文本颜色"), s("文本颜色") },
        { C::BackgroundColour, s("backgroundColour"), s("&B.背景颜色"), s("背景颜色") },
        { C::Font, s("font"), s("&N.字体"), s("字体") },
        { C::Margin, s("margin"), s("&R.边距"), {} },
        { C::InputNormal, s("inputNormal"), s("&1.通常型"), {} },
        { C::InputByte, s("inputByte"), s("&2.字节型"), {} },
        { C::InputShortInteger, s("inputShortInteger"), s("&3.短整数型"), {} },
        { C::InputInteger, s("inputInteger"), s("&4.整数型"), {} },
        { C::InputLongInteger, s("inputLongInteger"), s("&5.长整数型"), {} },
        { C::InputDecimal, s("inputDecimal"), s("&6.小数型"), {} },
        { C::InputDouble, s("inputDouble"), s("&7.双精度小数型"), {} },
        { C::InputLogical, s("inputLogical"), s("&8.逻辑型"), {} },
        { C::InputDateTime, s("inputDateTime"), s("&9.日期时间型"), {} },
        { C::AlignTopLeft, s("alignTopLeft"), s("&1.上左"), s("上左") },
        { C::AlignTopCentre, s("alignTopCentre"), s("&2.上中"), s("上中") },
        { C::AlignTopRight, s("alignTopRight"), s("&3.上右"), s("上右") },
        { C::AlignMiddleLeft, s("alignMiddleLeft"), s("&4.中左"), s("中左") },
        { C::AlignMiddleCentre, s("alignMiddleCentre"), s("&5.中中"), s("中中") },
        { C::AlignMiddleRight, s("alignMiddleRight"), s("&6.中右"), s("中右") },
        { C::AlignBottomLeft, s("alignBottomLeft"), s("&7.下左"), s("下左") },
        { C::AlignBottomCentre, s("alignBottomCentre"), s("&8.下中"), s("下中") },
        { C::AlignBottomRight, s("alignBottomRight"), s("&9.下右"), s("下右") },
        { C::PictureStretched, s("pictureStretched"), s("&A.缩放图片"), {} },
        { C::PictureCentred, s("pictureCentred"), s("&B.居中图片"), {} },
        { C::PictureFitCentred, s("pictureFitCentred"), s("&C.缩放居中图片"), {} },
        { C::PictureTiled, s("pictureTiled"), s("&D.平铺图片"), {} },
        { C::PictureFitTiled, s("pictureFitTiled"), s("&E.缩放平铺图片"), {} },
        { C::AddBorder, s("addBorder"), s("&A.添加边框"), {} },
        { C::AddAllLines, s("addAllLines"), s("&L.添加全部表格线"), {} },
        { C::AddHorizontalLines, s("addHorizontalLines"), s("&H.添加水平表格线"), {} },
        { C::AddVerticalLines, s("addVerticalLines"), s("&V.添加垂直表格线"), {} },
        { C::AddDiagonal, s("addDiagonal"), s("&1.添加单斜线"), {} },
        { C::AddDoubleDiagonal, s("addDoubleDiagonal"), s("&2.添加双斜线"), {} },
        { C::AddCross, s("addCross"), s("&3.添加交叉线"), {} },
        { C::ClearInnerLines, s("clearInnerLines"), s("&R.清除内部表格线"), {} },
        { C::ClearDiagonals, s("clearDiagonals"), s("&B.清除斜线或交叉线"), {} },
        { C::ClearAllLines, s("clearAllLines"), s("&C.清除所有表格线"), {} },
        { C::SetReadOnly, s("setReadOnly"), s("&1.置为只读"), {} },
        { C::ClearReadOnly, s("clearReadOnly"), s("&2.取消只读"), {} },
        { C::SetPasswordInput, s("setPasswordInput"), s("&3.密码方式输入"), {} },
        { C::ClearPasswordInput, s("clearPasswordInput"), s("&4.取消密码方式"), {} },
        { C::ClearCells, s("clearCells"), s("&E.清空"), {} },
        { C::WritePictureData, s("writePictureData"), s("&D.写入图片数据"), {} },
        { C::About, s("about"), s("&A.关于版式台"), {} },
    };
}

} // namespace

// A function-local static, so the table is built on the first call only, and the reference stays
// valid until the program ends.
const QList<EditorCommandInfo>& editorCommands()
{
    static const QList<EditorCommandInfo> commands = makeCommands();
    return commands;
}

const EditorCommandInfo& editorCommandInfo(EditorCommand id)
{
    // Maps each command's int value to its position in editorCommands. It is built once, on the
    // first lookup, by walking the whole table.
    static const QHash<int, int> index = [] {
        QHash<int, int> h;
        for (int i = 0; i < editorCommands().size(); ++i)
            h.insert(int(editorCommands()[i].id), i);
        return h;
    }();
    // QHash::value gives 0 for a key it lacks, so an id missing from the table would return the
    // first entry (NewTemplate) rather than fail.
    return editorCommands()[index.value(int(id))];
}

const QList<ToolbarEntry>& toolbarEntries()
{
    // Built once. A default ToolbarEntry is a separator, and b marks an entry as a button.
    static const QList<ToolbarEntry> entries = [] {
        const ToolbarEntry separator;
        const auto b = [](EditorCommand c) { return ToolbarEntry { false, c }; };
        // 28 entries, starting and ending with a separator. For example, index 0 is a separator
        // and index 1 is NewTemplate. createToolbar adds one toolbar action per entry, separators
        // included, so these indices match QToolBar::actions().
        return QList<ToolbarEntry> { separator, b(C::NewTemplate), b(C::OpenTemplate), b(C::SaveTemplate), separator,
            b(C::Cut), b(C::Copy), b(C::Paste), separator, b(C::InsertRow), b(C::DeleteRow), separator,
            b(C::TextColour), b(C::BackgroundColour), b(C::Font), separator, b(C::AlignTopLeft), b(C::AlignTopCentre),
            b(C::AlignTopRight), b(C::AlignMiddleLeft), b(C::AlignMiddleCentre), b(C::AlignMiddleRight),
            b(C::AlignBottomLeft), b(C::AlignBottomCentre), b(C::AlignBottomRight), separator,
            b(C::ToggleWritePositions), separator };
    }();
    return entries;
}
