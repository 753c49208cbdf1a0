#include "reporting/windows/StatisticsWindow.h"

#include "common/grid/GridPrinter.h"
#include "common/records/RecordTable.h"
#include "common/settings/InstallationSettings.h"
#include "common/ui/MessageBox.h"
#include "common/ui/UiTesting.h"
#include "foundation/logic/DataStore.h"
#include "foundation/logic/ProgramState.h"
#include "foundation/logic/MainWindowHost.h"
#include "reporting/logic/MemberStatistics.h"
#include "reporting/windows/BarChartView.h"
#include "reporting/windows/PieChartView.h"
#include "tests/members/MemberFixture.h"
#include "tests/members/PrintedPdf.h"
#include "tests/support/TestSupport.h"

#include <QDate>
#include <QDir>
#include <QListWidget>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

namespace {

const QString sex = QStringLiteral("性别");
const QString nation = QStringLiteral("民族");
const QString post = QStringLiteral("职务");
const QString born = QStringLiteral("出生年月日");

// The main window as the statistics window sees it: only the tree's selection.
class TreeHost : public MainWindowHost
{
public:
    TreeSelection selection;
    TreeSelection selectedTreeCategory() const override { return selection; }
    QString selectedCardNumber() const override { return {}; }
    void refreshMemberList() override { }
    void rebuildCategoryTree() override { }
    void applyInterfaceStyle() override { }
    void editCategoryList(const QString&) override { }
};

QString yearsAgo(int years)
{
    return QStringLiteral("%1-06-15").arg(QDate::currentDate().year() - years);
}

QStringList numbered(const QString& stem, int count)
{
    QStringList values;
    for (int i = 1; i <= count; ++i)
        values << stem + QString::number(i);
    return values;
}

// Mean difference of the colour channels of two pictures of one size; 255 for pictures of other sizes.
double pictureDifference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size() || a.isNull())
        return 255;
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int column = 0; column < x.width(); ++column) {
            const QRgb p = x.pixel(column, row);
            const QRgb q = y.pixel(column, row);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    return sum / (3.0 * x.width() * x.height());
}

// Six stored members (four men, two women) of the ethnic groups 汉族 and 回族 under the agency
// 禾岫鸿雁婚姻介绍服务中心, the administrator logged in and every member selected in the tree.
class StatisticsWindowTest : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        programState().currentOperatorName = QStringLiteral("管理员");
        writeMemberTable(datastore::dataPath(datastore::memberTable),
            {
                { { sex, QStringLiteral("男") }, { nation, QStringLiteral("汉族") }, { born, yearsAgo(29) },
                    { post, QStringLiteral("经理") } },
                { { sex, QStringLiteral("男") }, { nation, QStringLiteral("汉族") }, { born, yearsAgo(30) },
                    { post, QStringLiteral("经理") } },
                { { sex, QStringLiteral("男") }, { nation, QStringLiteral("回族") }, { born, yearsAgo(50) },
                    { post, QStringLiteral("教师") } },
                { { sex, QStringLiteral("男") }, { nation, QStringLiteral("汉族") }, { born, QString() } },
                { { sex, QStringLiteral("女") }, { nation, QStringLiteral("回族") }, { born, yearsAgo(45) },
                    { post, QStringLiteral("职员") } },
                { { sex, QStringLiteral("女") }, { nation, QStringLiteral("汉族") }, { born, yearsAgo(80) } },
            });
        records::RecordTable settings;
        ASSERT_TRUE(settings.open(datastore::dataPath(datastore::basicSettingsTable)));
        ASSERT_TRUE(settings.firstRecord());
        ASSERT_TRUE(datastore::writeEnciphered(settings, datastore::unitNameField,
            QStringLiteral("禾岫鸿雁婚姻介绍服务中心"), InstallationSettings::get().dataPassPhrase));
        writeList(nation, { QStringLiteral("汉族"), QStringLiteral("回族"), QStringLiteral("满族") });
        writeList(post, { QStringLiteral("经理"), QStringLiteral("职员"), QStringLiteral("经理") });
        MainWindowHost::setInstance(&host);
    }
    void TearDown() override
    {
        MainWindowHost::setInstance(nullptr);
        GridPrinter::setTestOutput(QString());
        WindowTest::TearDown();
    }

    static void writeList(const QString& category, const QStringList& values)
    {
        ASSERT_TRUE(datastore::writeCategoryList(category, values));
    }

    // The window as the main window opens it, shown, after its first activation.
    std::unique_ptr<StatisticsWindow> openWindow()
    {
        auto window = std::make_unique<StatisticsWindow>();
        window->show();
        QCoreApplication::processEvents();
        return window;
    }

    static void click(StatisticsWindow& window, int entry) { window.toolbarEntry(entry)->trigger(); }

    static QStringList shownTexts()
    {
        QStringList texts;
        for (const auto& m : ui::testing::shownMessages())
            texts << m.text;
        return texts;
    }

    // The `count`th message shown, the last one, says that there is nothing to count.
    static void expectNoDataMessage(int count)
    {
        const auto shown = ui::testing::shownMessages();
        ASSERT_EQ(shown.size(), count);
        EXPECT_EQ(shown.last().text, QStringLiteral("没有统计数据！"));
        EXPECT_EQ(shown.last().flags, ui::messageflags::Information);
        EXPECT_TRUE(shown.last().title.isEmpty());
    }

    TreeHost host;
};

} // namespace

TEST_F(StatisticsWindowTest, OpensWithTheBarChartBySexOfTheSelectedMembers)
{
    auto window = openWindow();
    BarChartView* bars = window->barChart();
    EXPECT_TRUE(shownTexts().isEmpty()) << shownTexts().join('|').toStdString();
    EXPECT_FALSE(bars->isHidden());
    EXPECT_EQ(window->tabs()->currentIndex(), 0);
    EXPECT_EQ(window->tabs()->tabText(0), QStringLiteral("柱形图"));
    EXPECT_EQ(window->tabs()->tabText(1), QStringLiteral("曲线图"));
    EXPECT_FALSE(window->pieChartShown());
    EXPECT_EQ(window->kindList()->count(), 14);
    EXPECT_EQ(window->kindList()->currentRow(), 0);
    EXPECT_EQ(bars->labels(), QStringList({ QStringLiteral("男"), QStringLiteral("女") }));
    EXPECT_EQ(bars->values(), QVector<double>({ 4, 2 }));
    EXPECT_EQ(bars->axisMaximum(), 10);
    EXPECT_EQ(bars->axisCaption(), QStringLiteral("性别"));
    EXPECT_EQ(bars->chartTitle(), QStringLiteral("禾岫鸿雁会员按性别统计图"));
    EXPECT_EQ(bars->toolTip(), QStringLiteral("单击鼠标左右键可以伸缩柱型图"));
    EXPECT_EQ(bars->width(), 540);
    EXPECT_TRUE(window->scrollBar()->isHidden());
    EXPECT_TRUE(bars->isThreeD());
}

TEST_F(StatisticsWindowTest, ACategoryValueSelectedCountsOnlyItsMembers)
{
    host.selection = { nation, QStringLiteral("回族") };
    auto window = openWindow();
    EXPECT_EQ(window->barChart()->values(), QVector<double>({ 1, 1 }));
    window->kindList()->setCurrentRow(2);
    EXPECT_EQ(window->barChart()->labels(),
        QStringList({ QStringLiteral("汉族"), QStringLiteral("回族"), QStringLiteral("满族") }));
    EXPECT_EQ(window->barChart()->values(), QVector<double>({ 0, 2, 0 }));
    EXPECT_EQ(window->barChart()->chartTitle(), QStringLiteral("禾岫鸿雁会员按民族统计图"));
}

TEST_F(StatisticsWindowTest, ACategoryNameSelectedGivesAnEmptySnapshotAndNoChart)
{
    host.selection = { QStringLiteral("会员分类"), nation };
    ui::testing::setNextMessageAnswer(ui::answers::Ok);
    auto window = openWindow();
    expectNoDataMessage(1);
    EXPECT_TRUE(window->barChart()->isHidden());

    ui::testing::setNextMessageAnswer(ui::answers::Ok);
    click(*window, StatisticsWindow::PieChartEntry);
    expectNoDataMessage(2);
    EXPECT_TRUE(window->pieChart()->isHidden());
    EXPECT_FALSE(window->pieChartShown());

    // No chart, nothing to save or print.
    ui::testing::setNextMessageAnswer(ui::answers::Ok);
    click(*window, StatisticsWindow::SaveEntry);
    expectNoDataMessage(3);
    ui::testing::setNextMessageAnswer(ui::answers::Ok);
    const int previews = GridPrinter::previewCount();
    click(*window, StatisticsWindow::PrintEntry);
    expectNoDataMessage(4);
    EXPECT_TRUE(ui::testing::shownFileDialogs().isEmpty());
    EXPECT_EQ(GridPrinter::previewCount(), previews);
}

TEST_F(StatisticsWindowTest, AgeGroupsByYearAndMembersWithoutABirthDateLeftOutAndSaidSo)
{
    auto window = openWindow();
    window->kindList()->setCurrentRow(statistics::ageKind);
    BarChartView* bars = window->barChart();
    EXPECT_EQ(bars->labels(),
        QStringList({ QStringLiteral("小于30岁"), QStringLiteral("30-39岁"), QStringLiteral("40-49岁"),
            QStringLiteral("50岁以上") }));
    EXPECT_EQ(bars->values(), QVector<double>({ 1, 1, 1, 2 }));
    EXPECT_EQ(bars->axisCaption(), QStringLiteral("年龄"));
    EXPECT_EQ(bars->chartTitle(), QStringLiteral("禾岫鸿雁会员按年龄统计图"));
    EXPECT_EQ(bars->note(), QStringLiteral("另有 1 名会员的出生年月日为空或无法识别，未计入统计。"));
}

TEST_F(StatisticsWindowTest, ChoosingAKindRedrawsThePieOnceThePieWasShown)
{
    auto window = openWindow();
    click(*window, StatisticsWindow::PieChartEntry);
    EXPECT_TRUE(window->pieChartShown());
    EXPECT_EQ(window->tabs()->currentIndex(), 1);
    EXPECT_EQ(window->pieChart()->values(), QVector<double>({ 4, 2 }));

    window->kindList()->setCurrentRow(6); // 职务: a remainder slice, 经理 listed twice
    PieChartView* pie = window->pieChart();
    EXPECT_EQ(pie->labels(), QStringList({ QStringLiteral("经理"), QStringLiteral("职员"), QStringLiteral("其他") }));
    EXPECT_EQ(pie->values(), QVector<double>({ 2, 1, 3 }));
    EXPECT_EQ(pie->chartTitle(), QStringLiteral("禾岫鸿雁会员按职务统计图"));
    EXPECT_EQ(window->categoryList()->count(), 2);

    click(*window, StatisticsWindow::BarChartEntry);
    EXPECT_FALSE(window->pieChartShown());
    EXPECT_EQ(window->tabs()->currentIndex(), 0);
    EXPECT_EQ(window->barChart()->labels(), QStringList({ QStringLiteral("经理"), QStringLiteral("职员") }));
    EXPECT_TRUE(shownTexts().isEmpty()) << shownTexts().join('|').toStdString();
}

TEST_F(StatisticsWindowTest, APieOfMoreThanTwentySlicesIsRefusedAndTheChartKeepsWhatItShowed)
{
    const QString limit = QStringLiteral("饼型图目前最多支持20个项目的显示，您要进行的统计超过了这个范围！");
    struct Case
    {
        int kind;
        QString category;
        QStringList values;
        int slices; // 0: refused
    } cases[] = {
        { 6, post, numbered(QStringLiteral("职务"), 19), 20 },
        { 6, post, numbered(QStringLiteral("职务"), 20), 0 },
        { 2, nation, numbered(QStringLiteral("民族"), 20), 20 },
        { 2, nation, numbered(QStringLiteral("民族"), 21), 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.values.size());
        writeList(c.category, c.values);
        const qsizetype before = ui::testing::shownMessages().size();
        auto window = openWindow();
        click(*window, StatisticsWindow::PieChartEntry); // by sex: two slices
        if (!c.slices)
            ui::testing::setNextMessageAnswer(ui::answers::Ok);
        window->kindList()->setCurrentRow(c.kind);
        const auto shown = ui::testing::shownMessages().mid(before);
        if (c.slices) {
            EXPECT_TRUE(shown.isEmpty());
            EXPECT_EQ(window->pieChart()->labels().size(), c.slices);
            EXPECT_EQ(window->pieChart()->labels().last(), c.kind == 6 ? QStringLiteral("其他") : c.values.last());
        } else {
            ASSERT_EQ(shown.size(), 1);
            EXPECT_EQ(shown[0].text, limit);
            EXPECT_EQ(shown[0].flags, ui::messageflags::Information);
            EXPECT_EQ(window->pieChart()->labels(), QStringList({ QStringLiteral("男"), QStringLiteral("女") }));
        }
    }
}

TEST_F(StatisticsWindowTest, AKindWithoutValuesDoesNothing)
{
    writeList(QStringLiteral("年薪"), {});
    auto window = openWindow();
    window->kindList()->setCurrentRow(13);
    EXPECT_EQ(window->categoryList()->count(), 0);
    EXPECT_EQ(window->barChart()->labels(), QStringList({ QStringLiteral("男"), QStringLiteral("女") }));
    EXPECT_TRUE(shownTexts().isEmpty());
}

TEST_F(StatisticsWindowTest, LeftPressesWidenTheBarChartAndRightPressesNarrowItNoFurtherThanAtDesign)
{
    auto window = openWindow();
    BarChartView* bars = window->barChart();
    QScrollBar* scroll = window->scrollBar();
    QTest::mouseClick(bars->viewport(), Qt::LeftButton);
    QTest::mouseClick(bars->viewport(), Qt::LeftButton);
    EXPECT_EQ(bars->width(), 640);
    EXPECT_FALSE(scroll->isHidden());
    EXPECT_EQ(scroll->maximum(), 100);
    EXPECT_EQ(scroll->value(), 1);
    scroll->setValue(60);
    EXPECT_EQ(bars->x(), -60);

    // The width stays while the pie is shown; 柱型图 brings the scroll bar back.
    click(*window, StatisticsWindow::PieChartEntry);
    EXPECT_TRUE(scroll->isHidden());
    click(*window, StatisticsWindow::BarChartEntry);
    EXPECT_FALSE(scroll->isHidden());
    EXPECT_EQ(bars->width(), 640);

    QTest::mouseClick(bars->viewport(), Qt::RightButton);
    QTest::mouseClick(bars->viewport(), Qt::RightButton);
    EXPECT_EQ(bars->width(), 540);
    EXPECT_TRUE(scroll->isHidden());
    EXPECT_EQ(bars->x(), 0);
    QTest::mouseClick(bars->viewport(), Qt::RightButton);
    EXPECT_EQ(bars->width(), 540);
}

TEST_F(StatisticsWindowTest, FlatAndThreeDApplyToBothCharts)
{
    auto window = openWindow();
    const QImage threeD = window->barChart()->picture();
    window->findChild<QRadioButton*>(QStringLiteral("单选框2"))->click();
    EXPECT_FALSE(window->barChart()->isThreeD());
    EXPECT_FALSE(window->pieChart()->isThreeD());
    EXPECT_GT(pictureDifference(threeD, window->barChart()->picture()), 0.5);
    window->findChild<QRadioButton*>(QStringLiteral("单选框1"))->click();
    EXPECT_TRUE(window->barChart()->isThreeD());
    EXPECT_TRUE(window->pieChart()->isThreeD());
}

TEST_F(StatisticsWindowTest, SaveWritesTheChartOfTheSelectedTabAsABitmap)
{
    auto window = openWindow();
    click(*window, StatisticsWindow::BarChartEntry);
    click(*window, StatisticsWindow::PieChartEntry);
    const QString path = data.file(QStringLiteral("统计图"));
    ui::testing::setNextFileName(path);
    click(*window, StatisticsWindow::SaveEntry);

    const auto dialogs = ui::testing::shownFileDialogs();
    ASSERT_EQ(dialogs.size(), 1);
    EXPECT_TRUE(dialogs[0].save);
    EXPECT_EQ(dialogs[0].title, QStringLiteral("请选择保存位置"));
    EXPECT_EQ(dialogs[0].filter, QStringLiteral("位图文件(*.bmp)"));
    EXPECT_EQ(dialogs[0].defaultExtension, QStringLiteral("bmp"));
    const QImage saved(path + QStringLiteral(".bmp"), "BMP");
    ASSERT_FALSE(saved.isNull());
    EXPECT_EQ(pictureDifference(saved, window->pieChart()->picture()), 0);
    EXPECT_GT(pictureDifference(saved, window->barChart()->picture()), 1);

    window->tabs()->setCurrentIndex(0);
    ui::testing::setNextFileName(path + QStringLiteral(".bmp"));
    click(*window, StatisticsWindow::SaveEntry);
    EXPECT_EQ(pictureDifference(QImage(path + QStringLiteral(".bmp"), "BMP"), window->barChart()->picture()), 0);

    const QStringList before = QDir(data.path()).entryList(QDir::Files);
    ui::testing::setNextFileName(std::nullopt);
    click(*window, StatisticsWindow::SaveEntry);
    EXPECT_EQ(QDir(data.path()).entryList(QDir::Files), before);
    EXPECT_TRUE(shownTexts().isEmpty()) << shownTexts().join('|').toStdString();
}

TEST_F(StatisticsWindowTest, AFailedSaveIsReported)
{
    auto window = openWindow();
    ui::testing::setNextFileName(data.file(QStringLiteral("没有的文件夹/图.bmp")));
    ui::testing::setNextMessageAnswer(ui::answers::Ok);
    click(*window, StatisticsWindow::SaveEntry);
    const auto shown = ui::testing::shownMessages();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].text.startsWith(QStringLiteral("保存失败："))) << shown[0].text.toStdString();
    EXPECT_EQ(shown[0].flags, ui::messageflags::Error);
    EXPECT_FALSE(QFile::exists(data.file(QStringLiteral("没有的文件夹/图.bmp"))));
}

TEST_F(StatisticsWindowTest, PrintPutsThePictureOfTheSelectedChartOnOneLandscapePage)
{
    auto window = openWindow();
    click(*window, StatisticsWindow::PieChartEntry);
    const QString pdf = data.file(QStringLiteral("统计图.pdf"));
    GridPrinter::setTestOutput(pdf);
    const int previews = GridPrinter::previewCount();
    click(*window, StatisticsWindow::PrintEntry);
    EXPECT_EQ(GridPrinter::previewCount(), previews + 1);

    EXPECT_EQ(printedpdf::pageTexts(pdf).size(), 1);
    EXPECT_EQ(printedpdf::imageCount(pdf), 1);
    const QString info = printedpdf::runTool(QStringLiteral("pdfinfo"), { pdf });
    EXPECT_TRUE(info.contains(QStringLiteral("842 x 595"))) << info.toStdString(); // A4 landscape

    const QString prefix = data.file(QStringLiteral("printed"));
    printedpdf::runTool(QStringLiteral("pdfimages"), { QStringLiteral("-png"), pdf, prefix });
    const QImage printed(prefix + QStringLiteral("-000.png"));
    EXPECT_LT(pictureDifference(printed, window->pieChart()->picture()), 3);
    EXPECT_TRUE(shownTexts().isEmpty()) << shownTexts().join('|').toStdString();
}

TEST_F(StatisticsWindowTest, AnOperatorWhoMayOnlyBrowseCanNeitherSaveNorPrint)
{
    records::RecordTable dlmm;
    ASSERT_TRUE(dlmm.open(datastore::dataPath(datastore::operatorTable)));
    ASSERT_TRUE(dlmm.firstRecord());
    ASSERT_TRUE(datastore::writeEnciphered(
        dlmm, datastore::operatorRightsField, QStringLiteral("否"), InstallationSettings::get().passwordKey));
    dlmm.close();

    auto window = openWindow();
    EXPECT_FALSE(window->toolbarEntry(StatisticsWindow::SaveEntry)->isEnabled());
    EXPECT_FALSE(window->toolbarEntry(StatisticsWindow::PrintEntry)->isEnabled());
    EXPECT_TRUE(window->toolbarEntry(StatisticsWindow::BarChartEntry)->isEnabled());
    EXPECT_TRUE(window->toolbarEntry(StatisticsWindow::PieChartEntry)->isEnabled());
    EXPECT_TRUE(window->toolbarEntry(StatisticsWindow::ExitEntry)->isEnabled());
    click(*window, StatisticsWindow::PieChartEntry);
    EXPECT_FALSE(window->pieChart()->isHidden());
    click(*window, StatisticsWindow::ExitEntry);
    EXPECT_FALSE(window->isVisible());
}

TEST_F(StatisticsWindowTest, AToolbarClickGivesAnEmptySettingsTableItsRecord)
{
    auto window = openWindow();
    {
        records::RecordTable settings;
        ASSERT_TRUE(settings.open(datastore::dataPath(datastore::basicSettingsTable)));
        ASSERT_TRUE(settings.removeAllRecords());
    }
    click(*window, StatisticsWindow::BarChartEntry);
    records::RecordTable settings;
    ASSERT_TRUE(settings.open(datastore::dataPath(datastore::basicSettingsTable)));
    EXPECT_EQ(settings.recordCount(), 1);
    // No agency name: the title has no prefix.
    EXPECT_EQ(window->barChart()->chartTitle(), QStringLiteral("会员按性别统计图"));
}
