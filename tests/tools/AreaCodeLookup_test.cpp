/*
 * These tests exercise AreaCodeLookupWindow against a four-row qh table that SetUp rebuilds under
 * the installation's table password, so every expected result is known. searchFor submits a
 * keyword either with the button or with Return, and shownCities reads the grid's second column
 * back. The tests cover matching rules, the encrypted result table and its removal on exit, how
 * often a table key is derived, zoom kept between openings, and the error on an unreadable table.
 */
#include "common/grid/GridDataSource.h"
#include "common/grid/GridSheet.h"
#include "common/grid/GridWidget.h"
#include "common/records/RecordTable.h"
#include "common/records/TableCrypto.h"
#include "common/settings/InstallationSettings.h"
#include "common/ui/MessageBox.h"
#include "common/ui/UiTesting.h"
#include "foundation/logic/DataStore.h"
#include "tests/support/Eventually.h"
#include "tests/support/TestSupport.h"
#include "tools/logic/PostalCodes.h"
#include "tools/windows/AreaCodeLookupWindow.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using records::RecordTable;
using records::Value;

namespace {

class AreaCodeLookupTest : public WindowTest
{
protected:
    // A small qh under the installation's table password, so that every result is known.
    void SetUp() override
    {
        // The installed table is opened only to take its field list. createTable then makes an
        // empty table with those fields at the same path, under the same password, and the four
        // rows replace the installed contents.
        WindowTest::SetUp();
        RecordTable installed;
        ASSERT_TRUE(
            installed.open(datastore::dataPath(datastore::postalCodeTable), postalcodes::postalTablePassword()));
        const auto fields = installed.fields();
        installed.close();
        const QString path = datastore::dataPath(datastore::postalCodeTable);
        ASSERT_TRUE(RecordTable::createTable(path, fields, nullptr, postalcodes::postalTablePassword()));
        RecordTable qh;
        ASSERT_TRUE(qh.open(path, postalcodes::postalTablePassword()));
        const QList<QStringList> rows = {
            { "北京", "北京", "100000", "010" },
            { "江苏", "南京", "210000", "025" },
            { "广东", "深圳", "518000", "0755" },
            { "HK", "Hong Kong", "999077", "852" },
        };
        for (const QStringList& row : rows)
            ASSERT_TRUE(qh.addRecord({ Value(row[0]), Value(row[1]), Value(row[2]), Value(row[3]) }));
    }

    void searchFor(AreaCodeLookupWindow& window, const QString& keyword, bool byEnter = false)
    {
        auto* box = window.findChild<QLineEdit*>(QStringLiteral("编辑框1"));
        box->setText(keyword);
        // Return in the keyword box and a click on 按钮1 must both run the search.
        if (byEnter)
            QTest::keyClick(box, Qt::Key_Return);
        else
            QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("按钮1")), Qt::LeftButton);
    }

    QStringList shownCities(AreaCodeLookupWindow& window)
    {
        QStringList cities;
        const GridSheet& sheet = window.dataSource()->sheet();
        for (int row = 1; row <= sheet.sheetRowCount(); ++row)
            cities << sheet.cellText(row, 2);
        return cities;
    }
};

TEST_F(AreaCodeLookupTest, FindsTheRecordsHoldingTheKeywordInAnyOfTheFourFieldsWithLetterCase)
{
    AreaCodeLookupWindow window;
    window.show();
    EXPECT_EQ(window.dataSource()->sheet().sheetRowCount(), 0);
    struct Case
    {
        const char* keyword;
        QStringList cities;
    };
    // All four postcodes contain a 0, so "0" finds every row. "hong" finds nothing while "Hong"
    // finds Hong Kong, so matching keeps letter case. Cases with exactly one result search by
    // Return and the rest by the button.
    const QList<Case> cases = {
        { "0", { "北京", "南京", "深圳", "Hong Kong" } },
        { "京", { "北京", "南京" } },
        { "0755", { "深圳" } },
        { "Hong", { "Hong Kong" } },
        { "hong", {} },
        { "江苏", { "南京" } },
        { "广州", {} },
    };
    for (const Case& c : cases) {
        searchFor(window, QString::fromUtf8(c.keyword), c.cities.size() == 1);
        EXPECT_EQ(shownCities(window), c.cities) << c.keyword;
    }
    EXPECT_EQ(window.dataSource()->columnTitle(3), QStringLiteral("邮政编码"));
    EXPECT_TRUE(ui::testing::shownMessages().isEmpty());
}

// The UTF-8 bytes of 深圳 are absent from the result file, and opening it without the password
// fails. Exit through 按钮2 deletes the file and hides the window.
TEST_F(AreaCodeLookupTest, TheResultTableIsProtectedByThePasswordAndExitRemovesIt)
{
    AreaCodeLookupWindow window;
    window.show();
    searchFor(window, QStringLiteral("深圳"));
    const QString file = postalcodes::resultTablePath() + QStringLiteral(".edb");
    ASSERT_TRUE(QFile::exists(file));
    EXPECT_FALSE(readBytes(file).contains(QStringLiteral("深圳").toUtf8()));
    RecordTable withoutPassword;
    EXPECT_FALSE(withoutPassword.open(postalcodes::resultTablePath()));
    RecordTable withPassword;
    ASSERT_TRUE(withPassword.open(postalcodes::resultTablePath(), postalcodes::postalTablePassword()));
    EXPECT_EQ(withPassword.recordCount(), 1);
    withPassword.close();

    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("按钮2")), Qt::LeftButton);
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_FALSE(window.isVisible());
}

TEST_F(AreaCodeLookupTest, SearchesDeriveNoKeyOnceTheTablePasswordsKeyIsKnown)
{
    // SetUp opened qh: this run knows the key of its password and salt. A search reads qh, writes qhcx and
    // shows it, all under that key.
    const int derived = records::TableKey::derivationCount();
    AreaCodeLookupWindow window;
    window.show();
    searchFor(window, QStringLiteral("南京"));
    searchFor(window, QStringLiteral("0"));
    EXPECT_EQ(shownCities(window).size(), 4);
    EXPECT_EQ(records::TableKey::derivationCount(), derived);
    EXPECT_TRUE(ui::testing::shownMessages().isEmpty());
}

// The first search of a program run has the slow part behind it: the window makes the key of qh's table
// password while the operator types the keyword, and the search makes none of its own.
TEST_F(AreaCodeLookupTest, TheWindowMakesTheTableKeyBeforeTheFirstSearch)
{
    // Forgetting the cached keys makes the window derive one key by itself. The check waits for it
    // because the derivation finishes after show() returns. The search that follows must add none.
    records::TableKey::forgetDerivedKeys();
    const int derived = records::TableKey::derivationCount();
    AreaCodeLookupWindow window;
    window.show();
    ASSERT_EVENTUALLY_EQ(records::TableKey::derivationCount(), derived + 1);
    searchFor(window, QStringLiteral("南京"));
    EXPECT_EQ(shownCities(window), QStringList({ QStringLiteral("南京") }));
    EXPECT_EQ(records::TableKey::derivationCount(), derived + 1);
    EXPECT_TRUE(ui::testing::shownMessages().isEmpty());
}

TEST_F(AreaCodeLookupTest, F11AndF12ZoomTheGridAndTheZoomIsKeptForTheNextOpening)
{
    {
        AreaCodeLookupWindow window;
        window.show();
        EXPECT_EQ(window.grid()->gridZoom(), 100);
        QTest::keyClick(window.grid(), Qt::Key_F11);
        QTest::keyClick(window.grid(), Qt::Key_F11);
        EXPECT_EQ(window.grid()->gridZoom(), 110);
        EXPECT_EQ(datastore::readSetting(QStringLiteral("表格缩放比"), QStringLiteral("区号查询"), {}),
            QStringLiteral("110"));
    }
    AreaCodeLookupWindow window;
    EXPECT_EQ(window.grid()->gridZoom(), 110);
    QTest::keyClick(window.grid(), Qt::Key_F12);
    EXPECT_EQ(
        datastore::readSetting(QStringLiteral("表格缩放比"), QStringLiteral("区号查询"), {}), QStringLiteral("105"));
}

TEST_F(AreaCodeLookupTest, AnUnreadableTableIsReportedAndTheGridStaysEmpty)
{
    AreaCodeLookupWindow window;
    window.show();
    // The table is spoiled after the window opens, so the failure appears during the search. The
    // message names qh and the grid stays empty.
    writeBytes(datastore::dataPath(QStringLiteral("qh.edb")), QByteArray("not a table"));
    ui::testing::setNextMessageAnswer(ui::answers::Ok);
    searchFor(window, QStringLiteral("京"));
    const auto shown = ui::testing::shownMessages();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].flags, 16);
    EXPECT_TRUE(shown[0].text.contains(QStringLiteral("qh")));
    EXPECT_EQ(window.dataSource()->sheet().sheetRowCount(), 0);
}

} // namespace
