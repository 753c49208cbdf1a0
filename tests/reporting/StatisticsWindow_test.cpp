/*
 * Exercises the statistics window with Google Test against a small member table written in each
 * fixture's SetUp: six members, category lists for 民族 and 职务, an agency name in the settings
 * table, and the main window opened with every member selected. Each test opens the window through
 * openWindow, which shows it and lets pending events run. It then drives the window through its
 * kind list, its toolbar entries, mouse presses on the bar chart's viewport, and message and
 * file-dialog answers queued in ui::testing before the call that shows them. Results are read back
 * from the chart views' labels, values and drawn rectangles, from saved bitmaps compared by
 * pictureDifference, and from PDFs written while GridPrinter's test output is set, which TearDown
 * clears.
 */
#include "reporting/windows/StatisticsWindow.h"

#include "common/grid/GridPrinter.h"
#include "common/records/RecordTable.h"
#include "common/settings/InstallationSettings.h"
#include "common/ui/MessageBox.h"
#include "common/ui/UiTesting.h"
#include "foundation/logic/DataStore.h"
#include "foundation/logic/MainWindowHost.h"
#include "foundation/logic/ProgramState.h"
#include "reporting/logic/MemberSnapshot.h"
#include "reporting/logic/MemberStatistics.h"
#include "reporting/windows/BarChartView.h"
#include "reporting/windows/PieChartView.h"
#include "tests/members/MemberFixture.h"
#include "tests/members/PrintedPdf.h"
#include "tests/support/StylesAndFonts.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QChartView>
#include <QDate>
#include <QDir>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QListWidget>
#include <QMouseEvent>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include <optional>

namespace {

// Field names of the member table, also used as category names and as nodes of the main window's
// tree when a test selects members.
const QString sex = QStringLiteral("性别");
const QString nation = QStringLiteral("民族");
const QString post = QStringLiteral("职务");
const QString born = QStringLiteral("出生年月日");

// Builds a birth date in the year `years` before the current one, with month and day fixed at
// 06-15. The age test expects each member in the group of that year difference, so yearsAgo(30)
// lands in 30-39岁 and yearsAgo(50) in 50岁以上.
QString yearsAgo(int years)
{
    return QStringLiteral("%1-06-15").arg(QDate::currentDate().year() - years);
}

// Returns stem followed by 1 to count, e.g. numbered("职务", 3) gives 职务1, 职务2, 职务3; a count below 1
// gives an empty list. The pie-limit test builds lists just under and just over the limit with it.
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
    // A null first picture or differing sizes count as the largest possible difference, so a
    // missing saved or printed image fails every bound the tests set below 255.
    if (a.size() != b.size() || a.isNull())
        return 255;
    // Both pictures are brought to one 32-bit RGB format so that pixel() compares like with like,
    // whatever format was loaded or rendered.
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int column = 0; column < x.width(); ++column) {
            const QRgb p = x.pixel(column, row);
            const QRgb q = y.pixel(column, row);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    // Dividing by three channels and every pixel keeps the result between 0 (identical) and 255;
    // e.g. a 2×1 pair whose one pixel differs by 30 in red only gives 30 / 6 = 5.
    return sum / (3.0 * x.width() * x.height());
}

// Six stored members (four men, two women) of the ethnic groups 汉族 and 回族 under the agency
// 禾岫鸿雁婚姻介绍服务中心, the administrator logged in to the main window and every member selected in
// its tree.
class StatisticsWindowTest : public MemberWindowTest
{
protected:
    void SetUp() override
    {
        MemberWindowTest::SetUp();
        // Year differences 29, 30, 50, 45 and 80 plus one man with an empty birth date; posts 经理
        // twice, 教师 and 职员, and none for two members. The counts expected below come from these
        // rows: 4 men and 2 women, 4 of 汉族 and 2 of 回族.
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
        // The agency name is stored in the first settings record, enciphered with the
        // installation's data pass phrase; chart titles are expected to begin with the start of
        // this name, and to lose that prefix when the record is gone (see the last test).
        records::RecordTable settings;
        ASSERT_TRUE(settings.open(datastore::dataPath(datastore::basicSettingsTable)));
        ASSERT_TRUE(settings.firstRecord());
        ASSERT_TRUE(datastore::writeEnciphered(settings, datastore::unitNameField,
            QStringLiteral("禾岫鸿雁婚姻介绍服务中心"), InstallationSettings::get().dataPassPhrase));
        // The lists give the order of bars and slices. 民族 lists 满族, which no member has, so 0 is
        // expected for it; 职务 holds 经理 twice and leaves 教师 out, so the pie by 职务 is expected to
        // show 经理, 职员 and a remainder 其他 of 3.
        writeList(nation, { QStringLiteral("汉族"), QStringLiteral("回族"), QStringLiteral("满族") });
        writeList(post, { QStringLiteral("经理"), QStringLiteral("职员"), QStringLiteral("经理") });
        // 国籍 has an empty list: one of the category nodes whose selection must give an empty
        // snapshot.
        writeList(QStringLiteral("国籍"), {});
        // The main window opens only after every table written above is in place.
        mainWindow = openMainWindow();
    }
    void TearDown() override
    {
        // The PDF output path is cleared so that a print in a later test does not go to this
        // test's file.
        GridPrinter::setTestOutput(QString());
        MemberWindowTest::TearDown();
    }

    void selectInTree(const QString& parent, const QString& text)
    {
        MemberWindowTest::selectInTree(mainWindow, parent, text);
    }

    static void writeList(const QString& category, const QStringList& values)
    {
        // ASSERT_TRUE here returns only from this helper; the calling test goes on after a failed
        // write, with the failure recorded.
        ASSERT_TRUE(datastore::writeCategoryList(category, values));
    }

    // The window as the main window opens it, shown, after its first activation.
    std::unique_ptr<StatisticsWindow> openWindow()
    {
        auto window = std::make_unique<StatisticsWindow>(mainWindow, mainWindow);
        window->show();
        QCoreApplication::processEvents();
        return window;
    }

    // Triggers the toolbar action as a click would; answers for any message or file dialog it
    // shows must be queued before calling it.
    static void click(StatisticsWindow& window, int entry) { window.toolbarEntry(entry)->trigger(); }

    // The `count`th message shown, the last one, says that there is nothing to count.
    static void expectNoDataMessage(int count)
    {
        // shownMessages accumulates over the test, so `count` is the expected total, not the
        // number shown by the last action.
        const auto shown = ui::testing::shownMessages();
        ASSERT_EQ(shown.size(), count);
        EXPECT_EQ(shown.last().text, QStringLiteral("没有统计数据！"));
        EXPECT_EQ(shown.last().flags, ui::messageflags::Information);
        EXPECT_TRUE(shown.last().title.isEmpty());
    }

    // Set in SetUp and handed to each StatisticsWindow as it opens.
    MainWindow* mainWindow = nullptr;
};

// The texts the chart draws itself (the value axis' numbers and title), with where they lie in the view.
QList<std::pair<QString, QRect>> chartTexts(const QChartView* view)
{
    // Only visible items with text are taken; their scene bounding rectangles are mapped to view
    // coordinates so they can be compared with the plot area and with 0, the view's left edge.
    QList<std::pair<QString, QRect>> texts;
    for (const QGraphicsItem* item : view->scene()->items()) {
        const auto* text = dynamic_cast<const QGraphicsTextItem*>(item);
        if (text && text->isVisible() && !text->toPlainText().isEmpty())
            texts.append({ text->toPlainText(), view->mapFromScene(text->sceneBoundingRect()).boundingRect() });
    }
    return texts;
}

// The chart in every interface style, in the usual font and in the larger one desktops often use.
class StatisticsInEveryStyle : public StatisticsWindowTest,
                               public ::testing::WithParamInterface<stylesandfonts::StyleAndFont>
{
protected:
    void SetUp() override
    {
        // The font scope is entered before the base SetUp so that everything the base fixture
        // opens already sees the parameter's point size; it is left after the base TearDown, the
        // reverse order.
        m_font.emplace(GetParam().pointSize);
        StatisticsWindowTest::SetUp();
        interfacestyle::applyVisualTheme(GetParam().theme);
    }
    void TearDown() override
    {
        StatisticsWindowTest::TearDown();
        m_font.reset();
    }

private:
    // Held in an optional so the scope begins and ends at the points in SetUp and TearDown rather
    // than with the fixture itself.
    std::optional<stylesandfonts::FontScope> m_font;
};

// The title 人数 and the numbers of the value axis show whole inside the chart, side by side, for the
// counts of a few members as for tens of thousands.
TEST_P(StatisticsInEveryStyle, TheValueAxisShowsItsTitleAndNumbersWhole)
{
    auto window = openWindow();
    BarChartView* bars = window->barChart();
    // 0 leaves the axis as the sex counts drew it; 4000 and 99999 force long numbers, which must
    // still fit inside the view without reaching the title.
    for (const int maximum : { 0, 4000, 99999 }) {
        SCOPED_TRACE(maximum);
        if (maximum > 0)
            bars->setChartAxisMaximum(maximum);
        QCoreApplication::processEvents();
        const auto texts = chartTexts(bars);
        QRect title;
        for (const auto& [text, rect] : texts)
            if (text == QStringLiteral("人数"))
                title = rect;
        // The title must be found and lie whole between the view's left edge and the plot area's
        // left edge.
        ASSERT_FALSE(title.isNull());
        EXPECT_GE(title.left(), 0);
        EXPECT_LE(title.right(), int(bars->plotRect().left()));
        int numbers = 0;
        for (const auto& [text, rect] : texts) {
            bool number = false;
            // Any text that parses as an integer is taken as an axis number; the title and other
            // texts are skipped.
            text.toInt(&number);
            if (!number)
                continue;
            ++numbers;
            EXPECT_GE(rect.left(), 0) << text.toStdString();
            EXPECT_FALSE(rect.intersects(title)) << text.toStdString();
        }
        // More than two numbers must show, so an axis that drops most of its labels fails.
        EXPECT_GT(numbers, 2);
    }
}

// Runs the test once for each style and font pair from stylesandfonts::every(), each run named by
// stylesandfonts::name.
INSTANTIATE_TEST_SUITE_P(StylesAndFonts, StatisticsInEveryStyle, stylesandfonts::every(), stylesandfonts::name);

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
    // The kind list holds 14 kinds and starts on row 0, the sex counts; rows 2, 6, 8 and 13 are
    // used below for 民族, 职务, 职称 and a kind without values.
    EXPECT_EQ(window->kindList()->count(), 14);
    EXPECT_EQ(window->kindList()->currentRow(), 0);
    EXPECT_EQ(bars->labels(), QStringList({ QStringLiteral("男"), QStringLiteral("女") }));
    // 4 men and 2 women, from the six rows written in SetUp.
    EXPECT_EQ(bars->values(), QVector<double>({ 4, 2 }));
    EXPECT_EQ(bars->axisMaximum(), 10);
    EXPECT_EQ(bars->axisCaption(), QStringLiteral("性别"));
    EXPECT_EQ(bars->chartTitle(), QStringLiteral("禾岫鸿雁会员按性别统计图"));
    EXPECT_EQ(bars->toolTip(), QStringLiteral("单击鼠标左右键可以伸缩柱型图"));
    // 540 is the bar chart's design width, the floor that right presses return to; at this width
    // the scroll bar stays hidden.
    EXPECT_EQ(window->barChartWidth(), 540);
    EXPECT_TRUE(window->scrollBar()->isHidden());
    EXPECT_TRUE(bars->isThreeD());
}

TEST_F(StatisticsWindowTest, ACategoryValueSelectedCountsOnlyItsMembers)
{
    // With 回族 selected only the man aged 50 and the woman aged 45 are counted: one of each sex,
    // then 2 under 回族 with 0 for 汉族 and the unused 满族.
    selectInTree(nation, QStringLiteral("回族"));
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
    // 民族 with values, 性别 and a category without values alike.
    for (const QString& name : { nation, sex, QStringLiteral("国籍") }) {
        SCOPED_TRACE(name.toStdString());
        // Messages pile up over the loop, so each pass counts from the number already shown.
        const int before = int(ui::testing::shownMessages().size());
        selectInTree(QStringLiteral("全部会员"), name);
        // The answer is queued before the window opens, since opening it with an empty snapshot
        // shows the message at once.
        ui::testing::setNextMessageAnswer(ui::answers::Ok);
        auto window = openWindow();
        expectNoDataMessage(before + 1);
        EXPECT_TRUE(window->barChart()->isHidden());

        ui::testing::setNextMessageAnswer(ui::answers::Ok);
        click(*window, StatisticsWindow::PieChartEntry);
        expectNoDataMessage(before + 2);
        EXPECT_TRUE(window->pieChart()->isHidden());
        EXPECT_FALSE(window->pieChartShown());

        // No chart, nothing to save or print.
        ui::testing::setNextMessageAnswer(ui::answers::Ok);
        click(*window, StatisticsWindow::SaveEntry);
        expectNoDataMessage(before + 3);
        ui::testing::setNextMessageAnswer(ui::answers::Ok);
        // Printing with no chart must not reach the preview either, so GridPrinter's count is
        // compared before and after.
        const int previews = GridPrinter::previewCount();
        click(*window, StatisticsWindow::PrintEntry);
        expectNoDataMessage(before + 4);
        EXPECT_TRUE(ui::testing::shownFileDialogs().isEmpty());
        EXPECT_EQ(GridPrinter::previewCount(), previews);
    }
}

TEST_F(StatisticsWindowTest, TheRootAndAValueUnderSexCountTheirMembers)
{
    // The tree is walked down from 全部会员 to 性别 and its value 女; both women are counted and men show
    // as 0.
    selectInTree(QStringLiteral("全部会员"), sex);
    selectInTree(sex, QStringLiteral("女"));
    auto women = openWindow();
    EXPECT_EQ(women->barChart()->values(), QVector<double>({ 0, 2 }));
    // The first window is closed before the root is selected; the second window counts all six
    // members again.
    women.reset();
    selectInTree(QString(), QStringLiteral("全部会员"));
    EXPECT_EQ(openWindow()->barChart()->values(), QVector<double>({ 4, 2 }));
}

TEST_F(StatisticsWindowTest, AgeGroupsByYearAndMembersWithoutABirthDateLeftOutAndSaidSo)
{
    auto window = openWindow();
    // Year differences 29, 30, 45, 50 and 80 fall one each in the first three groups and two in
    // 50岁以上; the man with an empty birth date is left out and reported in the note as 1 member.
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
    // Showing the pie switches to tab 1; from then on a new kind redraws the pie rather than the
    // bar chart.
    click(*window, StatisticsWindow::PieChartEntry);
    EXPECT_TRUE(window->pieChartShown());
    EXPECT_EQ(window->tabs()->currentIndex(), 1);
    EXPECT_EQ(window->pieChart()->values(), QVector<double>({ 4, 2 }));

    window->kindList()->setCurrentRow(6); // 职务: a remainder slice, 经理 listed twice
    PieChartView* pie = window->pieChart();
    // 经理 has two members, 职员 one, and 其他 gathers 教师 and the two members without a post, 3 in all;
    // the doubled 经理 gives one slice and one entry of the 2 in the category list.
    EXPECT_EQ(pie->labels(), QStringList({ QStringLiteral("经理"), QStringLiteral("职员"), QStringLiteral("其他") }));
    EXPECT_EQ(pie->values(), QVector<double>({ 2, 1, 3 }));
    EXPECT_EQ(pie->chartTitle(), QStringLiteral("禾岫鸿雁会员按职务统计图"));
    EXPECT_EQ(window->categoryList()->count(), 2);

    // Back on the bars the kind stays 职务, but the bar chart has no 其他 bar.
    click(*window, StatisticsWindow::BarChartEntry);
    EXPECT_FALSE(window->pieChartShown());
    EXPECT_EQ(window->tabs()->currentIndex(), 0);
    EXPECT_EQ(window->barChart()->labels(), QStringList({ QStringLiteral("经理"), QStringLiteral("职员") }));
    EXPECT_TRUE(shownTexts().isEmpty()) << shownTexts().join('|').toStdString();
}

// Every chart counts the lsk that is there when it is drawn: one rebuilt while the window is open (by the
// export window of another run of the program on the same data) is counted by the next chart, bar or pie, and
// one removed is told instead of being counted as it was.
TEST_F(StatisticsWindowTest, EachChartCountsTheSnapshotThatIsThereNow)
{
    auto window = openWindow();
    ASSERT_EQ(window->barChart()->values(), QVector<double>({ 4, 2 }));

    // The snapshot is rebuilt for the women only while the window is open; the next chart, by 民族,
    // counts one 汉族 and one 回族 woman.
    ASSERT_TRUE(membersnapshot::snapshotSelectedMembers({ sex, QStringLiteral("女") }));
    window->kindList()->setCurrentRow(2); // 民族
    EXPECT_EQ(window->barChart()->values(), QVector<double>({ 1, 1, 0 }));
    click(*window, StatisticsWindow::PieChartEntry);
    EXPECT_EQ(window->pieChart()->values(), QVector<double>({ 1, 1, 0 }));

    // Rebuilt again for 汉族: three men and the woman aged 80, so the pie by sex shows 3 and 1.
    ASSERT_TRUE(membersnapshot::snapshotSelectedMembers({ nation, QStringLiteral("汉族") }));
    window->kindList()->setCurrentRow(0); // 性别, drawn as the pie it shows
    EXPECT_EQ(window->pieChart()->values(), QVector<double>({ 3, 1 }));
    EXPECT_TRUE(shownTexts().isEmpty()) << shownTexts().join('|').toStdString();

    // With the snapshot table's files removed, the next chart reports a read error and the bar
    // chart keeps what it last drew, the 民族 counts of the women, since the later kind change
    // redrew only the pie.
    ASSERT_TRUE(records::RecordTable::removeTableFiles(datastore::dataPath(membersnapshot::snapshotTable)));
    ui::testing::setNextMessageAnswer(ui::answers::Ok);
    click(*window, StatisticsWindow::BarChartEntry);
    const auto shown = ui::testing::shownMessages();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].text.startsWith(QStringLiteral("无法读取统计数据："))) << shown[0].text.toStdString();
    EXPECT_EQ(shown[0].flags, ui::messageflags::Error);
    EXPECT_EQ(window->barChart()->values(), QVector<double>({ 1, 1, 0 }));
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
    // 职务 adds a 其他 slice here, so 19 values make 20 slices and 20 make 21, over the limit; 民族 adds
    // none, so 20 values make exactly 20 and 21 are refused.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.values.size());
        // Each case rewrites the list before a fresh window opens, so that window reads the new
        // values.
        writeList(c.category, c.values);
        const qsizetype before = ui::testing::shownMessages().size();
        auto window = openWindow();
        click(*window, StatisticsWindow::PieChartEntry); // by sex: two slices
        // The refusal message needs its answer queued before the kind changes.
        if (!c.slices)
            ui::testing::setNextMessageAnswer(ui::answers::Ok);
        window->kindList()->setCurrentRow(c.kind);
        // Only messages shown in this case are checked.
        const auto shown = ui::testing::shownMessages().mid(before);
        if (c.slices) {
            EXPECT_TRUE(shown.isEmpty());
            EXPECT_EQ(window->pieChart()->labels().size(), c.slices);
            // With a remainder slice the last label is 其他, otherwise the last listed value.
            EXPECT_EQ(window->pieChart()->labels().last(), c.kind == 6 ? QStringLiteral("其他") : c.values.last());
        } else {
            ASSERT_EQ(shown.size(), 1);
            EXPECT_EQ(shown[0].text, limit);
            EXPECT_EQ(shown[0].flags, ui::messageflags::Information);
            // A refused pie keeps the two sex slices it showed before.
            EXPECT_EQ(window->pieChart()->labels(), QStringList({ QStringLiteral("男"), QStringLiteral("女") }));
        }
    }
}

TEST_F(StatisticsWindowTest, AKindWithoutValuesDoesNothing)
{
    // 年薪 gets an empty list; row 13 is expected to show no values, leave the chart by sex as it
    // was and show no message.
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
    // The view is wider than the design width by the room the window gives it; it keeps this
    // surplus as presses change the design width.
    const int extra = bars->width() - window->barChartWidth(); // the window's room beyond the design
    // Each left press adds 50 to the design width: two presses take 540 to 640, and the scroll
    // bar's range up to 100 covers the 100 pixels added.
    QTest::mouseClick(bars->viewport(), Qt::LeftButton);
    QTest::mouseClick(bars->viewport(), Qt::LeftButton);
    EXPECT_EQ(window->barChartWidth(), 640);
    EXPECT_EQ(bars->width(), 640 + extra);
    EXPECT_FALSE(scroll->isHidden());
    EXPECT_EQ(scroll->maximum(), 100);
    EXPECT_EQ(scroll->value(), 1);
    // The scroll value shifts the chart left by as many pixels.
    scroll->setValue(60);
    EXPECT_EQ(bars->x(), -60);

    // The width stays while the pie is shown; 柱型图 brings the scroll bar back.
    click(*window, StatisticsWindow::PieChartEntry);
    EXPECT_TRUE(scroll->isHidden());
    click(*window, StatisticsWindow::BarChartEntry);
    EXPECT_FALSE(scroll->isHidden());
    EXPECT_EQ(window->barChartWidth(), 640);

    // Two right presses take 640 back to 540, hiding the scroll bar and putting the chart back at
    // x 0; a third stays at 540.
    QTest::mouseClick(bars->viewport(), Qt::RightButton);
    QTest::mouseClick(bars->viewport(), Qt::RightButton);
    EXPECT_EQ(window->barChartWidth(), 540);
    EXPECT_TRUE(scroll->isHidden());
    EXPECT_EQ(bars->x(), 0);
    QTest::mouseClick(bars->viewport(), Qt::RightButton);
    EXPECT_EQ(window->barChartWidth(), 540);
}

TEST_F(StatisticsWindowTest, EveryPressOfAQuickPairWidensOrNarrows)
{
    auto window = openWindow();
    QWidget* viewport = window->barChart()->viewport();
    // A fixed point inside the viewport, mapped to global coordinates for each event.
    const QPointF at(100, 100);
    // What the window system sends for two quick presses: the second press comes as a double click.
    const auto quickPair = [&](Qt::MouseButton button) {
        for (QEvent::Type type : { QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                 QEvent::MouseButtonRelease }) {
            // Releases carry no held buttons; the press and the double click carry the pressed
            // one.
            const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
            QMouseEvent event(type, at, viewport->mapToGlobal(at), button, held, Qt::NoModifier);
            // Each event is delivered straight to the viewport, bypassing QTest's own click
            // handling, so the double click arrives exactly as listed.
            QCoreApplication::sendEvent(viewport, &event);
        }
    };
    // The press and the double click each count, so one quick pair adds 2 × 50: 540 to 640, then
    // 740; a right pair takes it back to 640, 100 above the design width.
    quickPair(Qt::LeftButton);
    EXPECT_EQ(window->barChartWidth(), 640);
    quickPair(Qt::LeftButton);
    EXPECT_EQ(window->barChartWidth(), 740);
    quickPair(Qt::RightButton);
    EXPECT_EQ(window->barChartWidth(), 640);
    EXPECT_EQ(window->scrollBar()->maximum(), 100);
}

// The scroll bar a widened bar chart brings has its room under the charts from the start: the window keeps
// its size and the controls beside the charts their places while it comes and goes, so that a click lands
// where the control was.
TEST_F(StatisticsWindowTest, TheScrollBarComesAndGoesWithoutGrowingTheWindowOrMovingItsControls)
{
    auto window = openWindow();
    // Events run once more so the layout has settled before size and position are recorded.
    QCoreApplication::processEvents();
    const QSize size = window->size();
    // 单选框2, a radio button beside the charts, serves to detect controls that move.
    auto* flat = window->findChild<QRadioButton*>(QStringLiteral("单选框2"));
    ASSERT_TRUE(flat);
    // Its top-left corner in window coordinates, compared after the scroll bar appears and again
    // after it goes.
    const QPoint place = flat->mapTo(window.get(), QPoint(0, 0));
    QWidget* chart = window->barChart()->viewport();
    QTest::mouseClick(chart, Qt::LeftButton);
    QTest::mouseClick(chart, Qt::LeftButton);
    QCoreApplication::processEvents();
    ASSERT_FALSE(window->scrollBar()->isHidden());
    EXPECT_EQ(window->size(), size);
    EXPECT_EQ(flat->mapTo(window.get(), QPoint(0, 0)), place);
    QTest::mouseClick(chart, Qt::RightButton);
    QTest::mouseClick(chart, Qt::RightButton);
    QCoreApplication::processEvents();
    ASSERT_TRUE(window->scrollBar()->isHidden());
    EXPECT_EQ(window->size(), size);
    EXPECT_EQ(flat->mapTo(window.get(), QPoint(0, 0)), place);
}

TEST_F(StatisticsWindowTest, BothChartsGrowWithTheWindow)
{
    auto window = openWindow();
    const QSize bar = window->barChart()->size();
    // Growing the window to 1400 × 900 must add more than 300 pixels of height and 600 of width to
    // each chart.
    window->resize(1400, 900);
    QCoreApplication::processEvents();
    EXPECT_GT(window->barChart()->height(), bar.height() + 300);
    EXPECT_GT(window->barChart()->width(), bar.width() + 600);
    // Still no scroll bar: the chart fills the frame as wide as the window makes it.
    EXPECT_TRUE(window->scrollBar()->isHidden());
    // The view fills its parent frame less 10 pixels.
    EXPECT_EQ(window->barChart()->width(), window->barChart()->parentWidget()->width() - 10);
    click(*window, StatisticsWindow::PieChartEntry);
    QCoreApplication::processEvents();
    EXPECT_GT(window->pieChart()->height(), bar.height() + 300);
}

// Eighteen slices of 职称 (seventeen titles and 其他): the legend lists every slice, whole, each entry
// inside the chart, clear of the others and of the pie, at the window's first size and maximised.
TEST_F(StatisticsWindowTest, ThePieLegendShowsEverySlice)
{
    // Seventeen titles: five named ones and 职称类别6 to 职称类别17.
    const QString title = QStringLiteral("职称");
    QStringList titles = { QStringLiteral("会计师"), QStringLiteral("高级会计师"), QStringLiteral("助理会计师"),
        QStringLiteral("高级工程师"), QStringLiteral("教授级高级工程师") };
    for (int i = int(titles.size()) + 1; i <= 17; ++i)
        titles << QStringLiteral("职称类别%1").arg(i);
    writeList(title, titles);
    QList<MemberFields> members;
    // 40 members take titles.value(i % 19); indexes 17 and 18 lie past the 17 titles, so value()
    // gives an empty string for i = 17, 18, 36 and 37, the 4 members expected in 其他.
    for (int i = 0; i < 40; ++i)
        members << MemberFields { { sex, QStringLiteral("男") }, { title, titles.value(i % 19) } };
    writeMemberTable(datastore::dataPath(datastore::memberTable), members);

    auto window = openWindow();
    click(*window, StatisticsWindow::PieChartEntry);
    // Row 8 with the pie shown redraws the pie by 职称: 17 titles plus 其他 make 18 slices, under the
    // limit, so no message.
    window->kindList()->setCurrentRow(8);
    ASSERT_TRUE(shownTexts().isEmpty()) << shownTexts().join('|').toStdString();
    PieChartView* pie = window->pieChart();
    ASSERT_EQ(pie->labels().size(), 18);
    // An invalid QSize stands for the window's first size; only the valid one resizes.
    for (const QSize size : { QSize(), QSize(1400, 900) }) {
        if (size.isValid()) {
            window->resize(size);
            QCoreApplication::processEvents();
        }
        SCOPED_TRACE(pie->width());
        const auto entries = pie->legendEntries();
        ASSERT_EQ(entries.size(), 18);
        const QRectF chart(QPointF(0, 0), QSizeF(pie->viewport()->size()));
        for (int i = 0; i < entries.size(); ++i) {
            EXPECT_TRUE(chart.contains(entries[i].rect)) << i;
            EXPECT_FALSE(entries[i].rect.intersects(pie->pieRect())) << i;
            EXPECT_FALSE(entries[i].rect.intersects(pie->titleRect())) << i;
            // Each entry starts with its slice's label and two spaces and ends in a percentage
            // closed by a full-width parenthesis.
            EXPECT_TRUE(entries[i].text.startsWith(pie->labels()[i] + QStringLiteral("  "))) << i;
            EXPECT_TRUE(entries[i].text.endsWith(QStringLiteral("%）"))) << entries[i].text.toStdString();
            for (int j = i + 1; j < entries.size(); ++j)
                EXPECT_FALSE(entries[i].rect.intersects(entries[j].rect)) << i << " " << j;
        }
        EXPECT_TRUE(entries.last().text.startsWith(QStringLiteral("其他  4人")));
    }
}

// 56 ethnic groups, one of them counted near the axis maximum: the names stand upright, none runs into
// another, the counts stay under the title, and every bar's tooltip names it in full with its count.
TEST_F(StatisticsWindowTest, BarTextsFitAtAnyCountAndNeverRunIntoTheTitle)
{
    QStringList groups;
    // Group 7, at index 6, gets a longer name; the others are numbered.
    for (int i = 1; i <= 56; ++i)
        groups << (i == 7 ? QStringLiteral("柯尔克孜族") : QStringLiteral("民族第%1").arg(i));
    writeList(nation, groups);
    QList<MemberFields> members;
    // 23 men of the group at index 6 and one woman of each group: 24 for that group and 1 for
    // every other.
    for (int i = 0; i < 23; ++i)
        members << MemberFields { { sex, QStringLiteral("男") }, { nation, groups[6] } };
    for (int i = 0; i < 56; ++i)
        members << MemberFields { { sex, QStringLiteral("女") }, { nation, groups[i] } };
    writeMemberTable(datastore::dataPath(datastore::memberTable), members);

    auto window = openWindow();
    BarChartView* bars = window->barChart();
    // Two names side by side, written whole.
    EXPECT_FALSE(bars->labelsUpright());
    for (const auto& bar : bars->barTexts())
        EXPECT_TRUE(bar.label == QStringLiteral("男") || bar.label == QStringLiteral("女"));

    window->kindList()->setCurrentRow(2);
    // With a highest count of 24 the axis is expected to reach 25.
    EXPECT_EQ(bars->axisMaximum(), 25);
    const auto check = [&]() -> int {
        const auto texts = bars->barTexts();
        EXPECT_EQ(texts.size(), 56);
        // The checks below index 56 texts, so a wrong count stops here with 0.
        if (texts.size() != 56)
            return 0;
        const QRectF chart(QPointF(0, 0), QSizeF(bars->viewport()->size()));
        QList<QRectF> drawn;
        int written = 0;
        for (int i = 0; i < texts.size(); ++i) {
            for (const QRectF& rect : { texts[i].labelRect, texts[i].countRect }) {
                // An empty rectangle means that text was not drawn; only drawn labels and counts
                // are checked against the chart, the title and each other.
                if (rect.isEmpty())
                    continue;
                EXPECT_TRUE(chart.contains(rect)) << i;
                EXPECT_FALSE(rect.intersects(bars->titleRect())) << i;
                for (const QRectF& other : drawn)
                    EXPECT_FALSE(rect.intersects(other)) << i;
                drawn << rect;
            }
            // A written label must be whole, without an ellipsis, and carry its count.
            if (!texts[i].label.isEmpty()) {
                ++written;
                EXPECT_FALSE(texts[i].label.contains(QStringLiteral("…"))) << i;
                EXPECT_FALSE(texts[i].count.isEmpty()) << i;
            }
            // The point lies in the middle of bar i's slot, 2 pixels above the plot's bottom, so
            // inside even a bar of count 1; e.g. i = 0 sits at plot left plus width / 112.
            const QPoint middle(int(bars->plotRect().left() + (i + 0.5) * bars->plotRect().width() / 56),
                int(bars->plotRect().bottom() - 2));
            EXPECT_EQ(bars->toolTipAt(bars->mapFromScene(middle)),
                QStringLiteral("%1：%2人").arg(groups[i]).arg(i == 6 ? 24 : 1));
        }
        // At the narrowest width at least 15 of the 56 names must fit.
        EXPECT_GE(written, 15);
        return written;
    };
    // With 56 names at the design width the names are expected to stand upright.
    EXPECT_TRUE(bars->labelsUpright());
    const int narrow = check();
    // Widened, more names find room.
    for (int i = 0; i < 20; ++i)
        QTest::mouseClick(bars->viewport(), Qt::LeftButton);
    // The twenty presses add 20 × 50 = 1000 pixels, room for all 56 names; the narrow count must
    // then have been below 56.
    EXPECT_EQ(check(), 56);
    EXPECT_LT(narrow, 56);
    // Away from any bar the view's own tooltip is shown.
    EXPECT_EQ(bars->toolTipAt(bars->mapFromScene(QPointF(2, 2))), QStringLiteral("单击鼠标左右键可以伸缩柱型图"));
}

TEST_F(StatisticsWindowTest, FlatAndThreeDApplyToBothCharts)
{
    auto window = openWindow();
    // The 3D picture is taken first so the flat one can be compared with it.
    const QImage threeD = window->barChart()->picture();
    window->findChild<QRadioButton*>(QStringLiteral("单选框2"))->click();
    EXPECT_FALSE(window->barChart()->isThreeD());
    EXPECT_FALSE(window->pieChart()->isThreeD());
    // A mean channel difference above 0.5 shows that the drawing itself changed, not only the
    // flag.
    EXPECT_GT(pictureDifference(threeD, window->barChart()->picture()), 0.5);
    window->findChild<QRadioButton*>(QStringLiteral("单选框1"))->click();
    EXPECT_TRUE(window->barChart()->isThreeD());
    EXPECT_TRUE(window->pieChart()->isThreeD());
}

TEST_F(StatisticsWindowTest, SaveWritesTheChartOfTheSelectedTabAsABitmap)
{
    auto window = openWindow();
    // After the bar entry then the pie entry the pie's tab is current, so Save writes the pie.
    click(*window, StatisticsWindow::BarChartEntry);
    click(*window, StatisticsWindow::PieChartEntry);
    const QString path = data.file(QStringLiteral("统计图"));
    // The name is given without extension; the dialog's default extension bmp is expected to be
    // added.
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
    // The saved file must match the pie's picture exactly and differ from the bar chart's by more
    // than 1.
    EXPECT_EQ(pictureDifference(saved, window->pieChart()->picture()), 0);
    EXPECT_GT(pictureDifference(saved, window->barChart()->picture()), 1);

    window->tabs()->setCurrentIndex(0);
    // A name already ending in .bmp is used as given, overwriting the earlier file with the bar
    // chart.
    ui::testing::setNextFileName(path + QStringLiteral(".bmp"));
    click(*window, StatisticsWindow::SaveEntry);
    EXPECT_EQ(pictureDifference(QImage(path + QStringLiteral(".bmp"), "BMP"), window->barChart()->picture()), 0);

    const QStringList before = QDir(data.path()).entryList(QDir::Files);
    // nullopt answers the dialog without a name: no file is written and no message shown.
    ui::testing::setNextFileName(std::nullopt);
    click(*window, StatisticsWindow::SaveEntry);
    EXPECT_EQ(QDir(data.path()).entryList(QDir::Files), before);
    EXPECT_TRUE(shownTexts().isEmpty()) << shownTexts().join('|').toStdString();
}

TEST_F(StatisticsWindowTest, AFailedSaveIsReported)
{
    auto window = openWindow();
    // A folder that does not exist makes the write fail; the error is reported and no file
    // appears.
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
    // Setting a test output sends the print to this PDF; TearDown clears it.
    GridPrinter::setTestOutput(pdf);
    const int previews = GridPrinter::previewCount();
    click(*window, StatisticsWindow::PrintEntry);
    EXPECT_EQ(GridPrinter::previewCount(), previews + 1);

    EXPECT_EQ(printedpdf::pageTexts(pdf).size(), 1);
    EXPECT_EQ(printedpdf::imageCount(pdf), 1);
    const QString info = printedpdf::runTool(QStringLiteral("pdfinfo"), { pdf });
    EXPECT_TRUE(info.contains(QStringLiteral("842 x 595"))) << info.toStdString(); // A4 landscape

    const QString prefix = data.file(QStringLiteral("printed"));
    // pdfimages writes the page's one image as prefix-000.png, which must be within a mean
    // difference of 3 of the pie's picture.
    printedpdf::runTool(QStringLiteral("pdfimages"), { QStringLiteral("-png"), pdf, prefix });
    const QImage printed(prefix + QStringLiteral("-000.png"));
    EXPECT_LT(pictureDifference(printed, window->pieChart()->picture()), 3);
    EXPECT_TRUE(shownTexts().isEmpty()) << shownTexts().join('|').toStdString();
}

// A bar chart widened past the page and a pie in a large window print whole on their one page, made
// smaller to fit within its margins.
TEST_F(StatisticsWindowTest, PrintFitsTheWholeChartOnThePage)
{
    auto window = openWindow();
    // Forty widenings of 50 take the design width from 540 to 2540, far past the page.
    for (int i = 0; i < 40; ++i)
        window->widenBarChart();
    ASSERT_EQ(window->barChartWidth(), 2540);
    // The window is made large so the pie is drawn large too.
    window->resize(1400, 800);
    QCoreApplication::processEvents();
    for (const int entry : { StatisticsWindow::BarChartEntry, StatisticsWindow::PieChartEntry }) {
        click(*window, entry);
        SCOPED_TRACE(entry);
        // Each entry's PDF is named by its entry number, so the two prints do not overwrite each
        // other.
        const QString pdf = data.file(QStringLiteral("图%1.pdf").arg(entry));
        GridPrinter::setTestOutput(pdf);
        click(*window, StatisticsWindow::PrintEntry);
        EXPECT_EQ(printedpdf::pageTexts(pdf).size(), 1);
        const QList<QSizeF> pictures = printedpdf::imageSizesInPoints(pdf);
        ASSERT_EQ(pictures.size(), 1);
        // Landscape A4 less 23 mm margins: 253 × 147 points are left of 842 × 595.
        const double margin = 23 / 25.4 * 72;
        EXPECT_LE(pictures[0].width(), 842 - 2 * margin + 1);
        EXPECT_LE(pictures[0].height(), 595 - 2 * margin + 1);
        const QImage shown
            = entry == StatisticsWindow::BarChartEntry ? window->barChart()->picture() : window->pieChart()->picture();
        // The proportions of the chart kept: nothing cut off.
        EXPECT_NEAR(pictures[0].width() / pictures[0].height(), double(shown.width()) / shown.height(), 0.02);
    }
}

TEST_F(StatisticsWindowTest, AnOperatorWhoMayOnlyBrowseCanNeitherSaveNorPrint)
{
    // The first operator record's rights field is set to 否, enciphered with the password key, and
    // the table is closed before the window opens.
    records::RecordTable dlmm;
    ASSERT_TRUE(dlmm.open(datastore::dataPath(datastore::operatorTable)));
    ASSERT_TRUE(dlmm.firstRecord());
    ASSERT_TRUE(datastore::writeEnciphered(
        dlmm, datastore::operatorRightsField, QStringLiteral("否"), InstallationSettings::get().passwordKey));
    dlmm.close();

    auto window = openWindow();
    // Without the right Save and Print are disabled, while the chart entries and Exit stay
    // enabled.
    EXPECT_FALSE(window->toolbarEntry(StatisticsWindow::SaveEntry)->isEnabled());
    EXPECT_FALSE(window->toolbarEntry(StatisticsWindow::PrintEntry)->isEnabled());
    EXPECT_TRUE(window->toolbarEntry(StatisticsWindow::BarChartEntry)->isEnabled());
    EXPECT_TRUE(window->toolbarEntry(StatisticsWindow::PieChartEntry)->isEnabled());
    EXPECT_TRUE(window->toolbarEntry(StatisticsWindow::ExitEntry)->isEnabled());
    click(*window, StatisticsWindow::PieChartEntry);
    EXPECT_FALSE(window->pieChart()->isHidden());
    // Exit hides the window.
    click(*window, StatisticsWindow::ExitEntry);
    EXPECT_FALSE(window->isVisible());
}

TEST_F(StatisticsWindowTest, AToolbarClickGivesAnEmptySettingsTableItsRecord)
{
    auto window = openWindow();
    {
        // The settings table is emptied in its own scope, so it is closed again before the click.
        records::RecordTable settings;
        ASSERT_TRUE(settings.open(datastore::dataPath(datastore::basicSettingsTable)));
        ASSERT_TRUE(settings.removeAllRecords());
    }
    // A toolbar click is expected to put a settings record back: one record afterwards.
    click(*window, StatisticsWindow::BarChartEntry);
    records::RecordTable settings;
    ASSERT_TRUE(settings.open(datastore::dataPath(datastore::basicSettingsTable)));
    EXPECT_EQ(settings.recordCount(), 1);
    // No agency name: the title has no prefix.
    EXPECT_EQ(window->barChart()->chartTitle(), QStringLiteral("会员按性别统计图"));
}
