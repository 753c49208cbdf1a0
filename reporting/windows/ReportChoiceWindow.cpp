/*
 * Builds the report choice dialog and runs the chosen custom report. The constructor lists the
 * report names read by customreports. printSelectedReport fills the sheet of a hidden grid's data
 * source with that report for the host's selected card number, then opens the grid's print
 * preview. The grid sits in a group box that is never shown, so only the preview is seen.
 */
#include "reporting/windows/ReportChoiceWindow.h"

#include "common/grid/GridDataSource.h"
#include "common/grid/GridWidget.h"
#include "common/ui/BusyCursor.h"
#include "common/ui/MessageBox.h"
#include "foundation/logic/MainWindowHost.h"
#include "reporting/logic/CustomReports.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

ReportChoiceWindow::ReportChoiceWindow(const MainWindowHost* host, QWidget* parent)
    : QDialog(parent)
    , m_host(host)
{
    setObjectName(QStringLiteral("ReportChoiceWindow"));
    setWindowTitle(QStringLiteral("选择报表"));
    resize(300, 320);

    auto* label = new QLabel(QStringLiteral("请选择要打印的报表："), this);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("列表框1"));
    m_printButton = new QPushButton(QStringLiteral("打印"), this);
    m_printButton->setObjectName(QStringLiteral("按钮1"));
    m_printButton->setAutoDefault(false);
    m_exitButton = new QPushButton(QStringLiteral("退出"), this);
    m_exitButton->setObjectName(QStringLiteral("按钮2"));
    m_exitButton->setAutoDefault(false);

    // The grid only renders the filled sheet for previewGrid; its box is hidden right after the
    // grid is built.
    m_hiddenGroup = new QGroupBox(this);
    m_hiddenGroup->setObjectName(QStringLiteral("分组框1"));
    m_source = new GridDataSource(this);
    m_source->setObjectName(QStringLiteral("数据源1"));
    m_grid = new GridWidget(m_hiddenGroup);
    m_grid->setObjectName(QStringLiteral("表格1"));
    m_grid->setDataSource(m_source);
    m_hiddenGroup->hide();

    connect(m_printButton, &QPushButton::clicked, this, &ReportChoiceWindow::printSelectedReport);
    // A double-click runs the same print as the button.
    connect(m_list, &QListWidget::itemDoubleClicked, this, &ReportChoiceWindow::printSelectedReport);
    connect(m_exitButton, &QPushButton::clicked, this, &QDialog::close);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_printButton);
    buttons->addWidget(m_exitButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);

    QString error;
    if (const auto reports = customreports::readCustomReports(&error)) {
        for (const CustomReportRecord& r : *reports)
            m_list->addItem(r.name);
    } else {
        ui::messageBox(
            QStringLiteral("自定义报表表不能读取：%1").arg(error), ui::messageflags::Error, QStringLiteral("错误"));
    }
    // Selecting the first row lets Print work without a click; with no reports currentItem stays
    // null and printing asks for a choice.
    if (m_list->count() > 0)
        m_list->setCurrentRow(0);
}

void ReportChoiceWindow::printSelectedReport()
{
    const QListWidgetItem* item = m_list->currentItem();
    if (!item) {
        ui::messageBox(QStringLiteral("请选择要打印的报表！"), ui::messageflags::Ok);
        return;
    }
    // Without a host, fillCustomReport gets an empty card number.
    const QString cardNumber = m_host ? m_host->selectedCardNumber() : QString();
    ui::BusyCursor busy;
    const customreports::FillResult filled
        = customreports::fillCustomReport(m_source->sheet(), item->text(), cardNumber);
    // Restored before the preview or a message, so neither appears under the busy cursor.
    busy.restore();
    // A missing report or member is a warning; an unreadable template or other failure is an
    // error. Each shows the fill result's message and leaves the dialog open.
    switch (filled.outcome) {
    case customreports::FillOutcome::Filled:
        m_grid->previewGrid();
        return;
    case customreports::FillOutcome::ReportNotFound:
    case customreports::FillOutcome::NoMember:
    case customreports::FillOutcome::MemberNotFound:
        ui::messageBox(filled.message, ui::messageflags::Warning, QStringLiteral("提示信息："));
        return;
    case customreports::FillOutcome::TemplateUnreadable:
    case customreports::FillOutcome::Failed:
        ui::messageBox(filled.message, ui::messageflags::Error, QStringLiteral("错误"));
        return;
    }
}
