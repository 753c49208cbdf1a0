/*
 * Lets the logged-in operator change his password. The dialog shows a drawn key picture beside
 * three password boxes, laid out by the shared operators helper with 确 认 and 退 出. 确 认 checks the
 * old password against the stored one for currentOperatorName and compares the two new entries. It
 * writes the new password only when both checks pass. A failure to read or write the stored
 * password is reported through reportFailure and leaves the dialog open.
 */
#include "foundation/windows/ChangePasswordWindow.h"

#include "common/ui/ButtonIcons.h"
#include "common/ui/MessageBox.h"
#include "foundation/logic/ProgramState.h"
#include "foundation/windows/OperatorWindowSupport.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

namespace {

const QString infoTitle = QStringLiteral("提示信息：");

// A key, the picture beside the boxes.
QPixmap keyPicture()
{
    QPixmap pixmap(40, 40);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x8a, 0x6a, 0x1c), 2));
    painter.setBrush(QColor(0xe8, 0xc0, 0x4a));
    painter.drawEllipse(QRectF(4, 4, 16, 16));
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(9, 9, 6, 6));
    painter.setBrush(QColor(0xe8, 0xc0, 0x4a));
    QPolygonF blade;
    blade << QPointF(17, 17) << QPointF(35, 35) << QPointF(32, 38) << QPointF(28, 34) << QPointF(26, 36)
          << QPointF(23, 33) << QPointF(25, 31) << QPointF(14.5, 20.5);
    painter.drawPolygon(blade);
    return pixmap;
}

QLineEdit* passwordBox(const QString& name, QWidget* parent)
{
    QLineEdit* box = operators::newPasswordBox(name, parent);
    box->setMinimumWidth(160);
    return box;
}

} // namespace

ChangePasswordWindow::ChangePasswordWindow(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ChangePasswordWindow"));
    setWindowTitle(QStringLiteral("修改密码"));

    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("图片框1"));
    picture->setFixedSize(40, 40);
    picture->setPixmap(keyPicture());

    m_oldPassword = passwordBox(QStringLiteral("编辑框1"), this);
    m_newPassword = passwordBox(QStringLiteral("编辑框2"), this);
    m_repeatedPassword = passwordBox(QStringLiteral("编辑框3"), this);

    m_confirm = new QPushButton(ui::buttonIcon(ui::ButtonIcon::Confirm), QStringLiteral("确 认"), this);
    m_confirm->setObjectName(QStringLiteral("超级按钮1"));
    m_exit = new QPushButton(ui::buttonIcon(ui::ButtonIcon::Exit), QStringLiteral("退 出"), this);
    m_exit->setObjectName(QStringLiteral("超级按钮2"));

    auto* fields = new QGridLayout;
    // The picture spans the three rows in column 0, the labels sit in column 1, and the boxes in
    // column 2 take any extra width.
    fields->addWidget(picture, 0, 0, 3, 1, Qt::AlignTop);
    const QString labels[]
        = { QStringLiteral("输入原密码："), QStringLiteral("输入新密码："), QStringLiteral("确认新密码：") };
    QLineEdit* boxes[] = { m_oldPassword, m_newPassword, m_repeatedPassword };
    for (int row = 0; row < 3; ++row) {
        auto* label = new QLabel(labels[row], this);
        label->setObjectName(QStringLiteral("标签%1").arg(row + 1));
        label->setBuddy(boxes[row]);
        fields->addWidget(label, row, 1);
        fields->addWidget(boxes[row], row, 2);
    }
    fields->setHorizontalSpacing(10);
    fields->setColumnStretch(2, 1);
    operators::layOutPasswordDialog(this, fields, m_confirm, m_exit);

    connect(m_confirm, &QPushButton::clicked, this, &ChangePasswordWindow::confirm);
}

void ChangePasswordWindow::confirm()
{
    const QString name = programState().currentOperatorName;
    operators::Failure failure;
    // No answer here means the stored password could not be read. In that case the failure is
    // reported and nothing else is checked; otherwise the answer is true or false.
    const std::optional<bool> oldMatches = operators::passwordMatches(name, m_oldPassword->text(), &failure);
    if (!oldMatches) {
        operators::reportFailure(failure);
        return;
    }
    const bool repeatedMatches = m_repeatedPassword->text() == m_newPassword->text();
    // The new password is written only when both checks pass. If the old password is wrong and the
    // two new entries also differ, both message boxes show one after the other, and the focus ends
    // on the new-password box.
    if (*oldMatches && repeatedMatches) {
        if (!operators::writePassword(name, m_newPassword->text(), &failure)) {
            operators::reportFailure(failure);
            return;
        }
        ui::messageBox(QStringLiteral("恭喜,密码修改成功！"), ui::messageflags::Information, infoTitle);
        accept();
        return;
    }
    if (!*oldMatches) {
        // Only the old-password box is cleared; the new entries are kept for another try.
        m_oldPassword->clear();
        m_oldPassword->setFocus();
        ui::messageBox(QStringLiteral("原密码输入错误！"), ui::messageflags::Information, infoTitle);
    }
    if (!repeatedMatches) {
        // The two new boxes are left as typed, so the operator can see and correct the mismatch.
        m_newPassword->setFocus();
        ui::messageBox(QStringLiteral("两次输入不一致！"), ui::messageflags::Information, infoTitle);
    }
}
