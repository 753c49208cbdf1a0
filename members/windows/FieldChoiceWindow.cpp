/*
 * Builds the shared part of the field-choice dialogs, the boxes and the two buttons, then ticks
 * the boxes from the display-field table. Only 退出 is connected here, so a subclass must connect
 * confirmButton itself.
 */
#include "members/windows/FieldChoiceWindow.h"

#include "common/MemberRecord.h"
#include "common/ui/Application.h"
#include "common/ui/FieldCheckBoxGroup.h"
#include "common/ui/MessageBox.h"
#include "members/logic/DisplayFields.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

FieldChoiceWindow::FieldChoiceWindow(
    const QString& objectName, const QString& title, const QString& caption, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(objectName);
    setWindowTitle(title);
    // The fields before the memos, 卡号 and 姓名 always among them.
    m_fields = new FieldCheckBoxGroup(caption, member::fieldNames().first(member::familyMembersPosition - 1),
        { member::cardNumberPosition, member::namePosition }, this);
    m_confirm = new QPushButton(QStringLiteral("确定"), this);
    m_confirm->setObjectName(QStringLiteral("按钮1"));
    m_exit = new QPushButton(QStringLiteral("退出"), this);
    m_exit->setObjectName(QStringLiteral("按钮2"));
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
    // On failure the boxes stay as the group built them, and reportDamage ends the program with
    // exit code 1.
    if (const std::optional<QStringList> shown = readDisplayFieldTable(&error))
        m_fields->tickFields(*shown);
    else
        reportDamage(error);
}

void FieldChoiceWindow::reportDamage(const QString& error)
{
    // Static, so the constructor and subclasses can call it; the message is shown before
    // endProgram so the operator sees the cause.
    ui::messageBox(
        QStringLiteral("数据文件已损坏，程序将结束。\n%1").arg(error), ui::messageflags::Error, QStringLiteral("错误"));
    ui::endProgram(1);
}
