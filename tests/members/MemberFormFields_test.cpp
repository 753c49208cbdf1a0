/*
 * Runs the same checks of the shared member form rows against the entry window and the card
 * window, chosen by the test parameter. SetUp stores member K1, builds a main window, refreshes
 * its list and selects row 0. openWindow then builds the window under test with the main window
 * and finds its MemberFormFields child as form. The checks cover category combo boxes filled from
 * their list files, picking an item into its box, writing a date chosen from a calendar, and
 * editing a category list through its button.
 */
#include "tests/members/MemberFixtures.h"
#include "tests/support/TestSupport.h"

#include "app/CommandWiring.h"
#include "common/DateTime.h"
#include "common/settings/InstallationSettings.h"
#include "common/ui/UiTesting.h"
#include "foundation/logic/ProgramState.h"
#include "foundation/windows/CategoryListEditorWindow.h"
#include "members/windows/MainWindow.h"
#include "members/windows/MemberCardWindow.h"
#include "members/windows/MemberEntryWindow.h"
#include "members/windows/MemberFormFields.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include <memory>

using namespace memberfixtures;
namespace testing_ui = ui::testing;

namespace {

// Items in index order; an empty combo box gives an empty list.
QStringList itemsOf(const QComboBox* list)
{
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->itemText(i);
    return items;
}

// The same rows in the entry window (false) and in the card window (true).
class MemberFormFieldsTest : public WindowTest, public ::testing::WithParamInterface<bool>
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        programState().currentOperatorName = QStringLiteral("管理员");
        addStoredMember(sampleMember(QStringLiteral("K1"), QStringLiteral("甲")));
        main.reset(newMainWindow());
        main->refreshMemberList();
        // The row is selected before openWindow, so the selection is already in place when the
        // card window is built.
        main->setSelectedMemberRow(0);
    }
    void TearDown() override
    {
        // The window is destroyed before the main window it was built with.
        window.reset();
        main.reset();
        WindowTest::TearDown();
    }
    void openWindow()
    {
        // True builds the card window with an empty report-choice opener, false the entry window;
        // both are held as a plain QWidget.
        if (GetParam())
            window = std::make_unique<MemberCardWindow>(
                main.get(), main.get(), MemberCardWindow::ReportChoiceOpener(), main.get());
        else
            window = std::make_unique<MemberEntryWindow>(main.get(), main.get());
        window->show();
        form = window->findChild<MemberFormFields*>();
        ASSERT_NE(form, nullptr);
    }
    QComboBox* list(int position) const
    {
        // Combo boxes are named 组合框 followed by the field position.
        return window->findChild<QComboBox*>(QStringLiteral("组合框%1").arg(position));
    }

    std::unique_ptr<MainWindow> main;
    std::unique_ptr<QWidget> window;
    MemberFormFields* form = nullptr;
};

TEST_P(MemberFormFieldsTest, CategoryListsHoldTheirFilesInOrderAndMissingFilesAreCreated)
{
    // 民族's list file is written with an empty item and a duplicate, and 年薪's file is removed, both
    // before the window opens.
    ASSERT_TRUE(datastore::writeCategoryList(
        QStringLiteral("民族"), { QStringLiteral("汉族"), QString(), QStringLiteral("回族"), QStringLiteral("汉族") }));
    ASSERT_TRUE(QFile::remove(datastore::categoryListPath(QStringLiteral("年薪"))));
    openWindow();
    // Items appear exactly as stored, keeping their order, the empty item and the duplicate.
    EXPECT_EQ(itemsOf(list(6)),
        (QStringList { QStringLiteral("汉族"), QString(), QStringLiteral("回族"), QStringLiteral("汉族") }));
    // A missing list file gives an empty combo box, and the file is created when the window opens.
    EXPECT_TRUE(itemsOf(list(29)).isEmpty());
    EXPECT_TRUE(QFileInfo::exists(datastore::categoryListPath(QStringLiteral("年薪"))));
    const QStringList categories = datastore::categoryNames();
    // Every category's combo box, found at the category's field position, matches its file and has
    // a button 按钮 plus the position, captioned |.
    for (const QString& category : categories) {
        const int position = member::fieldPosition(category);
        EXPECT_EQ(itemsOf(list(position)), datastore::readCategoryList(category)) << category.toStdString();
        auto* button = window->findChild<QPushButton*>(QStringLiteral("按钮%1").arg(position));
        ASSERT_NE(button, nullptr) << category.toStdString();
        EXPECT_EQ(button->text(), QStringLiteral("|"));
    }
    // The sex list holds its two fixed items and is not read from a category file.
    EXPECT_EQ(itemsOf(list(4)), (QStringList { QStringLiteral("男"), QStringLiteral("女") }));
}

TEST_P(MemberFormFieldsTest, PickingAnItemReplacesTheBoxText)
{
    openWindow();
    // The box first holds a text that is not in the list, to show that picking overwrites it.
    form->setFieldText(4, QStringLiteral("未知"));
    emit list(4)->activated(1);
    EXPECT_EQ(form->fieldText(4), QStringLiteral("女"));
    ASSERT_GT(list(17)->count(), 1);
    emit list(17)->activated(1);
    EXPECT_EQ(form->fieldText(17), list(17)->itemText(1));
    EXPECT_EQ(form->fieldText(4), QStringLiteral("女")) << "each list writes its own box only";
}

TEST_P(MemberFormFieldsTest, ChosenDatesWriteTheDateTextOnly)
{
    openWindow();
    for (const int position : { 1, 5 }) {
        // Each date box is a tool button whose menu holds a calendar; clicking a date writes only
        // its date text into the box.
        auto* dateBox = window->findChild<QToolButton*>(QStringLiteral("日期框%1").arg(position));
        ASSERT_NE(dateBox, nullptr);
        auto* calendar = dateBox->menu()->findChild<QCalendarWidget*>();
        ASSERT_NE(calendar, nullptr);
        emit calendar->clicked(QDate(2006, 5, 3));
        // The written text equals datetime's text for that date, which here is 2006-05-03.
        EXPECT_EQ(form->fieldText(position), datetime::dateTimeToText(datetime::fromDate(2006, 5, 3)));
        EXPECT_EQ(form->fieldText(position), QStringLiteral("2006-05-03"));
    }
}

// 退 出 refills the window's lists at once; the title-bar close leaves them until the window opens again.
TEST_P(MemberFormFieldsTest, CategoryButtonEditsTheListAndTheExitRefillsIt)
{
    // For the card window only, the first operator record's rights field is set to 否, written
    // enciphered with the installation's password key.
    if (GetParam()) {
        records::RecordTable dlmm;
        ASSERT_TRUE(dlmm.open(datastore::dataPath(datastore::operatorTable)) && dlmm.firstRecord());
        ASSERT_TRUE(datastore::writeEnciphered(
            dlmm, datastore::operatorRightsField, QStringLiteral("否"), InstallationSettings::get().passwordKey));
    }
    openWindow();
    const QStringList before = itemsOf(list(23));
    for (const bool viaExit : { true, false }) {
        const QString value = viaExit ? QStringLiteral("再婚") : QStringLiteral("分居");
        // The queued editor handler adds the value with 超级按钮1, then leaves either by 超级按钮3 or by
        // the title-bar close.
        testing_ui::expectDialog([value, viaExit](QWidget& editor) {
            editor.findChild<QLineEdit*>(QStringLiteral("编辑框1"))->setText(value);
            editor.findChild<QPushButton*>(QStringLiteral("超级按钮1"))->click();
            if (viaExit)
                editor.findChild<QPushButton*>(QStringLiteral("超级按钮3"))->click();
            else
                editor.close();
        });
        window->findChild<QPushButton*>(QStringLiteral("按钮23"))->click();
        // The button presets the category name that the editor opens on.
        EXPECT_EQ(programState().presetCategoryName, QStringLiteral("婚姻情况"));
    }
    const QStringList afterExit = before + QStringList { QStringLiteral("再婚") };
    const QStringList afterBoth = afterExit + QStringList { QStringLiteral("分居") };
    // Both values reach the file, but the window's list shows only the one saved before the 超级按钮3
    // exit.
    EXPECT_EQ(datastore::readCategoryList(QStringLiteral("婚姻情况")), afterBoth);
    EXPECT_EQ(itemsOf(list(23)), afterExit);
    // Each button click loaded one editor window, and the first was loaded as a dialog.
    const auto loaded = testing_ui::loadedWindows();
    ASSERT_EQ(loaded.size(), 2);
    EXPECT_EQ(loaded[0].objectName, QStringLiteral("CategoryListEditorWindow"));
    EXPECT_TRUE(loaded[0].dialog);
}

// Instances are named Entry and Card after the parameter.
INSTANTIATE_TEST_SUITE_P(EntryAndCard, MemberFormFieldsTest, ::testing::Values(false, true),
    [](const auto& info) { return info.param ? std::string("Card") : std::string("Entry"); });

} // namespace
