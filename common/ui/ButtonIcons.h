#pragma once

#include <QIcon>

namespace ui {

// The four small button icons of the administration windows, drawn at 16 × 16.
enum class ButtonIcon {
    Confirm, // 确 定, 确 认, 保存设置
    Exit, // 退 出
    Delete, // 删除
    Dismiss, // 删除设置, and 退 出 of 其它设置
};

QIcon buttonIcon(ButtonIcon icon);

} // namespace ui
