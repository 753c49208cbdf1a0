#pragma once

#include <QString>

// The sections and keys of kqzt.ini that more than one window reads or writes.
namespace settingskeys {

// 杂项: start, exit and reminders, the look of the program.
inline const QString miscSection = QStringLiteral("杂项");
inline const QString exitQuestionKey = QStringLiteral("退出提示");
inline const QString backupQuestionKey = QStringLiteral("备份提示");
inline const QString birthdayReminderKey = QStringLiteral("生日提醒");
inline const QString birthdayDaysAheadKey = QStringLiteral("生日提醒提前天数");
inline const QString splashPictureKey = QStringLiteral("启动背景");
inline const QString lastOperatorKey = QStringLiteral("上次登陆用户");
inline const QString visualThemeKey = QStringLiteral("XP风格");
inline const QString menuSchemeKey = QStringLiteral("菜单配色");

// 主窗口布局: the main window's tree item and the places of tree, splitter and list.
inline const QString layoutSection = QStringLiteral("主窗口布局");
inline const QString shownTreeItemKey = QStringLiteral("保证显示");
inline const QString screenWidthKey = QStringLiteral("屏幕宽度");
inline const QString splitterLeftKey = QStringLiteral("分割条左边");
inline const QString listLeftKey = QStringLiteral("超级列表框左边");
inline const QString treeWidthKey = QStringLiteral("树型框宽度");
inline const QString listWidthKey = QStringLiteral("超级列表框宽度");

// The colours of the main window, and which optional toolbar buttons show (keyed by their captions).
inline const QString colourSection = QStringLiteral("主窗口颜色");
inline const QString toolbarSection = QStringLiteral("工具条显示");

// 打印选择: what the member card prints, and the PDF file printed into last (offered again by the next
// print dialog, also after a restart).
inline const QString printChoiceSection = QStringLiteral("打印选择");
inline const QString memoChoiceKey = QStringLiteral("备注字段选择");
inline const QString printFileKey = QStringLiteral("打印文件");

} // namespace settingskeys
