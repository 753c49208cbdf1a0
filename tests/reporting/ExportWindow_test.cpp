/*
 * Tests the member export window, which writes the ticked fields of the members in the selected
 * tree category to a workbook, and the text export window it opens for padded, fixed-width or
 * separated text. The fixture stores three members whose salaries hold a comma and quotes, to test
 * quoting, and maps drives c and d to two test folders through MATCHDESK_DRIVES. Windows are
 * opened as the main window would open them for a tree item; messages, dialogs and progress
 * windows are answered or watched through ui::testing, CancelProgress and WatchProgress. The
 * full-disk cases are skipped where a size-limited folder cannot be mounted.
 */
#include "reporting/windows/ExportWindow.h"

#include "common/MemberRecord.h"
#include "common/text/Gb18030.h"
#include "common/ui/FieldCheckBoxGroup.h"
#include "common/ui/MessageBox.h"
#include "common/ui/UiTesting.h"
#include "common/ui/WindowLoader.h"
#include "foundation/logic/DataStore.h"
#include "members/logic/DisplayFields.h"
#include "reporting/windows/TextExportWindow.h"
#include "tests/common/SizeLimitedFolder.h"
#include "tests/members/MemberFixture.h"
#include "tests/reporting/WorkbookReader.h"
#include "tests/support/CancelProgress.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

namespace {

// The export's progress window offered 取消 as it went and, last, said that the file was being written,
// its bar at its end and 取消 greyed out: that step can no longer be stopped.
void expectWritingWithoutCancel(const WatchProgress& watch)
{
    ASSERT_FALSE(watch.seen().isEmpty());
    // Only the first and the last progress states are checked; those between may offer 取消 or not.
    EXPECT_TRUE(watch.seen().first().cancelEnabled);
    const WatchProgress::Seen& last = watch.seen().last();
    EXPECT_EQ(last.text, QStringLiteral("正在写入文件……"));
    // The bar is full when writing starts.
    EXPECT_EQ(last.value, last.maximum);
    EXPECT_FALSE(last.cancelEnabled);
}

class ExportWindowTest : public MemberWindowTest
{
protected:
    void SetUp() override
    {
        MemberWindowTest::SetUp();
        ASSERT_TRUE(QDir().mkpath(driveC()) && QDir().mkpath(driveD()));
        // Maps drive letters c and d to the two test folders; TearDown removes the variable so
        // later tests do not see it.
        qputenv("MATCHDESK_DRIVES", QStringLiteral("c=%1;d=%2").arg(driveC(), driveD()).toUtf8());
        // K1's salary holds a comma, K2's quotes, and K3 has none, which the CSV cases rely on.
        writeMemberTable(datastore::dataPath(datastore::memberTable),
            {
                { { "卡号", "K1" }, { "姓名", "张三" }, { "民族", "汉族" }, { "年薪", "5万,税后" } },
                { { "卡号", "K2" }, { "姓名", "李四" }, { "民族", "回族" }, { "年薪", "说\"8万\"" } },
                { { "卡号", "K3" }, { "姓名", "王五" }, { "民族", "汉族" } },
            });
        // An empty 国籍 list gives a category with no values.
        ASSERT_TRUE(datastore::writeCategoryList(QStringLiteral("国籍"), {}));
    }

    void TearDown() override
    {
        qunsetenv("MATCHDESK_DRIVES");
        MemberWindowTest::TearDown();
    }

    QString driveC() const { return data.file(QStringLiteral("drive-c")); }
    QString driveD() const { return data.file(QStringLiteral("drive-d")); }

    // Selects the tree item `text` under the item `parent` of the main window, opened when it is not yet,
    // as a click would; an empty `text` leaves the tree as the main window opens it, on 全部会员.
    void selectInTree(const QString& parent, const QString& text)
    {
        // The main window is created on first use and kept for the rest of the test.
        if (!mainWindow)
            mainWindow = openMainWindow();
        if (!text.isEmpty())
            MemberWindowTest::selectInTree(mainWindow, parent, text);
    }

    // The window as the main window's 数据导出 opens it for the tree item `text` under `parent`, after its
    // first activation.
    std::unique_ptr<ExportWindow> openWindow(const QString& parent = {}, const QString& text = {})
    {
        selectInTree(parent, text);
        // The window takes the tree's selected category when it is built, so the tree item must be
        // chosen before.
        auto window = std::make_unique<ExportWindow>(mainWindow->selectedTreeCategory(), mainWindow);
        window->show();
        window->activateWindow();
        // The window is made active and the test waits for it, so the clicks that follow go to it.
        QApplication::setActiveWindow(window.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        return window;
    }

    template <typename T> static T* child(QWidget* window, const char* name)
    {
        T* widget = window->findChild<T*>(QString::fromUtf8(name));
        // EXPECT rather than ASSERT, so a missing widget is reported with its name and the null is
        // returned.
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    static void tickOnly(ExportWindow* window, const QStringList& fields)
    {
        // Boxes d1 to d29 are the field boxes; each is ticked when its caption is listed and
        // unticked otherwise.
        for (int i = 1; i <= 29; ++i) {
            QCheckBox* box = child<QCheckBox>(window, QStringLiteral("d%1").arg(i).toUtf8().constData());
            box->setChecked(fields.contains(box->text()));
        }
    }

    static void clickExport(QWidget* window)
    {
        QTest::mouseClick(child<QPushButton>(window, "超级按钮1"), Qt::LeftButton);
    }

    static QStringList shownTexts()
    {
        QStringList texts;
        for (const auto& m : ui::testing::shownMessages())
            texts << m.text;
        return texts;
    }

    // The workbook the export writes on drive c.
    QString xlsPath() const { return driveC() + QStringLiteral("/会员档案.xls"); }

    MainWindow* mainWindow = nullptr;
};

TEST_F(ExportWindowTest, OpensWithTheListFieldsTickedAndAnyFieldFree)
{
    const auto window = openWindow();
    const std::optional<QStringList> display = readDisplayFieldTable();
    ASSERT_TRUE(display && !display->isEmpty());
    QStringList ticked;
    for (int i = 1; i <= 29; ++i) {
        QCheckBox* box = child<QCheckBox>(window.get(), QStringLiteral("d%1").arg(i).toUtf8().constData());
        EXPECT_TRUE(box->isEnabled()) << i;
        if (box->isChecked())
            ticked << box->text();
    }
    QStringList expected;
    // The boxes start ticked for the first 29 member fields that the display field table lists, in
    // field order.
    for (const QString& name : member::fieldNames().mid(0, 29))
        if (display->contains(name))
            expected << name;
    EXPECT_EQ(ticked, expected);
    // 单选框3 is chosen when the window opens.
    EXPECT_TRUE(child<QRadioButton>(window.get(), "单选框3")->isChecked());
    EXPECT_FALSE(child<QProgressBar>(window.get(), "进度条1")->isVisible());
    EXPECT_EQ(window->folder(), driveC());

    // 全选 sets every box, 卡号 and 姓名 too, either way.
    QCheckBox* all = child<QCheckBox>(window.get(), "d32");
    all->click();
    ASSERT_TRUE(all->isChecked());
    for (int i = 1; i <= 29; ++i)
        EXPECT_TRUE(child<QCheckBox>(window.get(), QStringLiteral("d%1").arg(i).toUtf8().constData())->isChecked());
    all->click();
    for (int i = 1; i <= 29; ++i)
        EXPECT_FALSE(child<QCheckBox>(window.get(), QStringLiteral("d%1").arg(i).toUtf8().constData())->isChecked());

    // Choosing a drive moves the folder box to its root.
    QComboBox* drives = child<QComboBox>(window.get(), "驱动器框1");
    // Drives are found by their item data, the letter.
    drives->setCurrentIndex(drives->findData(QStringLiteral("d")));
    EXPECT_EQ(window->folder(), driveD());
}

TEST_F(ExportWindowTest, NoFieldTickedIsRefused)
{
    const auto window = openWindow();
    // With nothing ticked, the export only shows the message and writes no file.
    tickOnly(window.get(), {});
    ui::testing::setNextMessageAnswer(ui::answers::Ok);
    clickExport(window.get());
    ASSERT_EQ(ui::testing::shownMessages().size(), 1);
    EXPECT_EQ(ui::testing::shownMessages()[0].text, QStringLiteral("请选择要导出的栏目!"));
    EXPECT_EQ(ui::testing::shownMessages()[0].flags, ui::messageflags::Information);
    EXPECT_EQ(ui::testing::shownMessages()[0].title, QStringLiteral("提示信息："));
    EXPECT_FALSE(QFile::exists(xlsPath()));
    // No wait cursor is left behind.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(ExportWindowTest, ExportsTheSelectedMembersToAWorkbookInFieldOrder)
{
    struct Case
    {
        QString parent;
        QString item;
        QList<QStringList> rows;
    };
    const QList<Case> cases {
        { {}, "全部会员",
            { { "卡号", "姓名", "年薪" }, { "K1", "张三", "5万,税后" }, { "K2", "李四", "说\"8万\"" },
                { "K3", "王五", "" } } },
        { "民族", "汉族", { { "卡号", "姓名", "年薪" }, { "K1", "张三", "5万,税后" }, { "K3", "王五", "" } } },
        // A category name selects no member, with values or without: the header row only.
        { "全部会员", "民族", { { "卡号", "姓名", "年薪" } } },
        { "全部会员", "性别", { { "卡号", "姓名", "年薪" } } },
        { "全部会员", "国籍", { { "卡号", "姓名", "年薪" } } },
    };
    for (const Case& c : cases) {
        // Removing the file first means no replace question comes before the success message.
        QFile::remove(xlsPath());
        const auto window = openWindow(c.parent, c.item);
        // Ticked in another order than the fields'.
        tickOnly(window.get(), { "年薪", "姓名", "卡号" });
        ui::testing::setNextMessageAnswer(ui::answers::Ok);
        clickExport(window.get());
        EXPECT_EQ(shownTexts().value(0), QStringLiteral("导出成功！"));
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        EXPECT_FALSE(child<QProgressBar>(window.get(), "进度条1")->isVisible());
        const ReadWorkbook book = readWorkbook(xlsPath());
        ASSERT_TRUE(book.ok);
        EXPECT_EQ(book.sheetNames, QStringList { "Sheet1" });
        // The header comes first, then one row per member of the category, in field order: 卡号, 姓名,
        // 年薪.
        EXPECT_EQ(book.sheets.value(0), c.rows) << c.item.toStdString();
        // Clears what ui::testing recorded between cases and switches test mode back on after the
        // reset.
        ui::testing::reset();
        ui::testing::setTestMode(true);
    }
}

TEST_F(ExportWindowTest, AnExistingFileIsReplacedOnlyWhenTheOperatorAgrees)
{
    const auto window = openWindow();
    tickOnly(window.get(), { "卡号" });
    writeBytes(xlsPath(), "earlier");
    // Cancel answers the replace question, so the earlier bytes stay.
    ui::testing::setNextMessageAnswer(ui::answers::Cancel);
    clickExport(window.get());
    ASSERT_EQ(ui::testing::shownMessages().size(), 1);
    EXPECT_TRUE(ui::testing::shownMessages()[0].text.contains(QStringLiteral("已经存在")));
    EXPECT_EQ(readBytes(xlsPath()), QByteArray("earlier"));

    // Answers in order: Ok to replace, then Ok to the success message, the third message of the
    // test.
    ui::testing::setNextMessageAnswer(ui::answers::Ok);
    ui::testing::setNextMessageAnswer(ui::answers::Ok);
    clickExport(window.get());
    EXPECT_EQ(shownTexts().value(2), QStringLiteral("导出成功！"));
    // A header and the three members make four rows.
    EXPECT_EQ(readWorkbook(xlsPath()).sheets.value(0).size(), 4);
}

TEST_F(ExportWindowTest, CancelledInItsProgressWindowTheExportWritesNothing)
{
    const auto window = openWindow();
    tickOnly(window.get(), { "卡号", "姓名" });
    writeBytes(xlsPath(), "earlier");
    ui::testing::setNextMessageAnswer(ui::answers::Ok); // the earlier file may be replaced
    // This Ok answers the message that the export was cancelled.
    ui::testing::setNextMessageAnswer(ui::answers::Ok);
    CancelProgress cancel;
    clickExport(window.get());
    // CancelProgress counts its presses of 取消; one press stops the export before any write.
    EXPECT_EQ(cancel.presses(), 1);
    EXPECT_EQ(shownTexts().value(1), QStringLiteral("导出已取消，没有写入文件。"));
    EXPECT_EQ(readBytes(xlsPath()), QByteArray("earlier"));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(child<QProgressBar>(window.get(), "进度条1")->isVisible());
}

TEST_F(ExportWindowTest, WritingTheFileTheProgressWindowOffersNoCancel)
{
    const auto window = openWindow();
    tickOnly(window.get(), { "卡号", "姓名" });
    ui::testing::setNextMessageAnswer(ui::answers::Ok);
    // WatchProgress records the states the progress window shows during the export.
    WatchProgress watch;
    clickExport(window.get());
    EXPECT_EQ(shownTexts(), QStringList { "导出成功！" });
    expectWritingWithoutCancel(watch);
}

TEST_F(ExportWindowTest, AFullDiskSaysWhyAndKeepsTheEarlierExport)
{
    // Mounts a 256 KiB folder over drive c.
    SizeLimitedFolder small(driveC(), 256 * 1024);
    if (!small.active())
        GTEST_SKIP() << "a size-limited file system cannot be mounted here (mounting needs the superuser)";
    const auto window = openWindow();
    tickOnly(window.get(), { "卡号" });
    writeBytes(xlsPath(), "earlier");
    // Fills the space left, so writing the workbook fails.
    SizeLimitedFolder::fillUp(driveC() + QStringLiteral("/filler"));
    ui::testing::setNextMessageAnswer(ui::answers::Ok);
    ui::testing::setNextMessageAnswer(ui::answers::Ok);
    clickExport(window.get());
    const QStringList texts = shownTexts();
    ASSERT_EQ(texts.size(), 2);
    EXPECT_TRUE(texts[1].startsWith(QStringLiteral("导出失败！")));
    EXPECT_TRUE(texts[1].contains(QStringLiteral("不能写入文件 %1：磁盘已满").arg(xlsPath())))
        << texts[1].toStdString();
    EXPECT_EQ(readBytes(xlsPath()), QByteArray("earlier"));
    // Hidden files are listed too, so a left-over partial file would show; only the filler and the
    // earlier export remain.
    EXPECT_EQ(QDir(driveC()).entryList(QDir::Files | QDir::Hidden),
        (QStringList { QStringLiteral("filler"), QStringLiteral("会员档案.xls") }));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(ExportWindowTest, MoreMembersThanOneSheetHoldsGoOnSheet2AndTheMessageSaysSo)
{
    {
        records::RecordTable members;
        ASSERT_TRUE(members.open(datastore::dataPath(datastore::memberTable)));
        ASSERT_TRUE(members.beginTransaction());
        // With K1 to K3 stored, this makes 65536 members in one transaction.
        for (int i = 4; i <= 65536; ++i)
            ASSERT_TRUE(members.addRecord(memberValues({ { "卡号", QStringLiteral("K%1").arg(i) } })));
        ASSERT_TRUE(members.commitTransaction());
    }
    const auto window = openWindow();
    tickOnly(window.get(), { "卡号" });
    ui::testing::setNextMessageAnswer(ui::answers::Ok);
    clickExport(window.get());
    EXPECT_TRUE(shownTexts().value(0).startsWith(QStringLiteral("导出成功！")));
    EXPECT_TRUE(shownTexts().value(0).contains(QStringLiteral("Sheet2"))) << shownTexts().value(0).toStdString();
    const ReadWorkbook book = readWorkbook(xlsPath());
    ASSERT_EQ(book.sheets.size(), 2);
    // Sheet1 holds 65536 rows, the header and K1 to K65535, so Sheet2 gets a header and only
    // K65536.
    EXPECT_EQ(book.sheets[0].size(), 65536);
    EXPECT_EQ(book.sheets[1], (QList<QStringList> { { "卡号" }, { "K65536" } }));
}

class TextExportWindowTest : public ExportWindowTest
{
protected:
    // Runs 开始导出 in the text window that 数据导出 opens, with `setUp` choosing its options first.
    void exportText(const std::function<void(QWidget&)>& setUp, const QStringList& fields = { "卡号", "姓名", "年薪" })
    {
        const auto window = openWindow();
        tickOnly(window.get(), fields);
        child<QRadioButton>(window.get(), "单选框4")->setChecked(true);
        ui::testing::expectDialog([&](QWidget& dialog) {
            setUp(dialog);
            clickExport(&dialog);
            EXPECT_FALSE(child<QWidget>(&dialog, "外形框1")->isVisible());
            EXPECT_EQ(QApplication::overrideCursor(), nullptr);
            QTest::mouseClick(child<QPushButton>(&dialog, "超级按钮2"), Qt::LeftButton);
        });
        clickExport(window.get());
        // The text window is gone after the handler closes it.
        EXPECT_FALSE(window->findChild<QWidget*>(QStringLiteral("TextExportWindow")));
    }

    // Checks a mode's radio button and, when an edit box is named, puts text into it.
    static void choose(QWidget& dialog, const char* radio, const char* edit = nullptr, const QString& text = {})
    {
        child<QRadioButton>(&dialog, radio)->setChecked(true);
        if (edit)
            child<QLineEdit>(&dialog, edit)->setText(text);
    }
};

TEST_F(TextExportWindowTest, WritesEachModeIntoItsFile)
{
    struct Case
    {
        const char* radio;
        const char* edit;
        QString text;
        QString file;
        QByteArray content;
    };
    // Output is GB18030 or GBK bytes with CRLF line ends, and width counts bytes: at width 3 each
    // field is cut or padded to 3 bytes with no separator, so 张三 becomes "张 " and 5万,税后 becomes
    // 5万, and K3's empty salary becomes three blanks. With a comma separator, values holding a
    // comma or quote are quoted with quotes doubled and a separator ends every line; with "||"
    // only the quoted value is quoted.
    const QList<Case> cases {
        { "单选框1", nullptr, {}, "会员档案.txt",
            gbk("K1    张三    5万,税后    \r\nK2    李四    说\"8万\"    \r\nK3    王五        \r\n") },
        { "单选框2", "编辑框4", "3", "会员档案.txt", gbk("K1 张 5万\r\nK2 李 说\"\r\nK3 王    \r\n") },
        { "单选框3", "编辑框5", ",", "会员档案.csv",
            gbk("K1,张三,\"5万,税后\",\r\nK2,李四,\"说\"\"8万\"\"\",\r\nK3,王五,,\r\n") },
        { "单选框3", "编辑框5", "||", "会员档案.csv",
            gbk("K1||张三||5万,税后||\r\nK2||李四||\"说\"\"8万\"\"\"||\r\nK3||王五||||\r\n") },
        // An empty separator joins the values as they are.
        { "单选框3", "编辑框5", "", "会员档案.csv", gbk("K1张三5万,税后\r\nK2李四说\"8万\"\r\nK3王五\r\n") },
    };
    for (const Case& c : cases) {
        // Removes the file first so no replace question comes before the success message.
        QFile::remove(driveC() + QLatin1Char('/') + c.file);
        ui::testing::setNextMessageAnswer(ui::answers::Ok);
        exportText([&](QWidget& dialog) { choose(dialog, c.radio, c.edit, c.text); });
        EXPECT_EQ(shownTexts(), QStringList { "导出数据成功" }) << c.radio << " " << c.text.toStdString();
        EXPECT_EQ(readBytes(driveC() + QLatin1Char('/') + c.file), c.content) << c.radio << " " << c.text.toStdString();
        ui::testing::reset();
        ui::testing::setTestMode(true);
    }
}

// The progress frame that shows while the file is written makes room for itself; afterwards the window
// has its size of before again, so its buttons are where they were for the next export.
TEST_F(TextExportWindowTest, TheWindowShrinksBackAfterTheProgressFrameHides)
{
    const auto window = openWindow();
    tickOnly(window.get(), { "卡号", "姓名" });
    child<QRadioButton>(window.get(), "单选框4")->setChecked(true);
    QSize before, after;
    QPoint startButton, startButtonAfter;
    ui::testing::expectDialog([&](QWidget& dialog) {
        // Lets the layout settle before the size and button position are measured, and again after
        // the export.
        QCoreApplication::processEvents();
        before = dialog.size();
        QPushButton* start = child<QPushButton>(&dialog, "超级按钮1");
        startButton = start->mapTo(&dialog, QPoint(0, 0));
        ui::testing::setNextMessageAnswer(ui::answers::Ok);
        clickExport(&dialog);
        QCoreApplication::processEvents();
        after = dialog.size();
        startButtonAfter = start->mapTo(&dialog, QPoint(0, 0));
        QTest::mouseClick(child<QPushButton>(&dialog, "超级按钮2"), Qt::LeftButton);
    });
    clickExport(window.get());
    EXPECT_EQ(shownTexts(), QStringList { "导出数据成功" });
    ASSERT_TRUE(before.isValid());
    EXPECT_EQ(after, before);
    EXPECT_EQ(startButtonAfter, startButton);
}

TEST_F(TextExportWindowTest, CancelledInItsProgressWindowTheExportWritesNothing)
{
    const QString path = driveC() + QStringLiteral("/会员档案.txt");
    writeBytes(path, "earlier");
    ui::testing::setNextMessageAnswer(ui::answers::Ok); // the earlier file may be replaced
    ui::testing::setNextMessageAnswer(ui::answers::Ok);
    CancelProgress cancel;
    exportText([&](QWidget& dialog) { choose(dialog, "单选框1"); });
    EXPECT_EQ(cancel.presses(), 1);
    EXPECT_EQ(shownTexts().value(1), QStringLiteral("导出已取消，没有写入文件。"));
    EXPECT_EQ(readBytes(path), QByteArray("earlier"));
}

TEST_F(TextExportWindowTest, WritingTheFileTheProgressWindowOffersNoCancel)
{
    ui::testing::setNextMessageAnswer(ui::answers::Ok);
    WatchProgress watch;
    exportText([&](QWidget& dialog) { choose(dialog, "单选框1"); });
    EXPECT_EQ(shownTexts(), QStringList { "导出数据成功" });
    expectWritingWithoutCancel(watch);
}

TEST_F(TextExportWindowTest, BadOptionsAreRefusedBeforeAnythingIsWritten)
{
    // Widths 1, 2.5, x and empty are refused with a warning before anything is written; 3 and 4
    // are accepted in other tests.
    const QList<std::pair<QString, const char*>> cases { { "1", "单选框2" }, { "2.5", "单选框2" }, { "x", "单选框2" },
        { "", "单选框2" } };
    for (const auto& [text, radio] : cases) {
        ui::testing::setNextMessageAnswer(ui::answers::Ok);
        // clang before 16 does not capture a structured binding in a lambda.
        exportText([&, &text = text, radio = radio](QWidget& dialog) {
            // Every case here checks 单选框2, so its width box 编辑框4 is filled.
            choose(dialog, radio, std::strcmp(radio, "单选框2") == 0 ? "编辑框4" : "编辑框5", text);
        });
        ASSERT_EQ(ui::testing::shownMessages().size(), 1) << text.toStdString();
        EXPECT_EQ(ui::testing::shownMessages()[0].flags, ui::messageflags::Warning);
        EXPECT_FALSE(QFile::exists(driveC() + QStringLiteral("/会员档案.txt")));
        EXPECT_FALSE(QFile::exists(driveC() + QStringLiteral("/会员档案.csv")));
        ui::testing::reset();
        ui::testing::setTestMode(true);
    }
}

TEST_F(TextExportWindowTest, TypingAWidthWhileBlanksAreChosenSwitchesToFixedWidth)
{
    // The first Ok answers the message about typing into an unchosen option, the second the
    // success message.
    ui::testing::setNextMessageAnswer(ui::answers::Ok);
    ui::testing::setNextMessageAnswer(ui::answers::Ok);
    exportText([&](QWidget& dialog) {
        QLineEdit* width = child<QLineEdit>(&dialog, "编辑框4");
        // Selecting all makes the typed 4 replace the box's text.
        width->selectAll();
        QTest::keyClicks(width, "4");
        ASSERT_EQ(ui::testing::shownMessages().size(), 1);
        EXPECT_EQ(ui::testing::shownMessages()[0].text, QStringLiteral("未选中本选项，不能输入"));
        EXPECT_EQ(ui::testing::shownMessages()[0].flags, 0);
        EXPECT_TRUE(ui::testing::shownMessages()[0].title.isEmpty());
        // After the message the fixed-width option is chosen and the typed width kept, so the
        // export uses width 4: "K1  ", "张三" and "5万,".
        EXPECT_TRUE(child<QRadioButton>(&dialog, "单选框2")->isChecked());
        EXPECT_EQ(width->text(), QStringLiteral("4"));
    });
    EXPECT_EQ(readBytes(driveC() + QStringLiteral("/会员档案.txt")),
        gbk("K1  张三5万,\r\nK2  李四说\"8\r\nK3  王五    \r\n"));
}

TEST_F(TextExportWindowTest, AFullDiskSaysWhyAndKeepsTheEarlierFile)
{
    SizeLimitedFolder small(driveC(), 256 * 1024);
    if (!small.active())
        GTEST_SKIP() << "a size-limited file system cannot be mounted here (mounting needs the superuser)";
    const QString path = driveC() + QStringLiteral("/会员档案.txt");
    writeBytes(path, "earlier");
    SizeLimitedFolder::fillUp(driveC() + QStringLiteral("/filler"));
    ui::testing::setNextMessageAnswer(ui::answers::Ok);
    ui::testing::setNextMessageAnswer(ui::answers::Ok);
    // The mode as the text window opens it, with no option changed.
    exportText([](QWidget&) {});
    const QList<ui::testing::ShownMessage> shown = ui::testing::shownMessages();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_TRUE(shown[1].text.startsWith(QStringLiteral("导出数据失败")));
    EXPECT_TRUE(shown[1].text.contains(QStringLiteral("不能写入文件 %1：磁盘已满").arg(path)))
        << shown[1].text.toStdString();
    EXPECT_EQ(shown[1].flags, ui::messageflags::Warning);
    EXPECT_EQ(readBytes(path), QByteArray("earlier"));
    // Only the filler and the earlier file are left, so the failed write leaves no partial file.
    EXPECT_EQ(QDir(driveC()).entryList(QDir::Files | QDir::Hidden),
        (QStringList { QStringLiteral("filler"), QStringLiteral("会员档案.txt") }));
}

} // namespace
