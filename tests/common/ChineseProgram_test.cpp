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
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

namespace {

const QString programTitle = QStringLiteral("鸿雁佳期名录簿册");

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
        QLocale::setDefault(QLocale::c());
        ui::setUpChineseProgram(*QCoreApplication::instance(), programTitle);
    }
    void TearDown() override
    {
        ui::testing::reset();
        ui::testing::setTestMode(true);
    }
};

TEST_F(ChineseProgram, DatePickersNameMonthsAndDaysInChineseWhateverTheSystemLocale)
{
    EXPECT_EQ(QLocale().language(), QLocale::Chinese);
    QCalendarWidget calendar;
    calendar.setSelectedDate(QDate(2006, 5, 3));
    calendar.show();
    auto* month = calendar.findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton"));
    ASSERT_NE(month, nullptr);
    EXPECT_EQ(month->text(), QStringLiteral("五月"));
    // The day-of-week header of the month table.
    auto* days = calendar.findChild<QAbstractItemView*>();
    ASSERT_NE(days, nullptr);
    QStringList header;
    for (int column = 0; column < 7; ++column)
        header << days->model()->index(0, column).data().toString();
    EXPECT_TRUE(header.contains(QStringLiteral("周一"))) << header.join(QLatin1Char(' ')).toStdString();
}

TEST_F(ChineseProgram, FileDialogIsQtsOwnAndReadsChinese)
{
    ui::testing::setTestMode(false);
    QString fileNameLabel;
    QStringList columns;
    bool nativeDialog = true;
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
        dialog->reject();
    });
    EXPECT_FALSE(ui::openFileName(QStringLiteral("选择照片"), QStringLiteral("图片(*.jpg)|*.jpg")).has_value());
    EXPECT_FALSE(nativeDialog);
    EXPECT_FALSE(fileNameLabel.isEmpty());
    EXPECT_FALSE(hasLatinLetters(QString(fileNameLabel).remove(QStringLiteral("(&N)")))) << fileNameLabel.toStdString();
    ASSERT_FALSE(columns.isEmpty());
    EXPECT_EQ(columns.first(), QStringLiteral("名称"));
    for (const QString& column : columns)
        EXPECT_FALSE(hasLatinLetters(column)) << column.toStdString();
    // The kind of a folder, which Qt's translation leaves in English.
    EXPECT_EQ(QFileIconProvider().type(QFileInfo(QDir::tempPath())), QStringLiteral("文件夹"));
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
        ui::testing::expectDialog([&width](QWidget& shown) {
            width = shown.width();
            static_cast<QDialog&>(shown).accept();
        });
        ui::loadDialog(dialog);
        EXPECT_GE(width, ui::titleBarWidth(title)) << c.what;
    }

    auto* window = new QWidget;
    window->setObjectName(QStringLiteral("Independent"));
    window->setFixedSize(60, 40);
    ui::loadIndependent(window);
    EXPECT_GE(window->width(), ui::titleBarWidth(programTitle)) << "no title of its own: the program's name";
    window->close();
}

} // namespace
