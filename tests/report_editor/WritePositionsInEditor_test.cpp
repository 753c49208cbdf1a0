#include "tests/report_editor/EditorFixture.h"

#include "common/ReportBindingRecord.h"
#include "common/records/RecordTable.h"
#include "report_editor/logic/WritePositions.h"
#include "report_editor/windows/WritePositionsWindow.h"

#include <QApplication>
#include <QClipboard>
#include <QPushButton>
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
