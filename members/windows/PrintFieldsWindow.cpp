/*
 * A field-choice dialog whose confirm button saves the ticked field names into program state and
 * builds the print table from them. done then records in printFieldsChosen whether the dialog
 * ended accepted.
 */
#include "members/windows/PrintFieldsWindow.h"

#include "common/ui/BusyCursor.h"
#include "common/ui/FieldCheckBoxGroup.h"
#include "common/ui/MessageBox.h"
#include "foundation/logic/ProgramState.h"
#include "members/windows/ListPrinting.h"
#include "members/windows/MainWindow.h"

#include <QPushButton>

PrintFieldsWindow::PrintFieldsWindow(MainWindow* mainWindow)
    : FieldChoiceWindow(QStringLiteral("PrintFieldsWindow"), QStringLiteral("选择打印字段"),
        QStringLiteral("选择打印字段"), mainWindow)
    , m_mainWindow(mainWindow)
{
    connect(confirmButton(), &QPushButton::clicked, this, &PrintFieldsWindow::buildPrintTable);
}

void PrintFieldsWindow::buildPrintTable()
{
    ProgramState& state = programState();
    // The names are stored before building, so they persist even if the build fails.
    state.chosenPrintFieldNames = fieldBoxes()->tickedFieldNames();
    QString error;
    bool built = false;
    {
        // The busy cursor is scoped to the build alone and is gone before any message box appears.
        const ui::BusyCursor busy;
        built = listprinting::buildPrintTable(
            m_mainWindow ? m_mainWindow->printSource() : listprinting::currentPrintSource(nullptr),
            state.chosenPrintFieldNames, &error);
    }
    if (!built) {
        ui::messageBox(
            QStringLiteral("不能准备要打印的会员：%1").arg(error), ui::messageflags::Error, QStringLiteral("错误"));
        // Rejecting goes through done, which sets printFieldsChosen to 0.
        reject();
        return;
    }
    accept();
}

// Every way of ending the dialog passes through here, so printFieldsChosen is 1 only for an
// accepted dialog.
void PrintFieldsWindow::done(int result)
{
    programState().printFieldsChosen = result == QDialog::Accepted ? 1 : 0;
    QDialog::done(result);
}
