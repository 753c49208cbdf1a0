#pragma once

class QCoreApplication;

namespace ui {

// Installs Qt's own Chinese translation (qtbase_zh_CN), so that the standard dialogs read 确定, 取消,
// 是 and 否. Both programs and the tests call it once the application object exists; false when the
// translation is not installed on this machine.
bool installQtTranslations(QCoreApplication& application);

// Ends the program with `exitCode` once the current event handler returns. In test mode only records
// the request, so that a test can go on.
void endProgram(int exitCode = 0);

} // namespace ui
