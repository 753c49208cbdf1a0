/*
 * Tests that ui::setUpChineseProgram makes the program look Chinese even when it starts under the
 * C locale. This covers calendar month and weekday names, Qt's own non-native file dialog with
 * Chinese labels, sizes, dates and fitted columns, message boxes titled with the program name, and
 * loaded windows wide enough for their title. The fixture turns on ui::testing's test mode and
 * turns any unexpected dialog into a test failure. Tests that need a real modal file dialog switch
 * test mode off and inspect the dialog from a zero-delay QTimer callback, which runs inside the
 * dialog's own event loop.
 */
#include "common/ui/Application.h"
#include "common/ui/FileDialogs.h"
#include "common/ui/MessageBox.h"
#include "common/ui/UiTesting.h"
#include "common/ui/WindowLoader.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCalendarWidget>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

namespace {

const QString programTitle = QStringLiteral("鸿雁佳期名录簿册");

// Only ASCII letters count, so Chinese text, digits and punctuation give false while any leftover
// English word is caught.
bool hasLatinLetters(const QString& text)
{
    for (const QChar c : text) {
        if ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')))
            return true;
    }
    return false;
}

// Each test starts as a program under an English system: the default locale is the C locale until the
// program sets itself up.
class ChineseProgram : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ui::testing::setTestMode(true);
        ui::testing::reset();
        ui::testing::setUnexpectedDialogHandler(
            [](const QString& description) { ADD_FAILURE() << "unexpected " << description.toStdString(); });
        // Forcing the C locale as default imitates an English system. setUpChineseProgram, called
        // next, must replace it, which the first test checks through QLocale().language().
        QLocale::setDefault(QLocale::c());
        ui::setUpChineseProgram(*QCoreApplication::instance(), programTitle);
    }
    void TearDown() override
    {
        ui::testing::reset();
        // Test mode is switched back on because some tests turn it off to get real dialogs.
        ui::testing::setTestMode(true);
    }
};

TEST_F(ChineseProgram, DatePickersNameMonthsAndDaysInChineseWhateverTheSystemLocale)
{
    EXPECT_EQ(QLocale().language(), QLocale::Chinese);
    QCalendarWidget calendar;
    calendar.setSelectedDate(QDate(2006, 5, 3));
    calendar.show();
    // qt_calendar_monthbutton is the object name Qt gives the month button inside QCalendarWidget.
    auto* month = calendar.findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton"));
    ASSERT_NE(month, nullptr);
    EXPECT_EQ(month->text(), QStringLiteral("五月"));
    // The day-of-week header of the month table.
    auto* days = calendar.findChild<QAbstractItemView*>();
    ASSERT_NE(days, nullptr);
    QStringList header;
    // Row 0 of the month table's model holds the weekday names. The column holding Monday depends
    // on the locale's first day of the week, so the test only asks that some column reads 周一.
    for (int column = 0; column < 7; ++column)
        header << days->model()->index(0, column).data().toString();
    EXPECT_TRUE(header.contains(QStringLiteral("周一"))) << header.join(QLatin1Char(' ')).toStdString();
}

TEST_F(ChineseProgram, FileDialogIsQtsOwnAndReadsChinese)
{
    // With test mode off, openFileName shows a real modal QFileDialog, which the timer callback
    // inspects and then rejects.
    ui::testing::setTestMode(false);
    QString fileNameLabel;
    QStringList columns;
    bool nativeDialog = true;
    // A zero-delay timer fires once the dialog's event loop is running, when the dialog is the
    // active modal widget.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        nativeDialog = !dialog->testOption(QFileDialog::DontUseNativeDialog);
        if (auto* label = dialog->findChild<QLabel*>(QStringLiteral("fileNameLabel")))
            fileNameLabel = label->text();
        if (auto* details = dialog->findChild<QTreeView*>(QStringLiteral("treeView"))) {
            for (int column = 0; column < details->model()->columnCount(); ++column)
                columns << details->model()->headerData(column, Qt::Horizontal).toString();
        }
        // Rejecting ends the dialog, so openFileName returns no value.
        dialog->reject();
    });
    EXPECT_FALSE(ui::openFileName(QStringLiteral("选择照片"), QStringLiteral("图片(*.jpg)|*.jpg")).has_value());
    EXPECT_FALSE(nativeDialog);
    EXPECT_FALSE(fileNameLabel.isEmpty());
    // The mnemonic (&N) is removed first, because its N is Latin even in an otherwise Chinese
    // label.
    EXPECT_FALSE(hasLatinLetters(QString(fileNameLabel).remove(QStringLiteral("(&N)")))) << fileNameLabel.toStdString();
    ASSERT_FALSE(columns.isEmpty());
    EXPECT_EQ(columns.first(), QStringLiteral("名称"));
    for (const QString& column : columns)
        EXPECT_FALSE(hasLatinLetters(column)) << column.toStdString();
    // The kind of a folder, which Qt's translation leaves in English.
    EXPECT_EQ(QFileIconProvider().type(QFileInfo(QDir::tempPath())), QStringLiteral("文件夹"));
}

// Whatever the system's locale (LANG=C included), the file dialog writes sizes and dates the Chinese way,
// its columns are as wide as their texts once the folder is read, and each can be widened.
TEST_F(ChineseProgram, FileDialogDatesAndSizesAreChineseAndItsColumnsFitAndWiden)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("会员照片.jpg"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // 15872 bytes is 15.5 × 1024, which gives the "15.5 kB" size text expected below.
        file.write(QByteArray(15872, 'x'));
        file.close();
        // setFileTime works on an open file. Setting it after the write and close keeps the
        // written data from moving the modification time.
        ASSERT_TRUE(file.open(QIODevice::Append));
        ASSERT_TRUE(file.setFileTime(QDateTime(QDate(2026, 1, 15), QTime(9, 5)), QFileDevice::FileModificationTime));
    }
    ui::testing::setTestMode(false);
    QStringList texts;
    QList<int> widths;
    QList<int> needed;
    QList<QHeaderView::ResizeMode> modes;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        auto* details = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
        ASSERT_NE(details, nullptr);
        QAbstractItemModel* model = details->model();
        QModelIndex row;
        // The dialog's model reads the folder asynchronously, so the row is polled for with
        // qWaitFor until it appears or the wait times out.
        EXPECT_TRUE(QTest::qWaitFor([&] {
            const QModelIndex root = details->rootIndex();
            for (int r = 0; r < model->rowCount(root); ++r)
                if (model->index(r, 0, root).data().toString() == QStringLiteral("会员照片.jpg"))
                    row = model->index(r, 0, root);
            return row.isValid();
        }));
        // The columns are fitted once the folder has been read.
        EXPECT_TRUE(QTest::qWaitFor([&] {
            const QString date = row.siblingAtColumn(3).data().toString();
            return details->header()->sectionSize(3) > details->fontMetrics().horizontalAdvance(date);
        }));
        for (int column = 0; column < model->columnCount(); ++column) {
            const QString text = row.siblingAtColumn(column).data().toString();
            texts << text;
            widths << details->header()->sectionSize(column);
            needed << details->fontMetrics().horizontalAdvance(text);
            modes << details->header()->sectionResizeMode(column);
        }
        dialog->reject();
    });
    EXPECT_FALSE(ui::openFileName(QStringLiteral("选择照片"), QStringLiteral("图片(*.jpg)|*.jpg"), folder.path()));
    // The columns are name, size, kind and date, so index 1 is the size and index 3 is the date.
    ASSERT_EQ(texts.size(), 4);
    EXPECT_EQ(texts[1], QStringLiteral("15.5 kB"));
    EXPECT_EQ(texts[3], QStringLiteral("2026/1/15 09:05"));
    // Column 0, the name, is left out. Each other column must be wider than its text and remain
    // Interactive so the user can widen it.
    for (int column = 1; column < 4; ++column) {
        EXPECT_GT(widths[column], needed[column]) << texts[column].toStdString();
        EXPECT_EQ(modes[column], QHeaderView::Interactive) << column;
    }
}

TEST_F(ChineseProgram, BoxesWithoutATitleShowTheProgramNameAndEveryTitleFits)
{
    const struct
    {
        QString title;
        QString shown;
    } cases[] = {
        { QString(), programTitle },
        { QStringLiteral("提示信息："), QStringLiteral("提示信息：") },
        { QStringLiteral("错误"), QStringLiteral("错误") },
    };
    for (const auto& c : cases) {
        // An empty title must show the program's name, and any other title shows as given. Each
        // box must be at least titleBarWidth of the shown title so the title is not cut.
        const auto box = ui::createMessageBox(QStringLiteral("卡号必须输入！"), 64, c.title, nullptr);
        box->show();
        EXPECT_EQ(box->windowTitle(), c.shown);
        EXPECT_GE(box->width(), ui::titleBarWidth(c.shown)) << c.shown.toStdString();
        box->hide();
    }
    // The record of the box keeps the title the caller gave.
    ui::testing::setNextMessageAnswer(0);
    ui::messageBox(QStringLiteral("卡号必须输入！"), 64);
    EXPECT_TRUE(ui::testing::shownMessages().constFirst().title.isEmpty());
}

TEST_F(ChineseProgram, LoadedWindowsAreWideEnoughForTheirTitle)
{
    const QString title = QStringLiteral("选择要打印的卡片内容");
    struct Case
    {
        const char* what;
        std::function<void(QDialog&)> size;
    } cases[] = {
        { "laid out", [](QDialog&) {} },
        { "fixed size", [](QDialog& d) { d.setFixedSize(120, 80); } },
    };
    for (const Case& c : cases) {
        QDialog dialog;
        dialog.setObjectName(QStringLiteral("Small"));
        dialog.setWindowTitle(title);
        auto* layout = new QVBoxLayout(&dialog);
        layout->addWidget(new QPushButton(QStringLiteral("确 定")));
        c.size(dialog);
        int width = 0;
        // expectDialog takes the next dialog loadDialog shows. The handler records its width and
        // accepts it so that loadDialog returns.
        ui::testing::expectDialog([&width](QWidget& shown) {
            width = shown.width();
            static_cast<QDialog&>(shown).accept();
        });
        ui::loadDialog(dialog);
        EXPECT_GE(width, ui::titleBarWidth(title)) << c.what;
    }

    // A window with no title of its own: loadIndependent must size it for the program's name,
    // which its title bar shows.
    auto* window = new QWidget;
    window->setObjectName(QStringLiteral("Independent"));
    window->setFixedSize(60, 40);
    ui::loadIndependent(window);
    EXPECT_GE(window->width(), ui::titleBarWidth(programTitle)) << "no title of its own: the program's name";
    window->close();
}

} // namespace
