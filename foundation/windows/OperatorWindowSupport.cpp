/*
 * Helpers the operator dialogs share: error reports that tell a damaged operator file from a
 * failed write, loading of the operator list, and the building of password boxes and of the common
 * password-dialog frame. fillOperatorList reports through reportFailure, which goes on to
 * reportDamage when the failure is marked damaged.
 */
#include "foundation/windows/OperatorWindowSupport.h"

#include "common/ui/Application.h"
#include "common/ui/MessageBox.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <limits>

namespace operators {

bool reportDamage(const QString& text)
{
    ui::messageBox(
        QStringLiteral("数据文件已损坏，程序将结束。\n%1").arg(text), ui::messageflags::Error, QStringLiteral("错误"));
    // The program's end is asked for with code 1 after the box; the constant false lets a caller
    // return this call directly.
    ui::endProgram(1);
    return false;
}

void reportFailure(const Failure& failure)
{
    if (failure.damaged)
        reportDamage(failure.text);
    else
        ui::messageBox(failure.text, ui::messageflags::Error, QStringLiteral("错误："));
}

bool fillOperatorList(QListWidget* list)
{
    Failure failure;
    const std::optional<QStringList> names = operatorNames(&failure);
    if (!names) {
        reportFailure(failure);
        return false;
    }
    // The list is cleared only after the names were read, so a failed read leaves its old items in
    // place.
    list->clear();
    list->addItems(*names);
    return true;
}

QLineEdit* newPasswordBox(const QString& objectName, QWidget* parent)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(objectName);
    box->setEchoMode(QLineEdit::Password);
    // QLineEdit limits input to 32767 characters by default; the largest int lifts that limit.
    box->setMaxLength(std::numeric_limits<int>::max());
    return box;
}

void layOutPasswordDialog(QDialog* dialog, QLayout* fields, QPushButton* confirm, QPushButton* exit)
{
    for (QPushButton* button : { confirm, exit })
        button->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(confirm);
    buttons->addWidget(exit);
    buttons->addStretch();

    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(16, 16, 16, 12);
    layout->setSpacing(14);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    // The size is fixed only after fields and buttons are in the layout, so the hint covers both.
    dialog->setFixedSize(dialog->sizeHint());

    QObject::connect(exit, &QPushButton::clicked, dialog, &QDialog::reject);
}

} // namespace operators
