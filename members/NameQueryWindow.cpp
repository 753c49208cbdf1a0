/*
 * Runs the name query through runMemberQuery and offers it as a dialog with one box and two
 * buttons. The filter comes from memberqueries::nameCondition, the typed text becomes the result's
 * caption, and the category tree's first top-level item is expanded afterward.
 */
#include "members/NameQueryWindow.h"

#include "common/ui/WindowLoader.h"
#include "members/KeywordQueryWindow.h"
#include "members/MainWindow.h"
#include "members/MemberQueries.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

bool runNameQuery(const QString& typed)
{
    // Unlike runKeywordQuery, this shows no busy cursor while the query runs.
    return runMemberQuery(
        [&typed](QString* damage) { return memberqueries::nameCondition(typed, damage); }, typed, true);
}

NameQueryWindow::NameQueryWindow(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("NameQueryWindow"));
    setWindowTitle(QStringLiteral("按姓名模糊查询"));
    auto* label = new QLabel(QStringLiteral("输入姓氏、姓名或首拼码："), this);
    label->setObjectName(QStringLiteral("标签1"));
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("编辑框1"));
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
    layout->addWidget(m_name);
    layout->addLayout(buttons);
    setMinimumWidth(300);

    connect(m_query, &QPushButton::clicked, this, &NameQueryWindow::query);
    connect(m_exit, &QPushButton::clicked, this, &QDialog::reject);
}

void NameQueryWindow::query()
{
    // The dialog closes after each query, whatever runNameQuery returned.
    runNameQuery(m_name->text());
    accept();
}

void openNameQueryWindow()
{
    NameQueryWindow window(MainWindow::instance());
    ui::loadDialog(window);
}
