/*
 * The base dialog for the small query windows. It holds the query as a function, runs it on the
 * box's text when 查询 is pressed, then accepts. 退出 rejects without running anything.
 */
#include "members/windows/TextQueryWindow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TextQueryWindow::TextQueryWindow(
    const QString& objectName, const QString& title, const QString& prompt, Query query, QWidget* parent)
    : QDialog(parent)
    , m_run(std::move(query))
{
    setObjectName(objectName);
    setWindowTitle(title);
    auto* label = new QLabel(prompt, this);
    label->setObjectName(QStringLiteral("标签1"));
    m_text = new QLineEdit(this);
    m_text->setObjectName(QStringLiteral("编辑框1"));
    m_query = new QPushButton(QStringLiteral("查询"), this);
    m_query->setObjectName(QStringLiteral("按钮1"));
    m_exit = new QPushButton(QStringLiteral("退出"), this);
    m_exit->setObjectName(QStringLiteral("按钮2"));
    // Enter in the box runs nothing: no button of the window is a default button.
    for (QPushButton* b : { m_query, m_exit }) {
        b->setAutoDefault(false);
        // setDefault is also cleared, so no button is pressed by Enter.
        b->setDefault(false);
    }

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_query);
    buttons->addWidget(m_exit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_text);
    layout->addLayout(buttons);
    setMinimumWidth(300);

    connect(m_query, &QPushButton::clicked, this, &TextQueryWindow::query);
    connect(m_exit, &QPushButton::clicked, this, &QDialog::reject);
}

void TextQueryWindow::query()
{
    // The window closes whatever the query returns.
    m_run(m_text->text());
    accept();
}
