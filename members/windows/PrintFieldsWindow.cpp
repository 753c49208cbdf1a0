#include "members/windows/PrintFieldsWindow.h"

#include "common/ui/BusyCursor.h"
#include "common/ui/FieldCheckBoxGroup.h"
#include "common/ui/MessageBox.h"
#include "foundation/logic/ProgramState.h"
#include "members/windows/ListPrinting.h"

#include <QPushButton>

PrintFieldsWindow::PrintFieldsWindow(QWidget* parent, QTreeWidget* tree)
    : FieldChoiceWindow(
        QStringLiteral("PrintFieldsWindow"), QStringLiteral("选择打印字段"), QStringLiteral("选择打印字段"), parent)
    , m_tree(tree)
{
    connect(confirmButton(), &QPushButton::clicked, this, &PrintFieldsWindow::buildPrintTable);
}

void PrintFieldsWindow::buildPrintTable()
{
    ProgramState& state = programState();
    state.chosenPrintFieldNames = fieldBoxes()->tickedFieldNames();
    QString error;
    bool built = false;
    {
        const ui::BusyCursor busy;
        built = listprinting::buildPrintTable(
            listprinting::currentPrintSource(m_tree), state.chosenPrintFieldNames, &error);
    }
    if (!built) {
        ui::messageBox(
            QStringLiteral("不能准备要打印的会员：%1").arg(error), ui::messageflags::Error, QStringLiteral("错误"));
        reject();
        return;
    }
    accept();
}

void PrintFieldsWindow::done(int result)
{
    programState().printFieldsChosen = result == QDialog::Accepted ? 1 : 0;
    QDialog::done(result);
}
