/*
 * Runs member queries from a filter and shows their result in the main window. The keyword query
 * is offered both as a panel on the main window and as a small dialog. runMemberQuery is the
 * shared step: it builds the filter, has the main window show the matching members under a
 * caption, and handles damaged data and failed queries. The panel clears its box after each run,
 * and the dialog closes after each run whatever the result.
 */
#include "members/KeywordQueryWindow.h"

#include "common/ui/Application.h"
#include "common/ui/BusyCursor.h"
#include "common/ui/MessageBox.h"
#include "common/ui/WindowLoader.h"
#include "members/MainWindow.h"
#include "members/MemberQueries.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

// makeFilter is called while the arguments of showQueryResult are evaluated, so it runs before the
// query. Damage it reports takes precedence: the program ends even if the result was shown. With
// no main window it returns false, and makeFilter is never called.
bool runMemberQuery(
    const std::function<records::RecordFilter(QString* damage)>& makeFilter, const QString& caption, bool expandRoot)
{
    MainWindow* main = MainWindow::instance();
    if (!main)
        return false;
    QString damage;
    QString error;
    const bool shown = main->showQueryResult(makeFilter(&damage), caption, &error);
    if (!damage.isEmpty()) {
        ui::messageBox(QStringLiteral("数据文件已损坏，程序将结束。\n%1").arg(damage), 16, QStringLiteral("错误"));
        ui::endProgram(1);
        return false;
    }
    if (!shown) {
        ui::messageBox(QStringLiteral("查询失败：%1").arg(error), 16, QStringLiteral("错误"));
        return false;
    }
    if (expandRoot) {
        if (QTreeWidget* tree = main->categoryTree(); tree && tree->topLevelItem(0))
            tree->topLevelItem(0)->setExpanded(true);
    }
    return shown;
}

bool runKeywordQuery(const QString& keyword)
{
    const ui::BusyCursor busy;
    // The lambda holds keyword by reference, which holds because runMemberQuery calls it before
    // returning; the keyword also serves as the result's caption.
    return runMemberQuery(
        [&keyword](QString* damage) { return memberqueries::keywordCondition(keyword, damage); }, keyword, true);
}

void connectKeywordPanel(MainWindow* mainWindow)
{
    QLineEdit* box = mainWindow->keywordBox();
    QPushButton* button = mainWindow->keywordButton();
    // The box is cleared after every run, whether the query succeeded or not.
    const auto run = [box] {
        runKeywordQuery(box->text());
        box->clear();
    };
    // With the box as context object, both connections are dropped when the box is destroyed.
    QObject::connect(box, &QLineEdit::returnPressed, box, run);
    QObject::connect(button, &QPushButton::clicked, box, run);
}

KeywordQueryWindow::KeywordQueryWindow(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("KeywordQueryWindow"));
    setWindowTitle(QStringLiteral("按关键字超级查询"));
    auto* label = new QLabel(QStringLiteral("输入要查询的关键字："), this);
    label->setObjectName(QStringLiteral("标签1"));
    m_keyword = new QLineEdit(this);
    m_keyword->setObjectName(QStringLiteral("编辑框1"));
    m_query = new QPushButton(QStringLiteral("查询"), this);
    m_query->setObjectName(QStringLiteral("按钮1"));
    m_exit = new QPushButton(QStringLiteral("退出"), this);
    m_exit->setObjectName(QStringLiteral("按钮2"));
    // Enter in the box runs nothing: no button of the window is a default button.
    for (QPushButton* b : { m_query, m_exit }) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_query);
    buttons->addWidget(m_exit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_keyword);
    layout->addLayout(buttons);
    setMinimumWidth(300);

    connect(m_query, &QPushButton::clicked, this, &KeywordQueryWindow::query);
    connect(m_exit, &QPushButton::clicked, this, &QDialog::reject);
}

void KeywordQueryWindow::query()
{
    // The dialog is accepted whatever runKeywordQuery returned; failures were already reported in
    // a message box.
    runKeywordQuery(m_keyword->text());
    accept();
}

void openKeywordQueryWindow()
{
    KeywordQueryWindow window(MainWindow::instance());
    ui::loadDialog(window);
}
