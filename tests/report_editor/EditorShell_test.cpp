/*
 * Drives the editor's main window from start to exit through the EditorTest fixture: start() opens
 * it, optionally with command-line paths, and exitEditor() closes it. The ui::testing hooks take
 * answers for message boxes and for colour and file dialogs before the action that shows them, and
 * they record what was shown. The tests cover the eight display preferences kept in QSettings, the
 * table-properties dialog, registering the .edb file type for the desktop, opening a record table
 * in table view, the question asked before a change of many records, and the toolbar, menus and
 * about box.
 */
#include "common/grid/GridTableProvider.h"
#include "common/grid/GridTemplateFile.h"
#include "common/records/RecordTable.h"
#include "report_editor/logic/EdbFileType.h"
#include "report_editor/logic/EditorPreferences.h"
#include "report_editor/windows/TablePropertiesWindow.h"
#include "tests/report_editor/EditorFixture.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolBar>

using records::FieldType;
using records::RecordTable;
using records::Value;

namespace {

QString readText(const QString& path)
{
    return QString::fromUtf8(readBytes(path));
}

// Adds helpers that build a record table on disk, read its names back, and drive the
// table-properties dialog.
class EditorShell : public EditorTest
{
protected:
    // A table of `count` records with a text and a number field.
    QString makeTable(const QString& name, int count)
    {
        // The table is created and opened under a name without extension. The editor is given the
        // same name plus ".edb", which tableNames strips again with chopped(4).
        const QString path = data.file(name);
        EXPECT_TRUE(RecordTable::createTable(
            path, { { QStringLiteral("姓名"), FieldType::Text, 20 }, { QStringLiteral("身高"), FieldType::Integer } }));
        RecordTable table;
        EXPECT_TRUE(table.open(path));
        // The records are added between beginTransaction and commitTransaction.
        table.beginTransaction();
        for (int i = 1; i <= count; ++i)
            table.addRecord({ Value(QStringLiteral("会员%1").arg(i)), Value::integer(150 + i) });
        table.commitTransaction();
        // Returns the ".edb" form because that is the path start() takes on the command line.
        return path + QStringLiteral(".edb");
    }

    QStringList tableNames(const QString& edbPath)
    {
        RecordTable table;
        EXPECT_TRUE(table.open(edbPath.chopped(4)));
        QStringList names;
        // The loop also stops when gotoRecord fails, so a record that cannot be reached shows up
        // as a shorter list.
        for (int r = 1; r <= table.recordCount() && table.gotoRecord(r); ++r)
            names << table.readField(1).text();
        return names;
    }

    // Opens 表格属性 and lets `change` work on it before it is closed with `button`.
    void editTableProperties(const std::function<void(TablePropertiesWindow&)>& change, const QString& button)
    {
        // The handler is queued before trigger() at the end, so it is in place when the dialog
        // opens.
        ui::testing::expectDialog([change, button](QWidget& dialog) {
            // The static_cast relies on the dialog shown by EditorCommand::TableProperties being a
            // TablePropertiesWindow.
            auto& properties = static_cast<TablePropertiesWindow&>(dialog);
            change(properties);
            // The button is looked up by object name, for example 确定按钮 to accept or 取消按钮 to
            // cancel.
            properties.findChild<QPushButton*>(button)->click();
        });
        trigger(EditorCommand::TableProperties);
    }
};

TEST_F(EditorShell, FirstRunUsesTheDefaultsAndTheExitStoresAllEightPreferences)
{
    start();
    // A first run has no stored preferences, so the options equal a default GridDisplayOptions and
    // the empty sheet is 50 rows by 10 columns.
    EXPECT_EQ(window->windowTitle(), QStringLiteral("禾岫版式台"));
    EXPECT_EQ(window->gridOptions(), GridDisplayOptions());
    EXPECT_EQ(sheet().sheetRowCount(), 50);
    EXPECT_EQ(sheet().sheetColumnCount(), 10);
    exitEditor();
    EXPECT_TRUE(window.isNull());

    // Opens the settings under the same organisation and application names that the editor writes,
    // so the file checked at the end lies under configHome().
    QSettings settings(QStringLiteral("墨格轩"), QStringLiteral("用户习惯"));
    const QStringList names { QStringLiteral("表格线颜色"), QStringLiteral("背景颜色"), QStringLiteral("允许选择块"),
        QStringLiteral("显示标尺"), QStringLiteral("显示空表格线"), QStringLiteral("禁止调整行高"),
        QStringLiteral("禁止调整列宽"), QStringLiteral("允许粘贴扩展") };
    // The values are in the same order as the names: grid line colour 0, background 0xFFFFFF, and
    // each flag as 1 or 0.
    const QList<int> values { 0, 0xFFFFFF, 1, 1, 1, 0, 0, 1 };
    for (int i = 0; i < names.size(); ++i) {
        ASSERT_TRUE(settings.contains(names[i])) << names[i].toStdString();
        EXPECT_EQ(settings.value(names[i]).toInt(), values[i]) << names[i].toStdString();
    }
    EXPECT_TRUE(QFile::exists(configHome() + QStringLiteral("/墨格轩/用户习惯.conf")));
}

TEST_F(EditorShell, ABackgroundColourChosenInTablePropertiesIsRestoredAtTheNextStart)
{
    start();
    // The queued colour is what the colour dialog behind the 背景颜色 button returns.
    ui::testing::setNextColour(QColor(0x10, 0x20, 0x30));
    editTableProperties(
        [](TablePropertiesWindow& w) {
            w.findChild<QPushButton*>(QStringLiteral("背景颜色"))->click();
            w.findChild<QCheckBox*>(QStringLiteral("禁止调整列宽"))->setChecked(true);
            w.findChild<QCheckBox*>(QStringLiteral("显示标尺"))->setChecked(false);
        },
        QStringLiteral("确定按钮"));
    // Red 0x10, green 0x20 and blue 0x30 are stored as 0x302010, so red sits in the low byte.
    EXPECT_EQ(window->gridOptions().backgroundColour, 0x302010);
    // Display options are preferences rather than template content, so confirming them marks the
    // template unmodified.
    EXPECT_FALSE(window->document()->templateModified());
    exitEditor();

    // The second start reads all three changes back from the settings written at exit.
    start();
    GridDisplayOptions expected;
    expected.backgroundColour = 0x302010;
    expected.columnResizeForbidden = true;
    expected.rulers = false;
    EXPECT_EQ(window->gridOptions(), expected);
}

TEST_F(EditorShell, CancellingTablePropertiesChangesNothingAndConfirmingUnchangedMarksNothing)
{
    start();
    ui::testing::setNextColour(QColor(Qt::red));
    // Red is queued and a box unticked, but 取消按钮 throws both away.
    editTableProperties(
        [](TablePropertiesWindow& w) {
            w.findChild<QPushButton*>(QStringLiteral("表格线颜色"))->click();
            w.findChild<QCheckBox*>(QStringLiteral("允许选择块"))->setChecked(false);
        },
        QStringLiteral("取消按钮"));
    EXPECT_EQ(window->gridOptions(), GridDisplayOptions());

    // Confirming with nothing changed must neither alter the options nor mark the template.
    editTableProperties([](TablePropertiesWindow&) {}, QStringLiteral("确定按钮"));
    EXPECT_EQ(window->gridOptions(), GridDisplayOptions());
    EXPECT_FALSE(window->document()->templateModified());
    exitEditor();
    EXPECT_TRUE(window.isNull()) << "nothing to save, nothing asked";
}

TEST_F(EditorShell, MissingOrUnreadablePreferencesGiveTheirDefaults)
{
    // Each case stores, under a real preference name, a value that is no usable number for that
    // key.
    struct Case
    {
        const char* name;
        QVariant stored;
    };
    const QList<Case> cases {
        { "背景颜色", QStringLiteral("蓝色") },
        { "表格线颜色", -5 },
        { "允许选择块", QStringLiteral("") },
        { "禁止调整行高", QStringLiteral("1x") },
        { "允许粘贴扩展", QVariant(QStringList { QStringLiteral("a"), QStringLiteral("b") }) },
    };
    {
        QSettings settings(QStringLiteral("墨格轩"), QStringLiteral("用户习惯"));
        // The settings object is scoped so that it is destroyed, and its values written, before
        // EditorPreferences::read() runs.
        for (const Case& c : cases)
            settings.setValue(QString::fromUtf8(c.name), c.stored);
        settings.setValue(QStringLiteral("显示标尺"), 0);
        settings.setValue(QStringLiteral("禁止调整列宽"), 7);
    }
    // Every broken entry falls back to its default, so only the two readable entries differ from a
    // default GridDisplayOptions.
    GridDisplayOptions expected;
    expected.rulers = false;
    expected.columnResizeForbidden = true; // any number but 0 is true
    // Checks both the direct read and the options the window takes at start.
    EXPECT_EQ(EditorPreferences::read(), expected);
    start();
    EXPECT_EQ(window->gridOptions(), expected);
}

TEST_F(EditorShell, EveryStartWritesTheEdbFileTypeForTheDesktop)
{
    // Another program's default and a stale entry of ours: the first stays, the second is replaced.
    QDir().mkpath(configHome());
    // The file holds a default of another program, a stale default for the edb type, and a second
    // section, so the test can check what is kept, replaced and appended.
    writeBytes(configHome() + QStringLiteral("/mimeapps.list"),
        QByteArrayLiteral("[Default Applications]\ntext/plain=gedit.desktop\napplication/x-matchdesk-edb=old.desktop\n"
                          "\n[Added Associations]\nimage/png=eog.desktop;\n"));
    start();

    // The MIME package goes under dataHome(), not configHome().
    const QString mime = readText(dataHome() + QStringLiteral("/mime/packages/matchdesk-edb.xml"));
    EXPECT_TRUE(mime.contains(QStringLiteral("<mime-type type=\"application/x-matchdesk-edb\">")));
    EXPECT_TRUE(mime.contains(QStringLiteral("<glob pattern=\"*.edb\"/>")));
    EXPECT_TRUE(mime.contains(QStringLiteral("墨数据库")));

    const QString desktop = readText(dataHome() + QStringLiteral("/applications/matchdesk-report-editor.desktop"));
    EXPECT_TRUE(desktop.startsWith(QStringLiteral("[Desktop Entry]\n")));
    EXPECT_TRUE(desktop.contains(QStringLiteral("\nName=版式台\n")));
    // Exec quotes the running program's own path and passes the opened file as %f.
    EXPECT_TRUE(desktop.contains(QStringLiteral("\nExec=\"%1\" %f\n").arg(QCoreApplication::applicationFilePath())));
    EXPECT_TRUE(desktop.contains(QStringLiteral("\nMimeType=application/x-matchdesk-edb;\n")));

    const QString list = readText(configHome() + QStringLiteral("/mimeapps.list"));
    // The foreign lines keep their places, the stale default is replaced where it stood, and the
    // association is appended at the end of [Added Associations].
    EXPECT_EQ(list,
        QStringLiteral("[Default Applications]\ntext/plain=gedit.desktop\n"
                       "application/x-matchdesk-edb=matchdesk-report-editor.desktop\n\n"
                       "[Added Associations]\nimage/png=eog.desktop;\n"
                       "application/x-matchdesk-edb=matchdesk-report-editor.desktop;\n"));

    // Present already or removed meanwhile: the next start writes it again, without doubling entries.
    exitEditor();
    // Removing only the desktop entry checks that it is written again at the next start.
    QFile::remove(dataHome() + QStringLiteral("/applications/matchdesk-report-editor.desktop"));
    start();
    EXPECT_TRUE(QFile::exists(dataHome() + QStringLiteral("/applications/matchdesk-report-editor.desktop")));
    // The list is byte-for-byte the one written before, so a repeated start adds no duplicate
    // lines.
    EXPECT_EQ(readText(configHome() + QStringLiteral("/mimeapps.list")), list);
}

TEST_F(EditorShell, TheExecLineQuotesEveryPathSoItStaysOneArgument)
{
    struct Case
    {
        QString path;
        QString exec;
    };
    // The cases are a plain path, a path with a space, the characters ", $, ` and \, each escaped
    // with a backslash inside the quotes, and %, which is doubled so that it is not read as a
    // field code like %f.
    const QList<Case> cases {
        { QStringLiteral("/opt/墨格轩/版式台"), QStringLiteral("\"/opt/墨格轩/版式台\" %f") },
        { QStringLiteral("/opt/my programs/版式台"), QStringLiteral("\"/opt/my programs/版式台\" %f") },
        { QStringLiteral("/opt/a\"b$c`d\\e/版式台"), QStringLiteral("\"/opt/a\\\"b\\$c\\`d\\\\e/版式台\" %f") },
        { QStringLiteral("/opt/100%/版式台"), QStringLiteral("\"/opt/100%%/版式台\" %f") },
    };
    for (const Case& c : cases)
        EXPECT_EQ(edbfiletype::execLine(c.path), c.exec) << c.path.toStdString();
    // A newline in the path would start a new line in the entry, so registration refuses it and no
    // desktop entry is written.
    EXPECT_FALSE(registerEdbFileType(QStringLiteral("/opt/x\nExec=evil"), false));
    EXPECT_FALSE(QFile::exists(edbfiletype::desktopEntryPath()));
}

TEST_F(EditorShell, ATableNamedOnTheCommandLineOpensInTableView)
{
    const QString first = makeTable(QStringLiteral("甲表"), 3);
    const QString second = makeTable(QStringLiteral("乙表"), 5);
    // Only the first path is opened. The sheet has the first table's 3 rows and its 2 fields as
    // columns.
    start({ first, second });
    ASSERT_TRUE(window->isTableView());
    EXPECT_EQ(sheet().sheetRowCount(), 3);
    EXPECT_EQ(sheet().sheetColumnCount(), 2);
    EXPECT_EQ(window->dataSource()->columnTitle(1), QStringLiteral("姓名"));
    // Sheet row N shows record N, so row 2, column 1 is the name of the second record.
    EXPECT_EQ(sheet().cellText(2, 1), QStringLiteral("会员2"));

    // An edit goes into the table and marks no template, so leaving asks nothing.
    type(2, 1, QStringLiteral("改名"));
    EXPECT_EQ(tableNames(first).value(1), QStringLiteral("改名"));
    EXPECT_FALSE(window->document()->templateModified());
    exitEditor();
    EXPECT_TRUE(window.isNull());
}

TEST_F(EditorShell, APathThatNamesNoFileGivesTheEmptySheet)
{
    // A path to a file that does not exist leaves the editor on the default empty template.
    start({ data.file(QStringLiteral("没有这个表.edb")) });
    EXPECT_FALSE(window->isTableView());
    EXPECT_EQ(sheet().sheetRowCount(), 50);
    EXPECT_EQ(sheet().sheetColumnCount(), 10);
}

TEST_F(EditorShell, AFileThatIsNoTableSaysSoAndGivesTheEmptySheet)
{
    const QString path = data.file(QStringLiteral("坏表.edb"));
    // The bytes are no table, so opening fails. The single Ok answer is queued for the message
    // that reports it.
    writeBytes(path, QByteArrayLiteral("not a table at all"));
    ui::testing::setNextMessageAnswer(ui::answers::Ok);
    start({ path });
    ASSERT_EQ(ui::testing::shownMessages().size(), 1);
    // The message names the file by its name with extension.
    EXPECT_TRUE(messageTexts().first().startsWith(QStringLiteral("数据表 坏表.edb 不能打开")));
    EXPECT_FALSE(window->isTableView());
    EXPECT_EQ(sheet().sheetRowCount(), 50);
}

TEST_F(EditorShell, AChangeOfManyRecordsInTableViewAsksOnceAndRunsInOneTransaction)
{
    const QString path = makeTable(QStringLiteral("会员表"), 6);
    start({ path });
    // deleteSheetRows(2, 3) removes three rows starting at row 2, that is rows 2, 3 and 4.
    const auto deleteRows = [this] { sheet().deleteSheetRows(2, 3); };

    ui::testing::setNextMessageAnswer(ui::answers::Cancel);
    // With Cancel, runTableChange returns false without running the change, so all 6 records
    // remain.
    EXPECT_FALSE(window->runTableChange(QStringLiteral("删除行"), 3, deleteRows));
    EXPECT_EQ(tableNames(path).size(), 6);
    ASSERT_EQ(ui::testing::shownMessages().size(), 1);
    EXPECT_EQ(ui::testing::shownMessages().first().text,
        QStringLiteral("删除行将直接改写数据表 会员表 中的 3 条记录，是否继续？"));
    EXPECT_EQ(ui::testing::shownMessages().first().flags, 33);

    ui::testing::setNextMessageAnswer(ui::answers::Ok);
    // With Ok, records 2 to 4 go, leaving 会员1, 会员5 and 会员6, and the sheet shrinks to match.
    EXPECT_TRUE(window->runTableChange(QStringLiteral("删除行"), 3, deleteRows));
    EXPECT_EQ(
        tableNames(path), (QStringList { QStringLiteral("会员1"), QStringLiteral("会员5"), QStringLiteral("会员6") }));
    EXPECT_EQ(sheet().sheetRowCount(), 3);
    EXPECT_EQ(ui::testing::shownMessages().size(), 2);
}

TEST_F(EditorShell, AddingATemplateToAShownTableAsksBeforeItAppendsRecords)
{
    const QString path = makeTable(QStringLiteral("会员表"), 2);
    // A 2-by-1 template with text in column 1 gives two new records whose first field is that
    // text.
    GridSheet added(2, 1);
    added.setCellText(1, 1, QStringLiteral("新甲"));
    added.setCellText(2, 1, QStringLiteral("新乙"));
    const QString grd = data.file(QStringLiteral("附加.grd"));
    ASSERT_TRUE(saveGridTemplate(added, grd));
    start({ path });

    // Each run first takes the file name from the queued answer and then asks the question. Cancel
    // appends nothing.
    ui::testing::setNextFileName(grd);
    ui::testing::setNextMessageAnswer(ui::answers::Cancel);
    trigger(EditorCommand::AddTemplateData);
    EXPECT_EQ(tableNames(path).size(), 2);

    ui::testing::setNextFileName(grd);
    ui::testing::setNextMessageAnswer(ui::answers::Ok);
    trigger(EditorCommand::AddTemplateData);
    // Ok appends the two new records after the existing two, with one question for each run.
    EXPECT_EQ(tableNames(path),
        (QStringList {
            QStringLiteral("会员1"), QStringLiteral("会员2"), QStringLiteral("新甲"), QStringLiteral("新乙") }));
    EXPECT_EQ(ui::testing::shownMessages().size(), 2);
    EXPECT_FALSE(window->document()->templateModified());
}

TEST_F(EditorShell, OnATemplateAChangeOfManyCellsRunsWithoutAQuestion)
{
    start();
    // With no table shown, the same call runs at once. Deleting rows 1 to 3 of 50 leaves 47.
    EXPECT_TRUE(window->runTableChange(QStringLiteral("删除行"), 3, [this] { sheet().deleteSheetRows(1, 3); }));
    EXPECT_EQ(sheet().sheetRowCount(), 47);
    EXPECT_TRUE(ui::testing::shownMessages().isEmpty());
}

TEST_F(EditorShell, TheToolbarHoldsTwentyEightEntriesThatRunTheMenuCommands)
{
    start();
    const QList<QAction*> entries = window->toolbar()->actions();
    ASSERT_EQ(entries.size(), 28);
    // 28 entries with 7 separators leave 21 buttons.
    const QList<int> separators { 0, 4, 8, 11, 15, 25, 27 };
    for (int i = 0; i < entries.size(); ++i)
        EXPECT_EQ(entries[i]->isSeparator(), separators.contains(i)) << i;
    EXPECT_EQ(entries[26]->toolTip(), QStringLiteral("打开、关闭数据窗口"));
    EXPECT_EQ(entries[16]->toolTip(), QStringLiteral("上左"));
    // Each button is the menu's own action, found under the menu caption.
    EXPECT_EQ(entries[1], window->action(EditorCommand::NewTemplate));
    EXPECT_EQ(entries[1]->text(), QStringLiteral("&N.新建"));

    // The hint text is the command key: 保存 of an unnamed template asks for a file name.
    ui::testing::setNextFileName(std::nullopt);
    // Entry 3 is 保存, and an unnamed template needs a file name first.
    window->dispatchToolbarButton(3);
    ASSERT_EQ(ui::testing::shownFileDialogs().size(), 1);
    EXPECT_EQ(ui::testing::shownFileDialogs().first().title, QStringLiteral("请输入欲保存到的表格文件名："));
    // Entries 0 and 27 are separators, so dispatching them runs nothing and no second file dialog
    // appears.
    window->dispatchToolbarButton(0);
    window->dispatchToolbarButton(27);
    EXPECT_EQ(ui::testing::shownFileDialogs().size(), 1);
}

TEST_F(EditorShell, EveryMenuCommandIsPresentAndEnabled)
{
    start();
    // Each command in editorCommands() must exist as a QAction under its objectName and be the
    // same object that action(id) returns.
    for (const EditorCommandInfo& info : editorCommands()) {
        QAction* action = window->findChild<QAction*>(info.objectName);
        ASSERT_NE(action, nullptr) << info.objectName.toStdString();
        EXPECT_EQ(action, window->action(info.id));
        EXPECT_TRUE(action->isEnabled()) << info.objectName.toStdString();
    }
}

TEST_F(EditorShell, TheRightMouseButtonOnTheGridPopsUpTheEditMenu)
{
    start();
    GridWidget* grid = window->grid();
    // The press lands in the centre of cell (3, 2) of the viewport. The menu appears
    // asynchronously, so qWaitFor polls until it is visible.
    QTest::mousePress(grid->viewport(), Qt::RightButton, Qt::NoModifier, grid->cellRect(3, 2).center());
    EXPECT_TRUE(QTest::qWaitFor([this] { return window->editMenu()->isVisible(); }));
    EXPECT_EQ(window->editMenu()->title(), QStringLiteral("&E.编辑"));
    // The popup is hidden so that it does not stay open after the test.
    window->editMenu()->hide();
}

TEST_F(EditorShell, TheAboutBoxShowsItsTextAndCloses)
{
    start();
    QString text;
    // The label and button are found by object name. The label text is copied out through the
    // captured reference, because the dialog is gone after the click.
    ui::testing::expectDialog([&text](QWidget& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("关于版式台"));
        text = dialog.findChild<QLabel*>(QStringLiteral("标签1"))->text();
        dialog.findChild<QPushButton*>(QStringLiteral("按钮1"))->click();
    });
    trigger(EditorCommand::About);
    EXPECT_EQ(text, QStringLiteral("本编辑器用来编辑《禾岫卷宗簿记台》的各种报表"));
}

} // namespace
