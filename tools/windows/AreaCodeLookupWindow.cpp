/*
 * Searches the postal records for a keyword and shows the result table in a grid. The constructor
 * gets the provider, source and grid already bound from makeBoundGrid and calls
 * postalcodes::prepareSearch while the operator types. search() releases the provider from any
 * table, has postalcodes build the result table, then points the provider at that table with the
 * postal table password. leave() releases the provider, removes the result table and accepts the
 * dialog.
 */
#include "tools/windows/AreaCodeLookupWindow.h"

#include "common/grid/GridDataSource.h"
#include "common/grid/GridTableProvider.h"
#include "common/grid/GridWidget.h"
#include "common/ui/BusyCursor.h"
#include "common/ui/MessageBox.h"
#include "tools/logic/PostalCodes.h"
#include "tools/windows/ToolGrid.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

AreaCodeLookupWindow::AreaCodeLookupWindow(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("AreaCodeLookupWindow"));
    setWindowTitle(QStringLiteral("邮政编码、区号查询"));
    resize(622, 329);

    const BoundGrid parts = makeBoundGrid(this);
    m_provider = parts.provider;
    m_source = parts.source;
    m_grid = parts.grid;

    auto* label = new QLabel(QStringLiteral("关键字："), this);
    label->setObjectName(QStringLiteral("标签1"));
    m_keyword = new QLineEdit(this);
    m_keyword->setObjectName(QStringLiteral("编辑框1"));
    m_search = new QPushButton(QStringLiteral("查询"), this);
    m_search->setObjectName(QStringLiteral("按钮1"));
    // Auto-default is off on both buttons so that Enter in the keyword box runs search once
    // through returnPressed and does not also press a default button.
    m_search->setAutoDefault(false);
    m_exit = new QPushButton(QStringLiteral("退出"), this);
    m_exit->setObjectName(QStringLiteral("按钮2"));
    m_exit->setAutoDefault(false);

    auto* layout = new QGridLayout(this);
    layout->addWidget(m_grid, 0, 0, 5, 1);
    layout->addWidget(label, 0, 1);
    layout->addWidget(m_keyword, 1, 1);
    layout->addWidget(m_search, 2, 1);
    layout->addWidget(m_exit, 3, 1);
    // Column 0 and row 4 take all spare space: the grid, spanning rows 0 to 4, grows with the
    // dialog while the label, box and buttons stay packed at the top of column 1.
    layout->setColumnStretch(0, 1);
    layout->setRowStretch(4, 1);

    keepGridZoomInSettings(m_grid, QStringLiteral("区号查询"));
    connect(m_search, &QPushButton::clicked, this, &AreaCodeLookupWindow::search);
    connect(m_keyword, &QLineEdit::returnPressed, this, &AreaCodeLookupWindow::search);
    connect(m_exit, &QPushButton::clicked, this, &AreaCodeLookupWindow::leave);
    m_keyword->setFocus();
    // While the operator types the keyword.
    postalcodes::prepareSearch();
}

void AreaCodeLookupWindow::search()
{
    ui::BusyCursor busy;
    // The old result table is let go before searchPostalCodes rebuilds it, so a failed search
    // leaves an empty grid rather than the previous results.
    m_provider->setProviderTable({});
    QString error;
    if (!postalcodes::searchPostalCodes(m_keyword->text(), &error)) {
        // The busy cursor is restored first so the operator answers the message box with the
        // normal pointer.
        busy.restore();
        ui::messageBox(error, ui::messageflags::Error, QStringLiteral("错误"));
        return;
    }
    if (!m_provider->setProviderTable(postalcodes::resultTablePath(), postalcodes::postalTablePassword())) {
        busy.restore();
        ui::messageBox(QStringLiteral("不能打开查询结果表 qhcx：") + m_provider->errorString(), ui::messageflags::Error,
            QStringLiteral("错误"));
    }
}

void AreaCodeLookupWindow::leave()
{
    // The provider is released from the result table before removeResultTable is called on it.
    m_provider->setProviderTable({});
    postalcodes::removeResultTable();
    accept();
}
