#pragma once

#include "foundation/logic/Operators.h"

#include <QString>

class QDialog;
class QLayout;
class QLineEdit;
class QListWidget;
class QPushButton;
class QWidget;

// What the operator windows (login, password change, initialisation, accounts, rights) share.
namespace operators {

// "数据文件已损坏，程序将结束。" with the reason, then the program's end asked for. Always false, so that a
// window's creation can return it.
bool reportDamage(const QString& text);
// A damaged dlmm as reportDamage; a write that failed in an error box, the program going on.
void reportFailure(const Failure& failure);

// Puts the operators of dlmm into the list in place of what it held. False when dlmm is damaged (reported,
// the program's end asked for).
bool fillOperatorList(QListWidget* list);

// A password box: stars for the typed characters and no limit on the length.
QLineEdit* newPasswordBox(const QString& objectName, QWidget* parent);

// The frame 修改密码 and 初始化 share: their fields over a centred row of their 确 认 and 退 出 buttons (neither
// one the default), the window's size fixed to that. 退 出 closes the window.
void layOutPasswordDialog(QDialog* dialog, QLayout* fields, QPushButton* confirm, QPushButton* exit);

} // namespace operators
