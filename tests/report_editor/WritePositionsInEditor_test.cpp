#include "tests/report_editor/EditorFixture.h"

#include "common/ReportBindingRecord.h"
#include "common/records/RecordTable.h"
#include "report_editor/logic/WritePositions.h"
#include "report_editor/windows/WritePositionsWindow.h"
#include "tests/support/Eventually.h"

#include <QApplication>
#include <QClipboard>
#include <QPushButton>
#include <QScreen>
#include <QWindow>

namespace testing_ui = ui::testing;

namespace {

QList<QStringList> storedBindings()
{
    records::RecordTable table;
    EXPECT_TRUE(table.open(writepositions::dataTablePath(reportbinding::table)));
    QList<QStringList> found;
    for (table.firstRecord(); !table.isAfterLastRecord(); table.skipRecords(1)) {
        QStringList record;
        for (int p = 1; p <= 5; ++p)
            record << table.readField(p).text();
        found << record;
    }
    return found;
}

// The data window as the editor opens it.
class WritePositionsInEditor : public EditorTest
{
protected:
    WritePositionsWindow* positions() const
    {
        for (auto* w : window->findChildren<WritePositionsWindow*>())
            if (w->isVisible())
                return w;
        return nullptr;
    }
    void click(const char* button)
    {
        ASSERT_NE(positions(), nullptr);
        QTest::mouseClick(positions()->findChild<QPushButton*>(QString::fromUtf8(button)), Qt::LeftButton);
    }
    void typeRow(int row, const QString& r, const QString& c, const QString& field)
    {
        GridWidget* grid = positions()->grid();
        const QString texts[] = { r, c, field };
        for (int column = 1; column <= 3; ++column) {
            grid->setGridCursor(row, column);
            QTest::keyClick(grid, Qt::Key_F2);
            auto* editor = grid->viewport()->findChild<QLineEdit*>(QStringLiteral("gridCellEditor"));
            ASSERT_NE(editor, nullptr);
            editor->setText(texts[column - 1]);
            QTest::keyClick(editor, Qt::Key_Return);
        }
    }
    void saveTemplateAs(const QString& path)
    {
        testing_ui::setNextFileName(path);
        trigger(EditorCommand::SaveTemplateAs);
    }
};

TEST_F(WritePositionsInEditor, TheWindowIsOpenFromTheStartAndTheToggleClosesAndReopensIt)
{
    start();
    ASSERT_NE(positions(), nullptr);
    EXPECT_EQ(positions()->windowTitle(), QStringLiteral("数据写入位置设置"));
    EXPECT_EQ(positions()->parentWidget(), window.data());
    EXPECT_EQ(window->positionsPanel(), positions());
    EXPECT_EQ(positions()->grid()->sheet().sheetRowCount(), 0);
    trigger(EditorCommand::ToggleWritePositions);
    EXPECT_TRUE(QTest::qWaitFor([this] { return positions() == nullptr; }));
    EXPECT_EQ(window->positionsPanel(), nullptr);
    window->dispatchToolbarButton(26);
    ASSERT_NE(positions(), nullptr);
    EXPECT_EQ(window->positionsPanel(), positions());
}

// The window manager places the main window when it maps it; the data window opens after that, docked at
// the lower right of where the main window stands, as a tool window of it that leaves the typing to the grid.
TEST_F(WritePositionsInEditor, TheWindowOpensDockedOnThePlacedMainWindowAsItsToolWindowWithoutTheFocus)
{
    window = new EditorMainWindow;
    window->show();
    // Placed as a window manager places a new window: after it was asked to show.
    window->move(230, 140);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    ASSERT_TRUE(QTest::qWaitFor([this] { return positions() != nullptr; }));
    WritePositionsWindow* shown = positions();
    EXPECT_EQ(shown->windowType(), Qt::Tool);
    ASSERT_NE(shown->windowHandle(), nullptr);
    EXPECT_EQ(shown->windowHandle()->transientParent(), window->windowHandle());
    // Its frame 15 and 10 pixels inside the lower right corner of the main window's client area.
    const QRect main = window->geometry();
    const QRect frame = shown->frameGeometry();
    EXPECT_EQ(frame.topLeft(),
        QPoint(main.left() + main.width() - frame.width() - 15, main.top() + main.height() - frame.height() - 10));
    // The window system does not give it the focus when it is shown (the headless one activates every window).
    EXPECT_TRUE(shown->testAttribute(Qt::WA_ShowWithoutActivating));
}

// Its frame 15 and 10 pixels inside the lower right corner of the main window's client area.
void expectDockedOn(const QWidget* main, const QWidget* docked)
{
    const QRect area = main->geometry();
    const QRect frame = docked->frameGeometry();
    EXPECT_EQ(frame.topLeft(),
        QPoint(area.left() + area.width() - frame.width() - 15, area.top() + area.height() - frame.height() - 10));
}

// Maximised by its title bar's button, the main window is told its new size and its new place one after
// the other: the data window docks where the window then stands, whichever comes first.
TEST_F(WritePositionsInEditor, TheWindowDocksAtTheMainWindowsNewPlaceAfterItGrows)
{
    start();
    WritePositionsWindow* shown = positions();
    ASSERT_NE(shown, nullptr);
    expectDockedOn(window, shown);

    window->resize(window->width() + 200, window->height() + 100);
    QCoreApplication::processEvents();
    const QPoint before = window->pos();
    window->move(before + QPoint(-40, -30));
    ASSERT_EVENTUALLY_EQ(window->pos(), before + QPoint(-40, -30));
    QCoreApplication::processEvents();
    expectDockedOn(window, shown);

    window->showMaximized();
    ASSERT_EVENTUALLY(window->isMaximized());
    QCoreApplication::processEvents();
    expectDockedOn(window, shown);
    EXPECT_TRUE(window->screen()->geometry().contains(shown->frameGeometry()));
}

// 新建 and Ctrl+End on the 50 x 10 sheet: the cursor's cell in the lower right corner, where the data window
// docks, comes out from under it, and stays clear as the cursor moves along the last row and column and
// as the main window gets smaller.
TEST_F(WritePositionsInEditor, TheDockedWindowNeverCoversTheCursorsCell)
{
    start();
    WritePositionsWindow* shown = positions();
    ASSERT_NE(shown, nullptr);
    GridWidget* grid = window->grid();
    const auto expectCursorInSight = [&](const char* step) {
        SCOPED_TRACE(step);
        const QRect cell = grid->cellRect(grid->gridCursorRow(), grid->gridCursorColumn());
        EXPECT_TRUE(grid->viewport()->rect().contains(cell));
        const QRect onScreen(grid->viewport()->mapToGlobal(cell.topLeft()), cell.size());
        EXPECT_FALSE(onScreen.intersects(shown->frameGeometry()));
    };
    trigger(EditorCommand::NewTemplate);
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
    ASSERT_EQ(grid->gridCursorRow(), 50);
    ASSERT_EQ(grid->gridCursorColumn(), 10);
    expectCursorInSight("Ctrl+End");
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(grid, Qt::Key_Up);
        expectCursorInSight("up the last column");
    }
    QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(grid, Qt::Key_Left);
        expectCursorInSight("along the last row");
    }
    // The window comes over the cell where the cursor stands when the main window gets smaller.
    grid->setGridCursor(14, 8);
    window->resize(window->width() - 150, window->height() - 200);
    QCoreApplication::processEvents();
    expectDockedOn(window, shown);
    expectCursorInSight("main window smaller");

    // Closed, it covers nothing: the view ends at the sheet's end again.
    trigger(EditorCommand::ToggleWritePositions);
    ASSERT_EVENTUALLY(positions() == nullptr);
    EXPECT_TRUE(grid->coveredArea().isEmpty());
}

// After 添加 the keys go into the new row: what is typed there is its 行.
TEST_F(WritePositionsInEditor, AfterAddTheTypingGoesIntoTheNewRow)
{
    start();
    saveTemplateAs(data.file(QStringLiteral("甲.grd")));
    click("按钮1");
    GridWidget* grid = positions()->grid();
    ASSERT_EQ(grid->sheet().sheetRowCount(), 1);
    EXPECT_EQ(QApplication::focusWidget(), grid);
    EXPECT_EQ(grid->gridCursorRow(), 1);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("7"));
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(grid->sheet().cellText(1, 1), QStringLiteral("7"));
}

// 数 on the toolbar: a minimized data window comes back; the window in sight closes.
TEST_F(WritePositionsInEditor, TheToggleBringsUpAMinimizedWindowAndClosesOnlyTheWindowInSight)
{
    start();
    WritePositionsWindow* shown = positions();
    ASSERT_NE(shown, nullptr);
    shown->showMinimized();
    ASSERT_TRUE(QTest::qWaitFor([shown] { return shown->isMinimized(); }));
    window->dispatchToolbarButton(26);
    ASSERT_EQ(positions(), shown);
    EXPECT_FALSE(shown->isMinimized());
    EXPECT_TRUE(shown->isVisible());
    window->dispatchToolbarButton(26);
    EXPECT_TRUE(QTest::qWaitFor([this] { return positions() == nullptr; }));
}

// A template without bindings: the empty grid shows its headings with room for the field names, and a
// paste cannot add the rows that 添加 refuses.
TEST_F(WritePositionsInEditor, AnEmptyWindowShowsItsHeadingsAndAPasteAddsNoRowBeforeTheTemplateIsSaved)
{
    start();
    GridWidget* grid = positions()->grid();
    ASSERT_EQ(grid->sheet().sheetRowCount(), 0);
    EXPECT_EQ(grid->sheet().columnWidth(1), 120);
    EXPECT_EQ(grid->sheet().columnWidth(3), 330);
    grid->viewport()->repaint();
    const QImage shot = grid->viewport()->grab().toImage();
    int ink = 0;
    for (int y = 0; y < grid->rulerHeight(); ++y)
        for (int x = grid->rulerWidth(); x < shot.width(); ++x)
            ink += qGray(shot.pixel(x, y)) < 100 ? 1 : 0;
    EXPECT_GT(ink, 40); // the captions 行, 列 and 字段名称

    QApplication::clipboard()->setText(QStringLiteral("2\t3\t姓名"));
    testing_ui::setNextMessageAnswer(ui::answers::Ok);
    QTest::keyClick(grid, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(messageTexts(), QStringList(QStringLiteral("必须首先保存报表才能设置数据源！")));
    EXPECT_EQ(grid->sheet().sheetRowCount(), 0);
    EXPECT_FALSE(positions()->positionsModified());

    // Saved, the template takes the pasted binding as a row of its own.
    saveTemplateAs(data.file(QStringLiteral("甲.grd")));
    QTest::keyClick(grid, Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(grid->sheet().sheetRowCount(), 1);
    EXPECT_EQ(grid->sheet().cellText(1, 3), QStringLiteral("姓名"));
    EXPECT_TRUE(positions()->positionsModified());
}

TEST_F(WritePositionsInEditor, RowsAreStoredUnderTheFileNameTheTemplateHasWhenTheyAreSaved)
{
    start();
    saveTemplateAs(data.file(QStringLiteral("甲.grd")));
    click("按钮1");
    typeRow(1, QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("姓名"));
    click("按钮4");
    EXPECT_EQ(storedBindings(), (QList<QStringList> { { "甲.grd", "2", "3", "姓名", "3" } }));

    // Saved under a new name, the rows shown are stored under it; the old name keeps its own.
    saveTemplateAs(data.file(QStringLiteral("乙.grd")));
    EXPECT_EQ(positions()->grid()->sheet().sheetRowCount(), 1);
    click("按钮4");
    EXPECT_EQ(storedBindings(),
        (QList<QStringList> { { "甲.grd", "2", "3", "姓名", "3" }, { "乙.grd", "2", "3", "姓名", "3" } }));

    // 新建 shows no rows; 打开 shows the opened template's.
    trigger(EditorCommand::NewTemplate);
    EXPECT_EQ(positions()->grid()->sheet().sheetRowCount(), 0);
    testing_ui::setNextFileName(data.file(QStringLiteral("甲.grd")));
    trigger(EditorCommand::OpenTemplate);
    ASSERT_EQ(positions()->grid()->sheet().sheetRowCount(), 1);
    EXPECT_EQ(positions()->grid()->sheet().cellText(1, 3), QStringLiteral("姓名"));
}

TEST_F(WritePositionsInEditor, LeavingWithARowThatFailsKeepsTheEditorOpenWithTheRowShown)
{
    start();
    saveTemplateAs(data.file(QStringLiteral("甲.grd")));
    click("按钮1");
    typeRow(1, QStringLiteral("2"), QStringLiteral("x"), QStringLiteral("姓名"));
    testing_ui::setNextMessageAnswer(ui::answers::Yes);
    testing_ui::setNextMessageAnswer(ui::answers::Ok);
    exitEditor();
    ASSERT_FALSE(window.isNull());
    EXPECT_EQ(messageTexts(),
        (QStringList {
            QStringLiteral("文件已经被修改，是否保存？"), QStringLiteral("请在第1行第2列的位置输入报表坐标数值！") }));
    ASSERT_NE(positions(), nullptr);
    EXPECT_EQ(positions()->grid()->sheet().cellText(1, 2), QStringLiteral("x"));
    EXPECT_TRUE(storedBindings().isEmpty());

    // Mended, the same way out saves the rows and the template and ends the editor.
    typeRow(1, QStringLiteral("2"), QStringLiteral("4"), QStringLiteral("照片"));
    testing_ui::setNextMessageAnswer(ui::answers::Yes);
    exitEditor();
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(storedBindings(), (QList<QStringList> { { "甲.grd", "2", "4", "照片", "32" } }));
}

TEST_F(WritePositionsInEditor, ClosingTheWindowWithNoLeavesNothingToAskAtTheEnd)
{
    start();
    saveTemplateAs(data.file(QStringLiteral("甲.grd")));
    click("按钮1");
    testing_ui::setNextMessageAnswer(ui::answers::No);
    trigger(EditorCommand::ToggleWritePositions);
    EXPECT_TRUE(QTest::qWaitFor([this] { return positions() == nullptr; }));
    exitEditor();
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(messageTexts(), QStringList { QStringLiteral("数据写入位置设置已经被修改过，需要保存吗？") });
}

} // namespace
