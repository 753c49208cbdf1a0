/*
 * Handles the choice of fields for the toolbar's 打印 and the building of its print table. The
 * constructor settles which category tree the printout uses and ticks the list's display fields.
 * buildPrintTable records the choice in the program state and has listprinting build the table
 * from the current print source. done turns the dialog's outcome into printFieldsChosen.
 */
#include "members/PrintFieldsWindow.h"

#include "common/ui/Application.h"
#include "common/ui/BusyCursor.h"
#include "common/ui/MessageBox.h"
#include "foundation/ProgramState.h"
#include "members/FieldCheckBoxGroup.h"
#include "members/ListPrinting.h"
#include "members/MainWindow.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

PrintFieldsWindow::PrintFieldsWindow(QWidget* parent, QTreeWidget* tree)
    : QDialog(parent)
    , m_tree(tree)
{
    setObjectName(QStringLiteral("PrintFieldsWindow"));
    setWindowTitle(QStringLiteral("选择打印字段"));
    // m_tree stays null when no tree was passed and no main window exists.
    if (!m_tree && MainWindow::instance())
        m_tree = MainWindow::instance()->categoryTree();

    m_fields = new FieldCheckBoxGroup(QStringLiteral("选择打印字段"), this);
    m_confirm = new QPushButton(QStringLiteral("确定"), this);
    m_confirm->setObjectName(QStringLiteral("按钮1"));
    m_exit = new QPushButton(QStringLiteral("退出"), this);
    m_exit->setObjectName(QStringLiteral("按钮2"));
    connect(m_confirm, &QPushButton::clicked, this, &PrintFieldsWindow::buildPrintTable);
    connect(m_exit, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_confirm);
    buttons->addWidget(m_exit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_fields);
    layout->addLayout(buttons);

    // The choice starts from the list's columns.
    QString error;
    if (const std::optional<QStringList> shown = readDisplayFieldTable(&error)) {
        m_fields->tickFields(*shown);
    } else {
        ui::messageBox(QStringLiteral("数据文件已损坏，程序将结束。\n%1").arg(error), 16, QStringLiteral("错误"));
        ui::endProgram(1);
    }
}

void PrintFieldsWindow::buildPrintTable()
{
    ProgramState& state = programState();
    // The ticked names are stored before the build, so they stay in the program state even when
    // the build fails.
    state.chosenPrintFieldNames = m_fields->tickedFieldNames();
    QString error;
    bool built = false;
    {
        const ui::BusyCursor busy;
        built = listprinting::buildPrintTable(
            listprinting::currentPrintSource(m_tree), state.chosenPrintFieldNames, &error);
    }
    if (!built) {
        ui::messageBox(QStringLiteral("不能准备要打印的会员：%1").arg(error), 16, QStringLiteral("错误"));
        reject();
        return;
    }
    accept();
}

void PrintFieldsWindow::done(int result)
{
    // accept(), reject() and a close from the title bar all end here, so printFieldsChosen is set
    // on every way out.
    programState().printFieldsChosen = result == QDialog::Accepted ? 1 : 0;
    QDialog::done(result);
}
